// The page's wait for its link to a table (plat::net::wait_for, transport.h): the page has
// no descriptor to wait on, and the link's callbacks come only while the browser has its
// turn, so the wait is a key wait of the page (an Asyncify sleep, platform/web/library.js)
// that the link's next event ends (platform/web/network_wake.h), as a key or the time does.
// The screen is shown as it stands first, as before a key wait.
#include "platform/network/transport.h"
#include "platform/web/network_wake.h"

extern "C" void web_wait_key(double ms);

namespace plat::net {

void wait_for(const Link&, int ms) {
    web::show_for_network();
    web_wait_key(ms < 0 ? 0 : ms);
}

}  // namespace plat::net
