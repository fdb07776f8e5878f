// The desktop icons. The table is drawn in the game's colours (brown rail, white cushion
// line, green cloth); the balls and the cursor are the sprite pictures, drawn apart and
// put on the cloth by exclusive-or, as the game puts them.
#include "assets/sprite_icon.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets/sprite_pictures.h"
#include "platform/adapter.h"
#include "platform/framebuffer.h"
#include "platform/png.h"

namespace assets {

namespace {

enum class Pic { white, yellow, red, cursor };

struct Placed {
    Pic pic;
    double x, y;  // the centre, in icon widths from the top-left corner
};

std::vector<Placed> layout(const std::string& program) {
    if (program == "qorin3")  // the four-ball game: both cue balls and two reds
        return {{Pic::red, 0.36, 0.33},
                {Pic::red, 0.66, 0.45},
                {Pic::yellow, 0.62, 0.72},
                {Pic::white, 0.32, 0.64}};
    if (program == "dorva")  // three-cushion: two cue balls and one red
        return {{Pic::red, 0.64, 0.34}, {Pic::yellow, 0.68, 0.68}, {Pic::white, 0.32, 0.58}};
    if (program == "vuzuvivi")  // the practice table: the cue ball and the aiming cursor
        return {{Pic::red, 0.66, 0.40}, {Pic::white, 0.36, 0.64}, {Pic::cursor, 0.66, 0.40}};
    return {};
}

int px(double f, int size) {
    return static_cast<int>(f * size + 0.5);
}

}  // namespace

bool is_icon_program(const std::string& program) {
    return !layout(program).empty();
}

bool write_icon(const std::string& program, int size, const std::string& path) {
    const plat::Adapter* vga = plat::find_adapter("vga");
    if (!vga || size < 16 || size > 256 || !is_icon_program(program)) return false;
    plat::Framebuffer fb;
    fb.init(*vga);

    // The table: outline, rail, cushion line, cloth.
    const int last = size - 1;
    const int rail = size / 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) fb.put_pixel(x, y, 6);
    fb.set_colour(0);
    fb.rectangle(0, 0, last, last);
    fb.set_colour(15);
    fb.rectangle(rail, rail, last - rail, last - rail);
    fb.set_fill_style(plat::SOLID_FILL, 2);
    fb.flood_fill(rail + 1, rail + 1, 15);
    // The sights on the rail, three a side: small white diamonds.
    const int d = size / 96;
    for (int k = 1; k <= 3; ++k) {
        const int at = px(k / 4.0, size), mid = rail / 2;
        for (const auto& [x, y] :
             {std::pair{at, mid}, {at, last - mid}, {mid, at}, {last - mid, at}})
            for (int dy = -d; dy <= d; ++dy)
                for (int dx = -d; dx <= d; ++dx)
                    if (std::abs(dx) + std::abs(dy) <= d) fb.put_pixel(x + dx, y + dy, 15);
    }

    // Each picture is drawn in the scratch square right of the icon, cut out and put.
    const double r = size * 0.09;
    const int box = 2 * static_cast<int>(r) + 3;
    const core::Rect scratch{300, 0, 300 + box - 1, box - 1};
    for (const Placed& p : layout(program)) {
        pictures::clear(fb, scratch);
        pictures::Canvas cv{fb, scratch, false, scratch.l + box / 2, box / 2, r, r};
        switch (p.pic) {
            case Pic::white:
                pictures::draw_colour_ball(cv, {15, 7, 15}, 0.3, -0.2, 1);
                break;
            case Pic::yellow:
                pictures::draw_colour_ball(cv, {14, 6, 15});
                break;
            case Pic::red:
                pictures::draw_colour_ball(cv, {12, 4, 15});
                break;
            case Pic::cursor:
                cv.ax = cv.ay = r * 1.5;
                pictures::draw_cursor(cv);
                break;
        }
        const plat::Image img = fb.get_image(scratch.l, scratch.t, scratch.r, scratch.b);
        fb.put_image(px(p.x, size) - box / 2, px(p.y, size) - box / 2, img,
                     plat::PutMode::exclusive_or);
    }
    pictures::clear(fb, scratch);

    const std::vector<plat::Rgb> all = plat::render_graphics(fb, *vga);
    std::vector<plat::Rgb> icon;
    icon.reserve(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            icon.push_back(all[static_cast<std::size_t>(y) * fb.width() + x]);
    if (const plat::Result<> r = plat::write_png(path, size, size, icon, "the icon"); !r) {
        plat::print_refusal("make_sprites", r.refusal());
        return false;
    }
    return true;
}

}  // namespace assets
