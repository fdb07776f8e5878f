// INT, TERM and HUP end a run as the window's close request does, but with the status
// 128 plus the signal's number: the handler only notes the signal, and the backends and
// the platform's waits and key reads look at the note and throw Interrupted, so that the
// run ends in its own time with its end event, screenshot and text screen. The handler
// is taken back once it has run: the same signal again ends the process at once.
//
// The outputs' writes and opens, and the key script's reads, never wait past a signal:
// where a descriptor can keep them waiting (a pipe or FIFO whose reader has stalled, a
// FIFO nobody opens, a terminal held by Ctrl+S), they wait in poll(), which the handler
// wakes; a signal that comes before the wait or during it stops them with EINTR, and
// once a signal has come they take only what goes at once. A write refused with EINTR
// after a signal ends the run with the signal's status (see write_failure).
//
// A write into a closed pipe or past the largest file the process may write fails with
// its reason, as any failed write does, rather than end the process.
//
// Where the run cannot unwind (the window system's library ends the process from inside
// its own calls when the display goes away), it ends through end_now: the run's last
// words (its end event) are written, the refusal's line is said, and the process ends
// with the refusal's status.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>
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

namespace signal_note {
// The handler's note of the first signal (0 while none has come), looked at inline by
// the checks at every step of a rolling shot.
extern volatile std::sig_atomic_t caught;
[[noreturn]] void throw_interrupted();
}  // namespace signal_note

// Throws Interrupted when a signal has asked the run to end.
inline void throw_if_interrupted() {
    if (signal_note::caught != 0) [[unlikely]]
        signal_note::throw_interrupted();
}

// Writes all of `data` at `fd`: 0 when it all went, else the error number that stopped
// it (EINTR for a signal), with how much went in `done`.
int write_all(int fd, std::string_view data, std::size_t* done = nullptr);
// open() of a file to write: a FIFO waits for its reader until a signal (-1, EINTR).
int open_to_write(const char* path, int flags, mode_t mode);
// open() of a file to read: a FIFO is opened at once and its reads wait for a writer.
int open_to_read(const char* path);
// read() that waits until there is something to read, or a signal (-1, EINTR).
ssize_t read_some(int fd, char* buf, std::size_t n);

// What the run writes when it ends through end_now, given the status; nothing to drop it.
void set_last_words(std::function<void(int status)> words);
// The last words, the refusal's line after the program's name, and the end of the
// process with the refusal's status.
[[noreturn]] void end_now(std::string_view program, const Refusal& why);

}  // namespace plat
