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

// What shows the run's screen as it stands: the page's backend sets its own while it
// runs (nullptr for none). A wait for the link shows it first, as a key wait does, so
// that a run waiting for a remote player's keys shows what it has drawn.
void set_network_show(void (*show)());
void show_for_network();

}  // namespace plat::web
