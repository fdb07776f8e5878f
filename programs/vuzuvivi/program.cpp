// The constants of vuzuvivi.
#include "programs/vuzuvivi/vuzuvivi.h"

namespace vuzuvivi {

const core::Program& program() {
    static const core::Program p{
        .name = "vuzuvivi",
        .about = "vuzuvivi: the one-player practice table; the balls are placed by hand.",
        .nballs = 4,
        .step_extra_ms = 0,
        .handicap_entry = false,
        .num_min = 30,
        .num_max = 500,
        .prompt = "",
        .refused_tail = "            are not available for billiard.",
        .missing_mono = " \n\n\n         There isn't  mono.dat  file . ",
        .missing_color = " \n\n\n         There isn't  color.dat  file .",
        .sprite_blocks = 9,  // no score field
        .practice = true,
        .handicap_weakens_launch = false,  // no handicap
        .masse_gate = false,
        .reset = core::ResetKind::ball_setting,
        // All four on one line: the cue ball, the two reds, the other white.
        .opening = {{{-247200, 17600}, {370800, 17600}, {0, 17600}, {247200, 17600}}},
        .finish_field = "",
    };
    return p;
}

}  // namespace vuzuvivi
