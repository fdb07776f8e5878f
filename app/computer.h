// The computer player in a run: the turns it plays, and the hint on a person's turn.
// It thinks in slices of its ball-step budget, keeping the window alive between them,
// then works the controls with keys of its own at a person's pace.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "computer/pool.h"
#include "computer/simulate.h"
#include "session/run.h"

namespace app {

struct Opponent {
    std::array<bool, 2> plays{};  // the players the computer plays
    int level = 3;
    std::uint64_t seed = 0;
    std::unique_ptr<computer::Pool> pool;  // made when first needed
    // The last hint: its position (computer::hint_key) and how often it was asked for
    // there since the first press.
    std::uint64_t hint_at = 0;
    int hint_again = -1;
    bool search_again = false;  // --search-again: a record's turns are searched for too
    bool searched = false;      // a search has typed keys in this run (not a record)
    // The seats whose keys come from another machine: their hints are typed there, and
    // their keys come here as they were typed.
    std::array<bool, 2> remote{};
};

// The computer's turn for player m.order: it thinks, writes its choice into the
// trace, and types the keys of its shot, Tab last.
void computer_turn(session::Run& g, Opponent& o);
// F2 (or with `cushions` Shift+F2) on a person's turn: the top level's shot for him,
// typed up to the shot, which is his to change or to play. When it finds no point it
// says so and types the safest shot it found; pressed again at the same position it
// searches on with the next seed and a larger budget.
void hint(session::Run& g, Opponent& o, bool cushions);
// The position that hint searches from: the game as it stands, with the goal and the
// match the program's rules give the key.
computer::Position hint_position(const session::Run& g, bool cushions);

// The run's hooks with the computer player's around them: F2 and Shift+F2 in the
// shot controls, and the computer's turns at the start of a match and after a shot.
class ComputerHooks final : public session::RunHooks {
  public:
    ComputerHooks(session::RunHooks& next, Opponent& o) : next_(next), o_(o) {}
    bool takes_key(const session::Run& g, std::uint16_t ch) const override;
    int run_key(session::Run& g, std::uint16_t ch) override;
    void shot_begins(session::Run& g) override { next_.shot_begins(g); }
    void shot_judged(session::Run& g, const core::Verdict& v,
                     std::span<const core::ShotEvent> events) override {
        next_.shot_judged(g, v, events);
    }
    void shot_ended(session::Run& g) override;
    void match_begins(session::Run& g) override;
    void balls_set(session::Run& g) override { next_.balls_set(g); }

  private:
    void turn(session::Run& g);
    session::RunHooks& next_;
    Opponent& o_;
};

}  // namespace app
