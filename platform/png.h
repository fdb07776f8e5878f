// Screenshots as indexed PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/framebuffer.h"
#include "platform/textscreen.h"

namespace plat {

struct Rgb {
    std::uint8_t r, g, b;
};
// The 16 standard EGA/VGA colours.
extern const Rgb kPalette16[16];
// The palette a mode shows its colour numbers in (16 entries; unused entries black):
// the 16 colours; on egamono and herc 0 black, 1 white; on ega64 0, 1, 2 and 15.
std::vector<Rgb> mode_palette(const Adapter& a);

// RGB pixels of the text screen: 640 x 400, 8 x 16 cells, light grey on black, no cursor.
std::vector<Rgb> render_text(const TextScreen& t);
// RGB pixels of a framebuffer in its mode's palette.
std::vector<Rgb> render_graphics(const Framebuffer& fb, const Adapter& a);

// Write an RGB picture as PNG; false when the file cannot be written.
bool write_png(const std::string& path, int w, int h, const std::vector<Rgb>& rgb);

}  // namespace plat
