// The two console fonts, embedded at build time from the system's console fonts:
// 8 x 8 cells for text drawn in graphics, 8 x 16 cells for the text screen.
// Each glyph is one byte per row, the leftmost pixel in bit 7, indexed by the
// character's Latin-1 code.
#pragma once

#include <cstdint>

namespace plat {

const std::uint8_t* glyph8x8(unsigned char c);   // 8 bytes
const std::uint8_t* glyph8x16(unsigned char c);  // 16 bytes

}  // namespace plat
