// What the run keeps of its matches: the figures of the match in play and of the last
// one that ended, shown over the table with F5 in the shot controls; at the end of
// every match (won, a new one by R, the run's end) its "match" trace event and its
// #stats line in the record; and each won match's line in the history. On the practice
// table, the session's shots, points and best run for F5, and nothing written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/history.h"
#include "app/match_figures.h"
#include "session/run.h"

namespace app {

struct MatchBookSettings {
    std::array<Seat, 2> seats;
    std::string history_path;   // where won matches go; empty: nowhere
    bool make_folders = false;  // its folders are made with its first line (the data folder)
    std::string record_path;    // the record written, for the history; empty: none
};

class MatchBook final : public session::RunHooks {
  public:
    MatchBook(session::RunHooks& next, MatchBookSettings s) : next_(next), set_(std::move(s)) {}

    bool takes_key(const session::Run& g, std::uint16_t ch) const override;
    int run_key(session::Run& g, std::uint16_t ch) override;
    void shot_begins(session::Run& g) override { next_.shot_begins(g); }
    void shot_judged(session::Run& g, const core::Verdict& v,
                     std::span<const core::ShotEvent> events) override;
    void shot_ended(session::Run& g) override;
    void match_begins(session::Run& g) override;
    void balls_set(session::Run& g) override { next_.balls_set(g); }

    // The run ends: so does the match in play. Throws the Refusal of a failed write
    // of the trace or the record.
    void run_ends(session::Run& g);
    // The match in play ends as won by `winner` (0 or 1): the other player has gone.
    void forfeit(session::Run& g, int winner);
    // Whether a history line could not be written (it was said at once).
    bool history_failed() const { return history_failed_; }

    // The lines F5 shows.
    std::vector<std::string> shown_lines(const session::Run& g) const;

  private:
    struct Ended {
        MatchFigures f;
        MatchEnd how = MatchEnd::run_end;
        int number = 0;
    };
    void match_ends(session::Run& g, MatchEnd how);
    void show(session::Run& g);

    session::RunHooks& next_;
    MatchBookSettings set_;
    bool in_match_ = false;
    int number_ = 0;  // the match in play, from 1
    MatchFigures now_;
    std::optional<Ended> last_;
    std::vector<std::uint8_t> practice_;  // each shot of the session: 1 for a point
    bool history_failed_ = false;
};

}  // namespace app
