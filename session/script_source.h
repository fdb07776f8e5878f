// A key script typed into the run, as the key source of the seats that have none of
// their own: a headless run's --keys, handed out on the game's own clock by the rules
// of session/script_keys.h, or the window's --play, typed at a pace one can follow
// while the window shows it all at the real pace (Space pauses and resumes, Esc ends
// the program, the person's other keys are dropped) until it runs out or a hash that
// differs stops it, and the local keyboard takes over.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session/keyscript.h"
#include "session/script_keys.h"
#include "session/seat.h"

namespace session {

class Console;

// How a script is typed: on the headless runner's virtual clock, or into the window.
enum class ScriptPace { headless, playback };

class ScriptSource final : public KeySource {
  public:
    // `program` names the F12 pictures.
    ScriptSource(Console& io, const KeyScript& keys, ScriptPace pace, std::string program);

    // The script's next key, recorded; none when it has no more (the local keyboard's
    // turn: a headless machine then ends the run).
    std::optional<plat::KeyRead> next_key(Console& io) override;
    // Whether the script's next key counts as pressed now; none once a --play is over.
    // A headless script run out ends the run (Quit) ten minutes of the clock after its
    // last key.
    std::optional<bool> key_waiting(Console& io) override;

    // The game waited `ms` milliseconds: the script's clock moves on (and a --play looks
    // at the person's keys).
    void waited(int ms) {
        if (pace_ == ScriptPace::headless) {
            keys_.wait(ms);
            return;
        }
        played_wait(ms);
    }
    // A headless script whose next key is not yet due: the key-waiting test finds no key
    // (asked at every step of a rolling shot, so without a call).
    bool quiet_now() const { return pace_ == ScriptPace::headless && keys_.next_not_due(); }
    // A headless script's next key is a '!' key, which the key-waiting test sees once
    // the game has waited for it.
    bool next_busy() const { return pace_ == ScriptPace::headless && keys_.next_busy(); }
    // The keys the computer or the hint typed (~) next in the script, up to the first
    // Tab, taken; false when the next key is not one (or a --play is over).
    bool take_computer(std::vector<plat::KeyRead>* keys);
    // Whether the last key this source gave came from the script (a headless run's
    // always do).
    bool scripted() const { return pace_ == ScriptPace::headless || scripted_; }
    // A --play still types its keys.
    bool playing() const { return pace_ == ScriptPace::playback && !over_; }
    // Stop a --play with a note: the person's keys take over. False when none plays.
    bool stop(const std::string& note);

  private:
    void played_wait(int ms);
    void handed_over();
    void person();
    void screenshot();

    Console& io_;
    ScriptKeys keys_;
    ScriptPace pace_;
    std::string program_;
    bool over_ = false;      // a --play has handed over to the local keyboard
    bool scripted_ = false;  // the last key read came from the script
};

}  // namespace session
