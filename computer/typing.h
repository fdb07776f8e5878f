// The keys a person would type to set a shot up: through the same controls and the
// same keymap, coarse steps first and fine ones after, one key at a time.
#pragma once

#include <string>
#include <vector>

#include "computer/setting.h"
#include "platform/backend.h"

namespace computer {

// The keys that take the controls from `from` to `set`, typed into the aiming cursor:
// the cursor's coarse steps, then its fine ones; F and the force gauge; S and the spin
// marker (when it must move), or G and the massé markers; and Tab when `shoot`.
std::vector<plat::KeyRead> keys_for(const ControlSnapshot& from, const Setting& set, bool shoot);

// The keys of one control alone, from where its marks stand (f) to a place within its
// limits (t), every place on the way within them too:
// a point on the playing surface, 12 pixels a key and 1 with Shift (the aiming cursor,
// a ball in the setting mode);
std::vector<plat::KeyRead> surface_keys(const core::Geometry& geo, core::i16 fx, core::i16 fy,
                                        core::i16 tx, core::i16 ty);
// the force gauge's level, 10 a key;
std::vector<plat::KeyRead> gauge_keys(core::i16 from, core::i16 to);
// the spin marker, 4 pixels a key and 1 with Shift;
std::vector<plat::KeyRead> spin_keys(const core::Geometry& geo, core::i16 fx, core::i16 fy,
                                     core::i16 tx, core::i16 ty);
// the inner massé marker on the cue ball drawn at (mbx, mby), a pixel a key with Shift;
std::vector<plat::KeyRead> inner_keys(core::i16 mbx, core::i16 mby, core::i16 fx, core::i16 fy,
                                      core::i16 tx, core::i16 ty);
// the outer massé marker, 2 pixels a key without Shift (t - f even on each axis).
std::vector<plat::KeyRead> outer_keys(core::i16 fx, core::i16 fy, core::i16 tx, core::i16 ty);

// The keys in key-script syntax, a run of one key written KEY*N.
std::string script_text(const std::vector<plat::KeyRead>& keys);

}  // namespace computer
