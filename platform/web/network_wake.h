// The page's link to a table (platform/web/web_link.cpp) and the page's run: the link's
// callbacks come from the browser's loop while the program waits, and each one that
// queues an event wakes the run through this, as the native link's descriptor would.
#pragma once

namespace plat::web {

// What wakes the run: the page's backend sets its own wake() while it runs (nullptr
// for none).
void set_network_wake(void (*wake)());

// Called (on the page's one thread) whenever the link has queued an event.
void wake_for_network();

}  // namespace plat::web
