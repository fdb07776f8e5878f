// The constants of qorin3.
#include "programs/qorin3/qorin3.h"

namespace qorin3 {

const core::Program& program() {
    // The opening chain: ball 0 is set, ball 2 lies 35200 above it, ball 3 on the
    // long axis 494400 to its right, ball 1 another 123600 further on.
    static constexpr core::i32 x0 = -247200, y0 = 17600;
    static constexpr core::i32 x2 = x0, y2 = y0 - 35200;
    static constexpr core::i32 x3 = x0 + 494400, y3 = y0 - 17600;
    static constexpr core::i32 x1 = x3 + 123600, y1 = y3;
    static const core::Program p{
        .name = "qorin3",
        .about = "qorin3: the two-player four-ball match, handicaps 30 to 500.",
        .nballs = 4,
        .step_extra_ms = 0,
        .handicap_entry = true,
        .num_min = 30,
        .num_max = 500,
        .prompt = "PLAYER %d (from 30 to 500) : ",
        .refused_tail = "            are not available for qorin.",
        .missing_mono = " \n\n\n         There isn't  mono.dat  file . ",
        .missing_color = " \n\n\n         There isn't  color.dat  file .",
        .sprite_blocks = 10,
        .practice = false,
        .handicap_weakens_launch = true,
        .masse_gate = true,
        .reset = core::ResetKind::new_match,
        .opening = {{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}},
        .finish_field = "cush",
        .finish_label = "3 CUSHION",
        .win_tones = 26,
        .win_invert_first = true,
        .figures_fouls = true,
        // The computer's levels: points per inning at handicap 500 (HACKING.md).
        .level_averages = {75, 110, 155, 230, 330, 420, 530, 720, 890, 1450, 5100},
    };
    return p;
}

}  // namespace qorin3
