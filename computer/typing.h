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

// The keys in key-script syntax, a run of one key written KEY*N.
std::string script_text(const std::vector<plat::KeyRead>& keys);

}  // namespace computer
