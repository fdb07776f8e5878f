// The window's X display watched: Xlib ends the process from inside its own calls when
// the connection to the display is lost, or at an error such as a request for a window
// that was destroyed, where the run cannot unwind. The handlers put in here end it with
// one line, the run's end event and status 1 (platform/signals.h).
#pragma once

#include <string>

namespace plat::window {

// Put the handlers in place; for a window on X11, once it is open. `program` names the
// line.
void watch_x11_display(const std::string& program);

}  // namespace plat::window
