// The run's wake-up for the page's link to a table (network_wake.h).
#include "platform/web/network_wake.h"

namespace plat::web {
namespace {

void (*g_wake)() = nullptr;
void (*g_show)() = nullptr;

}  // namespace

void set_network_wake(void (*wake)()) {
    g_wake = wake;
}

void wake_for_network() {
    if (g_wake != nullptr) g_wake();
}

void set_network_show(void (*show)()) {
    g_show = show;
}

void show_for_network() {
    if (g_show != nullptr) g_show();
}

}  // namespace plat::web
