// The constants of dorva.
#include "programs/dorva/dorva.h"

namespace dorva {

const core::Program& program() {
    static const core::Program p{
        .name = "dorva",
        .about = "dorva: the two-player three-cushion match, handicaps 100 to 500.",
        .nballs = 3,
        .step_extra_ms = 2,
        .handicap_entry = true,
        .num_min = 100,
        .num_max = 500,
        .prompt = "PLAYER %d (from 100 to 500) : ",
        .refused_tail = "            are not available for qorin.",
        .missing_mono = " \n\n\n        There isn't  mono.dat  file . ",
        .missing_color = " \n\n\n        There isn't  color.dat  file .",
        .sprite_blocks = 10,
        .practice = false,
        .handicap_weakens_launch = true,
        .masse_gate = true,
        .reset = core::ResetKind::new_match,
        // The red beside player 1's ball, player 2's ball on the long axis.
        .opening = {{{-247200, 17600}, {247200, 0}, {-247200, -17600}, {0, 0}}},
        .finish_field = "gara",
        .finish_label = " GARAC",
        .win_tones = 21,
        .win_invert_first = false,
        .figures_banks = true,
        // The computer's levels: points per inning at handicap 500 (HACKING.md).
        .level_averages = {20, 35, 50, 70, 90, 120, 150, 200, 250, 300, 1400},
    };
    return p;
}

}  // namespace dorva
