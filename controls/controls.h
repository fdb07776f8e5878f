// The four shot controls. Each runs its own key loop and returns the command code
// of the key that ended it, never 0.
#pragma once

#include <array>

#include "session/run.h"

namespace controls {

// "D : DIRECTION": the aiming cursor and its dotted guide.
int aim(session::Run& g, const plat::Image& cursor);
// "F : FORCE": the force gauge.
int force(session::Run& g, const plat::Image& fcursor1, const plat::Image& fcursor2);
// "S : SPIN": the spin marker over the cue ball's face.
int spin(session::Run& g, const plat::Image& cursor);
// "G : MASCEI": the two massé markers.
int masse(session::Run& g, const std::array<const plat::Image*, 2>& masor);

// A key read by a control, offered to the run first (session::RunHooks::shot_key): 0 when
// the control is to treat it as its own.
inline int run_key(session::Run& g, std::uint16_t ch) {
    return g.hooks ? g.hooks->shot_key(g, ch) : 0;
}

// The dotted guide from (lxi, lyi) to (lxf, lyf), lxi <= lxf: every dot inverted
// to 15 - c. Drawing it twice restores the screen.
void guide(plat::Framebuffer& fb, int lxi, int lyi, int lxf, int lyf);

}  // namespace controls
