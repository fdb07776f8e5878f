// What a display backend gives the programs: showing the screen, keys, time and the
// speaker. The window and the headless runner are the two backends; they are chosen by
// name when the program starts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/event.h"
#include "platform/framebuffer.h"
#include "platform/refusal.h"
#include "platform/textscreen.h"

namespace plat {

// Thrown out of a key read or a wait when the run must end at once: the window was
// closed, or the run has no keys left. The program unwinds and ends with status 0.
struct Quit {};

// Thrown when the run cannot go on (an output that cannot be written, a replayed shot
// that differs from its record): the program ends with the refusal's line and status.
struct Stop {
    Refusal refusal;
};

// What is on the screen: the text screen, or the graphics framebuffer once a mode
// has been entered.
struct Screen {
    bool graphics = false;
    const Adapter* mode = nullptr;
    Framebuffer fb;
    TextScreen text;
};

struct TimeOfDay {
    int hour = 0, min = 0, sec = 0, hund = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // The screen this backend shows; called once, before anything else.
    virtual void attach(const Screen& screen) = 0;
    // The next event, waited for with the screen kept shown: a key, the pointer, a text
    // entry or a wake-up, in the order they came. The close request ends the run
    // (Quit), as a run out of keys does.
    virtual Event next_event() = 0;
    // Wakes the backend from a wait or from next_event (from any thread): a source
    // other than the keyboard has something (a wake-up event).
    virtual void wake() {}
    // Whether a key is waiting to be read (does not take it). May throw Quit.
    virtual bool key_waiting() = 0;
    // Wait `ms` milliseconds, measured from the end of the previous wait or key read.
    // Throws Quit.
    virtual void wait(int ms) = 0;
    virtual TimeOfDay time_of_day() = 0;
    // The speaker: a square wave at `hz` from now on, or silence for 0.
    virtual void sound(int hz) = 0;
    // A start-up message is on the text screen: keep it shown until a key or the
    // close request. Never throws.
    virtual void hold_message() = 0;
    // Wait `ms` milliseconds as `wait` does while the game is at work on its own (the
    // computer thinks or types its keys): the page also gives the browser its turn when
    // no time is left. Throws Quit.
    virtual void wait_busy(int ms) { wait(ms); }
    // The oldest event held (a key or another), taken, without waiting; false when none.
    virtual bool poll_event(Event* out) = 0;
    // Whether the run can end at once from inside a wait (Quit thrown through it); the
    // page cannot, and an Esc that would end the run there waits for the controls.
    virtual bool ends_at_once() const { return true; }
    // A short note for the person at the screen: the window shows it in its title for a
    // few seconds; a run without a window has no one to tell.
    virtual void notice(const std::string& /*text*/) {}
    // A note that stays for as long as it holds (empty: none): the window shows it in its
    // title whenever no notice is shown there.
    virtual void standing_note(const std::string& /*text*/) {}
};

struct BackendOptions {
    std::string name = "window";  // "window" ("sdl" is its other name) or "headless"
    bool fullscreen = false;
    int scale = 0;  // 0: the largest whole scale that fits
    bool mute = false;
    std::string title;
};

// The backend of that name, or why it cannot be opened (an unknown name, no display
// for the window, no SDL): status 1.
Result<std::unique_ptr<Backend>> open_backend(const BackendOptions& opts);

// The window backend: the SDL window (platform/window/, the library platform_window),
// in the page's build the page's canvas (platform/web/web_backend.cpp), and in a build
// without the window a refusal (platform/headless_only/no_window.cpp).
std::unique_ptr<Backend> make_window_backend(const BackendOptions& opts);
// The headless backend: a machine with no keyboard and a virtual clock that moves by
// the game's waits (platform/headless_backend.cpp).
std::unique_ptr<Backend> make_headless_backend();

}  // namespace plat
