// The three-cushion rules: a point needs both object balls and three cushions
// before the second one; a bank shot counts double; a player whose count has run
// out must finish with a bank shot.
#include "programs/dorva/dorva.h"

namespace dorva {

using core::add16;
using core::i16;
using core::ShotEvent;
using core::wrap16;

namespace {

void contact(ShotCount& c, int o, int i, int j) {
    if (c.end == 1) return;
    add16(c.colli, 1);
    if (i == o || j == o) {
        if (i == 2 || j == 2) {
            add16(c.red, 1);
        } else {
            add16(c.white, 1);
        }
        if (c.colli == 1 && c.cushionr != 0) c.ga = 1;
    }
    if (wrap16(static_cast<core::i64>(c.red) * c.white) != 0) {
        c.end = 1;
        c.judged_cushions = c.cushionr;
        if (c.cushionr >= 3) add16(c.score, c.ga == 1 ? -20 : -10);
    }
}

}  // namespace

i16 starting_score(i16 num) {
    return static_cast<i16>(num / 20 * 10);
}

ShotCount count_shot(int o, i16 score, std::span<const ShotEvent> events) {
    ShotCount c;
    c.score = score;
    core::count_events(events, o, c.cushionr, [&](int i, int j) { contact(c, o, i, j); });
    return c;
}

bool Rules::settled(const core::Match& m, std::span<const ShotEvent> events) const {
    return count_shot(m.order, m.score[m.order], events).end == 1;
}

bool Rules::count(core::Match& m, std::span<const ShotEvent> events) const {
    const int o = m.order;
    const ShotCount c = count_shot(o, m.score[o], events);
    m.score[o] = c.score;
    return c.colli != 0;  // a ball was touched
}

std::optional<core::SecondBall> Rules::second_ball(int shooter,
                                                   std::span<const ShotEvent> events) const {
    const ShotCount c = count_shot(shooter, 0, events);
    return core::SecondBall{c.end == 1, c.judged_cushions};
}

void Rules::decide(const core::Match& m, std::span<const ShotEvent>, core::Verdict& v) const {
    const int o = m.order;
    v.point = true;
    // A point of 20, not 10: a bank shot. In the finish phase an ordinary point passes
    // the turn; a bank shot wins.
    v.bank = m.oscore[o] != m.score[o] + 10;
    if (m.finish[o] == 1) (v.bank ? v.win : v.passes) = true;
}

}  // namespace dorva
