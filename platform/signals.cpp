// The signal handlers: a note of the first signal, looked at between the run's steps;
// and the run's last words where it cannot unwind.
#include "platform/signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace plat {

namespace {

volatile std::sig_atomic_t g_caught = 0;

std::function<void(int)>& last_words() {
    static std::function<void(int)> words;
    return words;
}

extern "C" void note_signal(int sig) {
    if (g_caught == 0) g_caught = sig;
}

}  // namespace

void catch_signals() {
    struct sigaction sa {};
    sa.sa_handler = note_signal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking read is cut short, so that it can see the note.
    sa.sa_flags = SA_RESETHAND;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

int caught_signal() {
    return g_caught;
}

void throw_if_interrupted() {
    if (g_caught != 0) throw Interrupted{g_caught};
}

void set_last_words(std::function<void(int)> words) {
    last_words() = std::move(words);
}

void end_now(std::string_view program, const Refusal& why) {
    if (auto words = std::exchange(last_words(), nullptr)) words(why.status);
    print_refusal(program, why);
    std::fflush(nullptr);
    std::_Exit(why.status);
}

}  // namespace plat
