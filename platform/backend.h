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
#include "platform/keyscript.h"
#include "platform/refusal.h"
#include "platform/textscreen.h"

namespace plat {

// Thrown out of a key read or a wait when the run must end at once: the window was
// closed, or a key script has no keys left. The program unwinds and ends with status 0.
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
    // The game is at work on its own (the computer thinks, types its keys or its shot
    // rolls): wait `ms` milliseconds as `wait` does, with what a person types read and
    // dropped, and with `esc_ends` Esc ending the run (Quit) as the close request always
    // does. A key script is not read meanwhile. Throws Quit.
    virtual void unattended(int ms, bool esc_ends) {
        (void)esc_ends;
        wait(ms);
    }
    // A short note for the person at the screen: the window shows it in its title for a
    // few seconds; a run without a window has no one to tell.
    virtual void notice(const std::string& /*text*/) {}
    // Stop typing the keys of a --play script: the person's keys take over. False when
    // no script is playing.
    virtual bool stop_playback() { return false; }
    // Whether the last key next_event gave came from a key script (--keys, --play), not
    // from the person at the screen.
    virtual bool scripted_key() const { return false; }
    // The keys the computer player or the hint typed, next in a key script being typed:
    // taken out of it, for the computer's turn to type again. False when the script's
    // next key is not one (or there is no script).
    virtual bool computer_keys(std::vector<KeyRead>* keys) {
        (void)keys;
        return false;
    }
};

struct BackendOptions {
    std::string name = "window";  // "window" ("sdl" is its other name) or "headless"
    KeyScript keys;               // headless: the key script; the window: the --play script
    bool play = false;            // the window types `keys` (--play)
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
// The headless backend typing `keys`; F12 pictures are named after `program`
// (platform/headless_backend.cpp).
std::unique_ptr<Backend> make_headless_backend(const KeyScript& keys, const std::string& program);

}  // namespace plat
