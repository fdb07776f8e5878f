// make_sprites MODE OUT: draws the ten sprite images of one display mode and writes
// them back to back as its sprite data file (color.dat or mono.dat).
// make_sprites icon PROGRAM SIZE OUT.png: draws the program's desktop icon.
//
// Every picture is drawn into a framebuffer in the mode itself, at the rectangle the
// game reads it for, and cut out with get_image, so the blocks have the layout and the
// sizes the game's image services use.
//
// The EGA with 64 KB reads the EGA file in its four-colour mode, which keeps only the
// two low bits of every pixel: over the cloth a picture of colour c shows c & 3 (black,
// blue, green or white). Yellow and brown (14 and 6) come out as the cloth's green
// there, so in that file the yellow ball gets a dark grey outline and the outer massé
// marker is light cyan: both show on the cloth in either mode.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "assets/sprite_icon.h"
#include "assets/sprite_pictures.h"
#include "core/mapping.h"
#include "platform/adapter.h"
#include "platform/framebuffer.h"

namespace {

bool write_file(const char* path, const std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "make_sprites: cannot write %s: %s\n", path, std::strerror(errno));
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "make_sprites: cannot write %s\n", path);
        return false;
    }
    return true;
}

// The ten images of the mode, back to back.
bool draw_sprites(const plat::Adapter* a, std::vector<std::uint8_t>& out) {
    // Adapters that share a data folder share its file (EGA with 64 KB reads the EGA
    // file): draw it in the mode that folder is named after, with all its colours.
    if (const plat::Adapter* owner = plat::find_adapter(a->data_dir)) a = owner;
    const plat::Adapter* ega64 = plat::find_adapter("ega64");
    const bool four_colour = ega64 && std::string_view(a->name) == ega64->data_dir;
    plat::Framebuffer fb;
    fb.init(*a);
    int xasp = 0, yasp = 0;
    fb.aspect_ratio(&xasp, &yasp);
    core::Geometry g;
    core::compute_geometry(g, fb.max_x() + 1, fb.max_y() + 1, xasp, yasp);
    const bool mono = a->maxcolour == 1;
    const auto rects = core::sprite_rects(g);

    for (int i = 0; i < 10; ++i) {
        const core::Rect& r = rects[i];
        pictures::clear(fb, r);
        // The shape's centre where the game puts it: a ball centred on screen (sx, sy)
        // has its top-left corner at (sx - rr, sy - rry truncated).
        pictures::Canvas cv{fb,   r, mono, r.l + (r.w() - 1) / 2, g.imy, static_cast<double>(g.rr),
                            g.rry};
        cv.four_colour = four_colour;
        if (i == 5 || i == 6) {  // massé markers, half a ball
            cv.ax = g.rr / 2;
            cv.ay = g.rry / 2;
        }
        const pictures::Shade white{15, 7, 15}, red{12, 4, 15};
        const pictures::Shade yellow{14, 6, 15, four_colour ? 8 : -1};
        switch (i) {
            case 0:  // player 2's cue ball
                if (mono)
                    pictures::draw_mono_ball(cv, pictures::MonoBall::ring);
                else
                    pictures::draw_colour_ball(cv, yellow);
                break;
            case 1:  // player 1's cue ball, two frames with a mark that rolls
            case 2: {
                const double mx = i == 1 ? 0.3 : -0.2, my = i == 1 ? -0.2 : 0.35;
                if (mono)
                    pictures::draw_mono_ball(cv, pictures::MonoBall::solid, mx, my);
                else
                    pictures::draw_colour_ball(cv, white, mx, my, 1);
                break;
            }
            case 3:  // the red balls
                if (mono)
                    pictures::draw_mono_ball(cv, pictures::MonoBall::hatched);
                else
                    pictures::draw_colour_ball(cv, red);
                break;
            case 4:
                pictures::draw_cursor(cv);
                break;
            case 5:
                pictures::draw_outer_marker(cv);
                break;
            case 6:
                pictures::draw_inner_marker(cv);
                break;
            case 7:
                pictures::draw_cell(cv, false);
                break;
            case 8:
                pictures::draw_cell(cv, true);
                break;
            case 9:
                pictures::draw_score_field(cv);
                break;
        }
        const plat::Image img = fb.get_image(r.l, r.t, r.r, r.b);
        if (img.size() != core::block_size(r, fb.planes())) {
            std::fprintf(stderr, "make_sprites: image %d is %zu bytes, not %u\n", i + 1, img.size(),
                         core::block_size(r, fb.planes()));
            return false;
        }
        out.insert(out.end(), img.begin(), img.end());
    }

    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "icon") {
        const int size = std::atoi(argv[3]);
        if (!assets::is_icon_program(argv[2]) || size < 16 || size > 256) {
            std::fprintf(stderr, "make_sprites: no icon for %s at size %s\n", argv[2], argv[3]);
            return 2;
        }
        return assets::write_icon(argv[2], size, argv[4]) ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: make_sprites vga|ega|ega64|egamono|herc OUT\n"
                     "       make_sprites icon qorin3|dorva|vuzuvivi SIZE OUT.png\n");
        return 2;
    }
    const plat::Adapter* a = plat::find_adapter(argv[1]);
    if (!a || a->width == 0) {
        std::fprintf(stderr, "make_sprites: unknown display mode %s\n", argv[1]);
        return 2;
    }

    std::vector<std::uint8_t> out;
    if (!draw_sprites(a, out)) return 1;
    return write_file(argv[2], out) ? 0 : 1;
}
