// What the run keeps of its shots beyond playing them: the state hash after every shot
// (written into a --record, checked against a replayed record), the shot of each
// --diagram, the last shot for the instant replay (F3, Shift+F3) and, on the practice
// table, the shots to take back (F4).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/computer.h"
#include "session/run.h"

namespace app {

class ShotBook final : public session::RunHooks {
  public:
    // `expected`: the hash each shot must give (from the #hash lines of the keys);
    // `diagrams`: the shots to draw, and where.
    // `opponent`: the computer player, whose search may have typed keys the record
    // does not hold.
    ShotBook(std::map<int, std::uint64_t> expected,
             std::vector<std::pair<int, std::string>> diagrams, const Opponent* opponent = nullptr)
        : expected_(std::move(expected)), diagrams_(std::move(diagrams)), opponent_(opponent) {}

    // The diagrams whose shot never came: one line each.
    std::vector<std::string> unwritten() const;
    // The recorded shots after the last one played that were never checked, as one
    // line; empty when there are none.
    std::string unchecked() const { return unchecked_after(played_); }

    static constexpr std::size_t kTakeBacks = 100;  // shots F4 can go back

    bool takes_key(const session::Run& g, std::uint16_t ch) const override;
    int run_key(session::Run& g, std::uint16_t ch) override;
    void shot_begins(session::Run& g) override;
    // A winning shot's hash comes here, before the win display waits for the key that may
    // be the run's last; every other shot's at its end.
    void shot_judged(session::Run& g, const core::Verdict& v,
                     std::span<const core::ShotEvent>) override;
    void shot_ended(session::Run& g) override;
    void match_begins(session::Run&) override { forget(); }
    void balls_set(session::Run&) override { last_.reset(); }

  private:
    // A shot as it was launched: the balls, the settings, the match.
    struct Launch {
        core::State st;
        int n = 0;
    };
    void forget() {
        last_.reset();
        history_.clear();
    }
    void take_back(session::Run& g);
    // The shot's hash into the record and against the one replayed.
    void hash_shot(session::Run& g);
    std::string unchecked_after(int shot) const;

    std::map<int, std::uint64_t> expected_;
    std::vector<std::pair<int, std::string>> diagrams_;
    const Opponent* opponent_ = nullptr;
    std::vector<bool> drawn_ = std::vector<bool>(diagrams_.size());
    std::optional<Launch> last_;  // the shot F3 replays
    std::deque<Launch> history_;  // the shots F4 takes back, the last one at the back
    int played_ = 0;              // the last shot that came to rest
    int hashed_ = 0;              // the last shot whose hash was taken
    bool scripted_ = true;        // the shot playing was launched by a key script's key
};

}  // namespace app
