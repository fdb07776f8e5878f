// The run's console: the machine (plat::Platform) as the game uses it, with what the run
// keeps of it. Every key read goes into the record (the keys a seat's typed turn gives
// as the game's own); every tone into the trace; and the run's end writes the
// screenshot, the text screen, the rest of the record and the trace's end event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/refusal.h"
#include "platform/textscreen.h"
#include "session/keyscript.h"
#include "session/record.h"
#include "session/script_source.h"
#include "session/trace.h"

namespace session {

// A machine with a key script to type into it (tests, tools): the headless backend
// and its keys, as a headless run is given them.
struct ScriptedMachine {
    std::unique_ptr<plat::Backend> backend;
    KeyScript keys;
    ScriptPace pace = ScriptPace::headless;
    std::string program = "billiard";  // names the F12 pictures
};

class Console {
  public:
    // `adapter` is what the adapter detection will report.
    Console(std::unique_ptr<plat::Backend> backend, const plat::Adapter& adapter);
    Console(ScriptedMachine machine, const plat::Adapter& adapter)
        : Console(std::move(machine.backend), adapter) {
        type_script(machine.keys, machine.pace, std::move(machine.program));
    }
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

    // --- keyboard: the local one, with the run's key script typed into it, and the
    // keys the game types (session/seat.h) ---
    // The key script typed into the run: a headless run's --keys, or the window's --play.
    void type_script(const KeyScript& keys, ScriptPace pace, std::string program);
    ScriptSource* script() { return script_.get(); }
    // The machine's next event (a key, the pointer, a text entry, a wake-up), waited
    // for with what the trace holds in its file meanwhile; the close request ends the
    // run. Nothing is recorded: a key the run takes from it goes through take_key.
    plat::Event next_event();
    // A key is waited for: the run ends first if a signal came, and what the trace holds
    // is in its file meanwhile.
    void key_wait_begins() {
        plat::throw_if_interrupted();
        trace.flush();
    }
    // A key the run takes as the local keyboard's (the script's, the machine's, or what a
    // pointer event means): recorded, and its shift byte kept; its code.
    std::uint16_t take_key(plat::KeyRead k);
    // The local keyboard's next key, blocking: the script's while it types, then the
    // machine's (its other events passed over).
    std::uint16_t read_key();
    int key_shift() const { return shift_; }  // shift byte of the last key read
    // The local keyboard's key-waiting test, at every step of a rolling shot: the
    // script's while it types, then the machine's (which ends the run first if a signal
    // came).
    bool key_waiting() {
        if (script_) {
            plat::throw_if_interrupted();
            if (script_->quiet_now()) return found_key(false);
            if (const std::optional<bool> w = script_->key_waiting(*this)) return *w;
        }
        hit_ = held_esc_ || machine_.key_waiting();
        return hit_;
    }
    // What a key-waiting test of a local source found: when true, the key taken next
    // counts as looked for while busy.
    bool found_key(bool hit) {
        hit_ = hit;
        return hit;
    }
    // A key the game types itself, `pace_ms` milliseconds after the previous one with the
    // local keyboard read and dropped meanwhile (Esc and the close request end the run);
    // recorded as the game's own (~).
    void type_own_key(plat::KeyRead k, int pace_ms);
    // A key from another machine's seat, as that machine read it (with its busy mark
    // and wait, or as the game's own): recorded as it came, and the key read now.
    void take_key(const session::ScriptKey& k);
    // Milliseconds the game has waited since the last key was read.
    std::int64_t waited() const { return waited_; }
    // Told of every key read from this machine (the local keyboard's, the keys the game
    // types itself) as the record writes it; network play sends them on.
    std::function<void(const session::ScriptKey&)> key_read;
    // Network play: whether a key taken now acts on this screen alone (the instant
    // replay, the figures and the key that ends them). Such a key is neither recorded
    // nor told to key_read, and the time waited since the last key goes on.
    std::function<bool(std::uint16_t code)> screen_only;
    // Network play: told of every key the local keyboard's rule drops while the game
    // waits (a player not at turn may still ask for a new match).
    std::function<void(plat::KeyRead)> key_dropped;
    // Told of a wake-up the machine gave while a key was waited for or while the game was
    // at work on its own (network play: the link has something, which is then handled
    // without a key read).
    std::function<void()> woken;
    // The key-waiting test while the game is at work on its own (its typed turn, its
    // shot rolling): what a person types is read and dropped, and no key is found.
    void busy_key_waiting();
    // The rule for the local keyboard while the game is at work on its own for `ms`
    // milliseconds (the computer thinks, types its keys): what was typed before and
    // meanwhile is read and dropped, and with `esc_ends` an Esc ends the run (where the
    // machine cannot end it at once, the Esc is the next key the local keyboard gives),
    // as the close request always does. A --play goes on meanwhile (its Space and Esc).
    void wait_keys_dropped(int ms, bool esc_ends);
    // The keys the computer or the hint typed in the run a key script recorded, next in
    // it: taken out of the script, for the seat to type again. False when the next
    // key of the script is not one of them.
    bool recorded_own_keys(std::vector<plat::KeyRead>* keys) {
        return script_ && script_->take_computer(keys);
    }

    // --- time and sound ---
    void delay(int ms);
    // The machine's wait, which the key script's clock follows.
    void wait(int ms) {
        machine_.wait(ms);
        if (script_) script_->waited(ms);
    }
    void sound(int hz);
    void silence();
    // Whether the tones go into the trace (not while a shot is only shown again).
    bool trace_tones = true;
    plat::TimeOfDay time_of_day() { return machine_.time_of_day(); }

    // Whether the last key the local keyboard gave came from a key script.
    bool scripted_key() const { return script_ && script_->scripted(); }

    // --- the person at the screen ---
    void notice(const std::string& text) { machine_.notice(text); }
    // What stays in the window's title between notices (empty: nothing).
    void standing_note(const std::string& text) { machine_.standing_note(text); }
    // Stop a --play with a note: the person's keys take over. False when none plays.
    bool stop_playback(const std::string& note) { return script_ && script_->stop(note); }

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
    void drop_held(bool esc_ends);
    plat::Platform machine_;
    std::unique_ptr<ScriptSource> script_;
    bool held_esc_ = false;  // an Esc kept for the controls (a machine that cannot end at once)
    int shift_ = 0;
    bool hit_ = false;         // the last key-waiting test found a key
    std::int64_t waited_ = 0;  // milliseconds waited since the last key was read
    int tone_hz_ = 0;          // sounding tone, 0 when silent
    long long tone_ms_ = 0;    // how long it has sounded, in waited milliseconds
};

}  // namespace session
