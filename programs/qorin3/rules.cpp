// The four-ball rules: a point (both reds before the other cue ball) counts 10
// down, a foul or a miss 10 up; a player whose count has run out must finish with a
// point made after three cushions.
#include "programs/qorin3/qorin3.h"

namespace qorin3 {

using core::add16;
using core::i16;
using core::ShotEvent;

namespace {

void contact(ShotCount& c, int p, int i, int j) {
    if (c.swit == 0 || (i != p && j != p)) return;
    if (i + j == 1) {  // the two cue balls: a foul, and nothing counts after it
        c.swit = 0;
        add16(c.score, c.swit2 == 1 ? 10 : 20);
        return;
    }
    const int r = (i == p) ? j : i;  // a red ball
    if (c.swit2 == 0) return;
    c.colli[p] = 1;
    if (c.ored == 0) {
        c.ored = static_cast<i16>(r);
    } else if (r != c.ored) {  // the other red: the point
        c.swit2 = 0;
        add16(c.score, -10);
        c.cushion[p] = c.cushionr[p];
    }
}

}  // namespace

ShotCount count_shot(int p, i16 score, std::span<const ShotEvent> events) {
    ShotCount c;
    c.score = score;
    core::count_events(events, p, c.cushionr[p], [&](int i, int j) { contact(c, p, i, j); });
    return c;
}

bool Rules::settled(const core::Match& m, std::span<const ShotEvent> events) const {
    return count_shot(m.order, m.score[m.order], events).swit == 0;
}

bool Rules::count(core::Match& m, std::span<const ShotEvent> events) const {
    const int p = m.order;
    const ShotCount c = count_shot(p, m.score[p], events);
    m.score[p] = c.score;
    return c.colli[p] != 0;  // a red was touched
}

void Rules::decide(const core::Match& m, std::span<const ShotEvent> events,
                   core::Verdict& v) const {
    const int p = m.order;
    if (m.score[p] > m.oscore[p]) {  // a foul, or a point taken back
        v.foul = true;
        v.passes = true;
        return;
    }
    v.point = true;
    // In the finish phase only a point after three cushions wins; any other point
    // passes the turn.
    if (m.finish[p] == 1) {
        const ShotCount c = count_shot(p, m.oscore[p], events);
        (c.cushion[p] < 3 ? v.passes : v.win) = true;
    }
}

}  // namespace qorin3
