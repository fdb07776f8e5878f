#include "core/two_player.h"

namespace core {

void TwoPlayerRules::match_start(Match& m) const {
    m.win = 0;
    m.order = 0;
    m.finish = {0, 0};
    for (int p = 0; p < 2; ++p) m.score[p] = starting_score(m.num[p]);
}

Verdict TwoPlayerRules::judge(Match& m, std::span<const ShotEvent> events) const {
    const int p = m.order;
    m.oscore = m.score;
    Verdict v;
    const bool touched = count(m, events);
    if (m.score[p] == m.oscore[p]) {
        v.miss = !touched;
        if (v.miss) add16(m.score[p], 10);
        v.passes = true;
    } else {
        decide(m, events, v);
    }
    v.judged = true;
    v.shooter = p;
    if (v.passes) m.order = static_cast<i16>(1 - p);
    if (v.win) m.win = 1;
    // The first count at or below 0 begins the finish phase: a bank shot can take the
    // count from 10 to -10, and a handicap that is not a multiple of 10 steps over 0.
    for (int q = 0; q < 2; ++q) {
        if (m.score[q] <= 0 && m.finish[q] == 0) {
            m.finish[q] = 1;
            v.finish_entered[q] = true;
        }
    }
    return v;
}

}  // namespace core
