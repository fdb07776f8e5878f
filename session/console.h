// The run's console: the machine (plat::Platform) as the game uses it, with what the run
// keeps of it. Every key read goes into the record (the keys a seat's typed turn gives
// as the game's own); every tone into the trace; and the run's end writes the
// screenshot, the text screen, the rest of the record and the trace's end event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/refusal.h"
#include "platform/textscreen.h"
#include "session/record.h"
#include "session/trace.h"

namespace session {

class Console {
  public:
    // `adapter` is what the adapter detection will report.
    Console(std::unique_ptr<plat::Backend> backend, const plat::Adapter& adapter);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    plat::Platform& machine() { return machine_; }

    // --- graphics ---
    void detect_adapter(int* gd, int* gm) const { machine_.detect_adapter(gd, gm); }
    void enter_graphics() { machine_.enter_graphics(); }
    void leave_graphics() { machine_.leave_graphics(); }
    bool graphics() const { return machine_.graphics(); }
    plat::Framebuffer& gfx() { return machine_.gfx(); }
    const plat::Adapter& adapter() const { return machine_.adapter(); }

    // --- text screen ---
    plat::TextScreen& text() { return machine_.text(); }
    void clear_screen() { machine_.clear_screen(); }
    void move_cursor(int col, int row) { machine_.move_cursor(col, row); }
    void clear_to_line_end() { machine_.clear_to_line_end(); }
    void print(const std::string& s) { machine_.print(s); }
    // One line typed with echo, ended by Enter. At most `max` characters are kept:
    // printable ASCII is echoed and kept, Backspace removes the last one (and its
    // echo), any other key and any character past the limit is ignored.
    std::string read_line(std::size_t max);
    // The same, its keys from `key` (a seat's source) rather than the local keyboard.
    std::string read_line(std::size_t max, const std::function<std::uint16_t()>& key);

    // --- keyboard: the local one, and the keys the game types (session/seat.h) ---
    // The machine's next event (a key, the pointer, a text entry, a wake-up), waited
    // for with what the trace holds in its file meanwhile; the close request ends the
    // run. Nothing is recorded: a key the run takes from it goes through take_key.
    plat::Event next_event();
    // A key the run takes as the local keyboard's (read, or what a pointer event
    // means): recorded, and its shift byte kept; its code.
    std::uint16_t take_key(plat::KeyRead k);
    // The local keyboard's next key, blocking (the other events passed over).
    std::uint16_t read_key();
    int key_shift() const { return shift_; }  // shift byte of the last key read
    // The local keyboard's key-waiting test, at every step of a rolling shot (the
    // machine's test ends the run first if a signal came).
    bool key_waiting() {
        hit_ = machine_.key_waiting();
        return hit_;
    }
    // A key-waiting test of the local sources found a key the machine does not hold (one
    // a pointer event meant): the key taken next counts as looked for while busy.
    void key_found() { hit_ = true; }
    // A key the game types itself, `pace_ms` milliseconds after the previous one with the
    // local keyboard read and dropped meanwhile (Esc and the close request end the run);
    // recorded as the game's own (~).
    void type_own_key(plat::KeyRead k, int pace_ms);
    // A key from another machine's seat, as that machine read it (with its busy mark
    // and wait, or as the game's own): recorded as it came, and the key read now.
    void take_key(const plat::ScriptKey& k);
    // Milliseconds the game has waited since the last key was read.
    std::int64_t waited() const { return waited_; }
    // Told of every key read from this machine (the local keyboard's, the keys the game
    // types itself) as the record writes it; network play sends them on.
    std::function<void(const plat::ScriptKey&)> key_read;
    // The key-waiting test while the game is at work on its own (its typed turn, its
    // shot rolling): what a person types is read and dropped, and no key is found.
    void busy_key_waiting();
    // The game is at work on its own for `ms` milliseconds (the computer thinks): the
    // local keyboard read and dropped, with `esc_ends` Esc ending the run as the close
    // request always does.
    void wait_keys_dropped(int ms, bool esc_ends) { machine_.wait_keys_dropped(ms, esc_ends); }
    // The keys the computer or the hint typed in the run a key script recorded, next in
    // it: taken out of the script, for the seat to type again. False when the next
    // key of the script is not one of them.
    bool recorded_own_keys(std::vector<plat::KeyRead>* keys) {
        return machine_.take_marked_keys(keys);
    }

    // --- time and sound ---
    void delay(int ms);
    void sound(int hz);
    void silence();
    // Whether the tones go into the trace (not while a shot is only shown again).
    bool trace_tones = true;
    plat::TimeOfDay time_of_day() { return machine_.time_of_day(); }

    // Whether the last key read from the backend came from a key script.
    bool scripted_key() const { return machine_.scripted_key(); }

    // --- the person at the screen ---
    void notice(const std::string& text) { machine_.notice(text); }
    bool stop_playback(const std::string& note) { return machine_.stop_playback(note); }

    // --- the run's end ---
    Trace trace;
    Recorder record;               // --record: every key read, as a key script
    std::string screenshot_path;   // --screenshot
    std::string text_screen_path;  // --text-screen
    // Write the screenshot, the text screen and the rest of the record, then the final
    // "end" event (with the status the run ends with, and the signal that ended it, if
    // one did). Keeps a start-up message shown first when `hold` is set. Stops at the
    // first write that fails, with its refusal; the end event then says its status.
    plat::Result<> finish(int status, bool hold, int signal = 0);
    // A write has failed (`why`): the run ends at once, without its final screens. The
    // rest of the record and the end event (the refusal's status, and the signal that
    // cut the write short, if one did) go where they can still be written; the refusal
    // of a write that fails now too.
    plat::Result<> end_at_once(const plat::Refusal& why);

  private:
    void end_tone();
    void last_words(int status) noexcept;
    plat::Platform machine_;
    int shift_ = 0;
    bool hit_ = false;         // the last key-waiting test found a key
    std::int64_t waited_ = 0;  // milliseconds waited since the last key was read
    int tone_hz_ = 0;          // sounding tone, 0 when silent
    long long tone_ms_ = 0;    // how long it has sounded, in waited milliseconds
};

}  // namespace session
