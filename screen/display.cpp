// Display set-up: the adapter check, the sprite file, the graphics mode and the
// geometry, then everything drawn once. Also the score fields and the balls that the
// turn loop draws at every match start.
#include "screen/display.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/mapping.h"

namespace screen {

using core::Balls;
using core::Geometry;
using core::screen_x;
using session::Sprites;

using core::i16;
using core::i32;
using session::Run;

namespace {

void trace_display(Run& g) {
    const Geometry& geo = g.geo;
    g.io.trace.write({{"ev", "display"},
                      {"prog", g.prog.name},
                      {"adapter", g.io.adapter().name},
                      {"gd", g.gd},
                      {"gm", g.gm},
                      {"maxx", geo.maxx},
                      {"maxy", geo.maxy},
                      {"ratio", session::Trace::number(geo.ratio)},
                      {"rr", geo.rr},
                      {"rry", session::Trace::number(geo.rry)},
                      {"recx", geo.recx},
                      {"recxf", geo.recxf},
                      {"recy", geo.recy},
                      {"recyf", geo.recyf},
                      {"dt", g.dt}});
}

}  // namespace

i16 colour_correction(i16 dt) {
    return dt >= 3 ? static_cast<i16>(dt - 2) : dt;
}

plat::Result<> display_setup(Run& g) {
    session::Console& io = g.io;
    // The message on the text screen, and the refusal that ends the program.
    const auto refuse = [&](plat::Refusal r) -> plat::Result<> {
        io.print(r.screen);
        return r;
    };
    const auto said = [](std::string screen) {
        return plat::Refusal{plat::one_line(screen), plat::kStatusFailed, std::move(screen)};
    };
    io.detect_adapter(&g.gd, &g.gm);
    if (io.adapter().kind == plat::AdapterKind::refused)
        return refuse(said(std::string("\n     Sorry...\n") +
                           "       CGA & MCGA & ATT400 & IBM8514 & PC3270\n" +
                           g.prog.refused_tail));
    // Both drivers are part of the program: there is nothing to register.
    const bool mono = io.adapter().kind == plat::AdapterKind::mono;
    const char* file = sprite_file_name(io.adapter());
    if (!mono) g.dt = colour_correction(g.dt);
    const auto path = find_sprite_file(file, io.adapter());
    if (!path) return refuse(said(mono ? g.prog.missing_mono : g.prog.missing_color));

    io.enter_graphics();
    plat::Framebuffer& fb = io.gfx();
    int xasp = 0, yasp = 0;
    fb.aspect_ratio(&xasp, &yasp);
    compute_geometry(g.geo, fb.max_x() + 1, fb.max_y() + 1, xasp, yasp);
    if (io.trace.on()) trace_display(g);

    if (plat::Result<> loaded = load_sprites(g, *path, file); !loaded) {
        // The message belongs on the text screen, below the welcome text's place.
        io.leave_graphics();
        return refuse(loaded.refusal());
    }

    draw_table(g);
    draw_legend(g);
    draw_spin_panel(g);
    draw_force_gauge(g);
    return {};
}

void score_field(Run& g, int p, const char* text) {
    plat::Framebuffer& fb = g.io.gfx();
    if (g.spr.eraser)
        fb.put_image(score_field_x(g.geo, p), score_field_y(g.geo), *g.spr.eraser,
                     plat::PutMode::copy);
    fb.draw_text(score_text_x(g.geo, p), score_text_y(g.geo), text);
}

void invert_score_field(Run& g, int p) {
    if (!g.spr.eraser) return;
    g.io.gfx().put_image(score_field_x(g.geo, p), score_field_y(g.geo), *g.spr.eraser,
                         plat::PutMode::inverted_copy);
}

void put_ball(Run& g, int i) {
    put_ball_at(g, i, screen_x(g.geo, g.b.obx[i]), screen_y(g.geo, g.b.oby[i]));
}

void put_ball_at(Run& g, int i, i32 sx, i32 sy) {
    g.b.scrx[i] = static_cast<i16>(sx);
    g.b.scry[i] = static_cast<i16>(sy);
    if (const plat::Image* img = g.spr.balls[i])
        g.io.gfx().put_image(sprite_left(g.geo, sx), sprite_top(g.geo, sy), *img,
                             plat::PutMode::exclusive_or);
}

void redraw_ball(Run& g, int i, i32 x, i32 y, i16 him) {
    Sprites& spr = g.spr;
    const Geometry& geo = g.geo;
    spr.balls[0] = spr.pointball[him / 10];  // the frame last drawn for ball 0
    const i32 ox = screen_x(geo, x), oy = screen_y(geo, y);
    const i32 nx = screen_x(geo, g.b.obx[i]), ny = screen_y(geo, g.b.oby[i]);
    // With the same image on the same pixel, the erase and the draw by exclusive-or
    // would give back the very screen they found: nothing is put.
    const bool unchanged =
        (i != 0 || spr.pointball[g.b.him / 10] == spr.balls[0]) && ox == nx && oy == ny;
    if (!unchanged) put_ball_at(g, i, ox, oy);  // erase
    spr.balls[0] = spr.pointball[g.b.him / 10];
    if (!unchanged) put_ball_at(g, i, nx, ny);  // draw
}

void place_balls(Run& g) {
    Balls& b = g.b;
    for (int i = 0; i < b.n; ++i) {
        b.bx[i] = b.obx[i] = g.prog.opening[i][0];
        b.by[i] = b.oby[i] = g.prog.opening[i][1];
    }
    g.spr.balls[0] = g.spr.pointball[std::clamp(b.him / 10, 0, 1)];
    for (int i = 0; i < b.n; ++i) put_ball(g, i);
}

}  // namespace screen
