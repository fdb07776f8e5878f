/*
 * Folds judged shots into match figures one at a time, holding no state: the caller keeps the copy
 * it gets back. points_of makes the points that count_shot adds. at_table carries the open inning
 * between calls, so shots must come in the order played.
 */
#include "app/match_figures.h"

#include <algorithm>
#include <cstdio>

namespace app {

const char* end_name(MatchEnd e) {
    switch (e) {
        case MatchEnd::won:
            return "won";
        case MatchEnd::reset:
            return "reset";
        case MatchEnd::run_end:
            break;
    }
    return "run_end";
}

int points_of(const core::Verdict& v, std::int16_t before, std::int16_t after) {
    // A count that stayed or rose gives 0; from 40 down to 20 gives 2.
    if (!v.point || after >= before) return 0;
    return (before - after) / 10;
}

MatchFigures count_shot(MatchFigures f, const core::Verdict& v, int points, bool in_finish) {
    if (!v.judged || v.shooter < 0 || v.shooter > 1) return f;
    PlayerFigures& p = f.player[static_cast<std::size_t>(v.shooter)];
    ++f.shots;
    if (f.at_table != v.shooter) {  // his first shot of a new inning
        ++p.innings;
        // Cleared here, not when the turn passes, so the last inning's run stays readable until he
        // shoots again.
        p.run = 0;
        f.at_table = v.shooter;
    }
    ++p.shots;
    if (in_finish) ++p.finish_shots;
    p.points += points;
    p.run += points;
    p.high_run = std::max(p.high_run, p.run);
    if (v.bank) ++p.banks;
    if (v.foul) ++p.fouls;
    if (v.miss) ++p.misses;
    for (int q = 0; q < 2; ++q)
        if (v.finish_entered[static_cast<std::size_t>(q)])
            f.player[static_cast<std::size_t>(q)].finish = true;
    // No shooter equals -1, so the next shot opens an inning even if the same player takes it.
    if (v.passes) f.at_table = -1;
    if (v.win) {
        f.winner = v.shooter;
        f.at_table = -1;
    }
    return f;
}

double average(const PlayerFigures& p) {
    return p.innings > 0 ? static_cast<double>(p.points) / p.innings : 0.0;
}

std::string average_text(const PlayerFigures& p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", average(p));
    return buf;
}

PracticeFigures practice_figures(std::span<const std::uint8_t> points) {
    PracticeFigures f;
    for (const std::uint8_t point : points) {
        ++f.shots;
        if (point == 0) {
            // The best run stands: 1, 1, 0, 1 ends with run 1 and best_run 2.
            f.run = 0;
            continue;
        }
        ++f.points;
        ++f.run;
        f.best_run = std::max(f.best_run, f.run);
    }
    return f;
}

}  // namespace app
