// The colours the modes show their colour numbers in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/adapter.h"

namespace plat {

struct Rgb {
    std::uint8_t r, g, b;
};
// The 16 standard EGA/VGA colours.
extern const Rgb kPalette16[16];
// The palette a mode shows its colour numbers in (16 entries; unused entries black):
// the 16 colours; on egamono and herc 0 black, 1 white; on ega64 0, 1, 2 and 15.
std::vector<Rgb> mode_palette(const Adapter& a);

}  // namespace plat
