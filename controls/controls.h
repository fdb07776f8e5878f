// The four shot controls. Each runs its own key loop and returns the command code
// of the key that ended it, never 0, or RUN for a key the run answers; each says in
// g.where that it is open and where its marks stand.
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

// The practice table's ball setting mode (the R command there): the marker on ball 0,
// the space bar moves it on to the next ball, movement keys move the selected ball;
// returns the command code of the key that ends it (1..7).
int ball_setting_mode(session::Run& g);
// One key `ch` (not the space bar) for the selected ball `w` with shift byte `mod`:
// 0 to stay in the setting mode, else the key's command code.
int ball_setting_key(session::Run& g, int w, std::uint16_t ch, int mod);
// Ball w's table position from the pixel it is drawn at.
void fix_ball_from_screen(session::Run& g, int w);

// Whether the run answers a key read by a control (session::RunHooks::takes_key); if so the
// key is kept in g.where.command_key and the control, its marks off the screen, returns
// RUN. Otherwise the control treats the key as its own.
inline bool run_takes(session::Run& g, std::uint16_t ch) {
    if (!g.hooks || !g.hooks->takes_key(g, ch)) return false;
    g.where.command_key = ch;
    return true;
}

// Whether this entry of a control takes up its marks as they stood when it was left
// for a key the run answered (the turn loop says so once).
inline bool entered_again(session::Run& g) {
    const bool again = g.where.resumed;
    g.where.resumed = false;
    g.where.command_key = 0;
    return again;
}

// The dotted guide from (lxi, lyi) to (lxf, lyf), lxi <= lxf: every dot inverted
// to 15 - c. Drawing it twice restores the screen.
void guide(plat::Framebuffer& fb, int lxi, int lyi, int lxf, int lyf);

}  // namespace controls
