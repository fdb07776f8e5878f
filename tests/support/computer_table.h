// A table for the computer's tests: a position of balls at rest, its scores, the
// player to shoot and the controls as at start-up.
#pragma once

#include <vector>

#include "computer/simulate.h"
#include "controls/limits.h"
#include "core/mapping.h"

namespace computer_test {

struct Ball {
    core::i32 x, y;
};

// A VGA table with the balls at rest where `balls` puts them, both handicaps `num`,
// player `order` to shoot with the scores `score` (his 0 and in the finish phase with
// `finish`), the controls as at start-up.
inline computer::Position table(const core::Program& prog, const core::Rules& rules,
                                const std::vector<Ball>& balls, core::i16 num = 500, int order = 0,
                                core::i16 score = 100, bool finish = false,
                                computer::Goal goal = computer::Goal::match) {
    core::State st;
    core::compute_geometry(st.geo, 640, 480, 10000, 10000);
    st.b.n = prog.nballs;
    for (int i = 0; i < prog.nballs; ++i) {
        st.b.bx[i] = st.b.obx[i] = balls[static_cast<std::size_t>(i)].x;
        st.b.by[i] = st.b.oby[i] = balls[static_cast<std::size_t>(i)].y;
    }
    st.m.num = {num, num};
    st.m.score = {score, score};
    st.m.order = static_cast<core::i16>(order);
    if (finish) {
        st.m.score[static_cast<std::size_t>(order)] = 0;
        st.m.finish[static_cast<std::size_t>(order)] = 1;
    }
    st.s.px = 150;
    st.s.fx = 12000;
    st.s.sx = controls::spin_centre_x(st.geo);
    st.s.sy = controls::spin_centre_y(st.geo);
    return computer::position_of(prog, rules, st, goal);
}

}  // namespace computer_test
