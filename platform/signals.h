// INT, TERM and HUP end a run as the window's close request does, but with the status
// 128 plus the signal's number: the handler only notes the signal, and the backends and
// the platform's waits and key reads look at the note and throw Interrupted, so that the
// run ends in its own time with its end event, screenshot and text screen. The handler
// is taken back once it has run: the same signal again ends the process at once.
//
// A write into a closed pipe or past the largest file the process may write fails with
// its reason, as any failed write does, rather than end the process.
//
// Where the run cannot unwind (the window system's library ends the process from inside
// its own calls when the display goes away), it ends through end_now: the run's last
// words (its end event) are written, the refusal's line is said, and the process ends
// with the refusal's status.
#pragma once

#include <functional>
#include <string_view>

#include "platform/refusal.h"

namespace plat {

// Thrown out of a key read or a wait when a signal has asked the run to end.
struct Interrupted {
    int signal = 0;
};

// Install the handlers of INT, TERM and HUP, and ignore PIPE and XFSZ.
void catch_signals();
// The signal that asked the run to end; 0 while none has.
int caught_signal();
// Throws Interrupted when a signal has asked the run to end.
void throw_if_interrupted();

// What the run writes when it ends through end_now, given the status; nothing to drop it.
void set_last_words(std::function<void(int status)> words);
// The last words, the refusal's line after the program's name, and the end of the
// process with the refusal's status.
[[noreturn]] void end_now(std::string_view program, const Refusal& why);

}  // namespace plat
