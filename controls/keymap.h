// The one keymap of every control: command keys give their command code, movement
// keys move the caller's point by `step`.
#pragma once

#include <cstdint>

#include "core/command.h"
#include "core/types.h"

namespace controls {

using enum core::Code;

// The command code of `ch` (1..7), or 0 after moving (x, y) by `step` or ignoring it.
int command_or_move(core::i16* x, core::i16* y, std::uint16_t ch, core::i16 step);

// Whether the shift byte has either Shift key held.
inline bool shift_held(int shift) {
    return (shift & 3) != 0;
}

}  // namespace controls
