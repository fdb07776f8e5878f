// The machine the game runs on, over one backend: the adapter and its graphics mode,
// the text screen, the keyboard, time of day, waits and the speaker, and notes for the
// person at the screen. What the run makes of them (its trace, its record, its end
// files, its key script) is session::Console's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/signals.h"
#include "platform/textscreen.h"

namespace plat {

// Descriptors 0, 1 and 2 open, each on the null device where it was closed, so that
// the first file a run opens never takes the place of standard error (and gets its
// error lines) or of standard input or output. Called first thing in a run.
void open_standard_streams();

class Platform {
  public:
    // `adapter` is what the adapter detection will report.
    Platform(std::unique_ptr<Backend> backend, const Adapter& adapter);

    // --- graphics ---
    void detect_adapter(int* gd, int* gm) const;
    // Enter the graphics mode of the detected adapter.
    void enter_graphics();
    // Leave graphics: a blank text screen with the cursor at 1, 1.
    void leave_graphics();
    bool graphics() const { return screen_.graphics; }
    Framebuffer& gfx() { return screen_.fb; }
    const Adapter& adapter() const { return adapter_; }
    // What is on the screen, text or graphics, as the screenshot takes it.
    const Screen& screen() const { return screen_; }

    // --- text screen ---
    TextScreen& text() { return screen_.text; }
    void clear_screen() { screen_.text.clear_screen(); }
    void move_cursor(int col, int row) { screen_.text.move_cursor(col, row); }
    void clear_to_line_end() { screen_.text.clear_to_line_end(); }
    void print(const std::string& s) { screen_.text.put(s); }

    // --- keyboard ---
    // The next event (a key, the pointer, a text entry, a wake-up), waited for. Throws
    // Quit, and Interrupted once a signal has come.
    Event next_event();
    // Wakes a wait or next_event from any thread (a wake-up event).
    void wake() { backend_->wake(); }
    // Whether a key is waiting to be read (does not take it).
    // Asked at every step of a rolling shot: inline.
    bool key_waiting() {
        throw_if_interrupted();
        return backend_->key_waiting();
    }
    // The oldest event held, taken without waiting; false when none. Throws Quit.
    bool poll_event(Event* out) { return backend_->poll_event(out); }

    // --- time and sound ---
    // Wait `ms` milliseconds (at least 0).
    // At every step of a rolling shot: inline.
    void wait(int ms) {
        throw_if_interrupted();
        backend_->wait(ms < 0 ? 0 : ms);
    }
    // Wait `ms` milliseconds while the game is at work on its own (the page gives the
    // browser its turn).
    void wait_busy(int ms) {
        throw_if_interrupted();
        backend_->wait_busy(ms < 0 ? 0 : ms);
    }
    // Whether the run can end at once from inside a wait (the page cannot).
    bool ends_at_once() const { return backend_->ends_at_once(); }
    // A square wave at `hz` from now on, silence for 0.
    void sound(int hz) { backend_->sound(hz); }
    TimeOfDay time_of_day() { return backend_->time_of_day(); }

    // --- the person at the screen ---
    // A short note in the window's title.
    void notice(const std::string& text) { backend_->notice(text); }
    // A note that stays in the window's title between notices (empty: none).
    void standing_note(const std::string& text) { backend_->standing_note(text); }
    // A start-up message is on the text screen: keep it shown until a key or the close
    // request.
    void hold_message() { backend_->hold_message(); }

  private:
    std::unique_ptr<Backend> backend_;
    const Adapter& adapter_;
    Screen screen_;
};

}  // namespace plat
