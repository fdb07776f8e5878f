// The table as the display set-up draws it once: the rail, the cushions with their
// corner lines, and the diamonds on the four rails.
#include "core/mapping.h"
#include "screen/display.h"

namespace screen {

using core::ext;
using core::Geometry;
using core::trunc32;
using session::Run;

namespace {

void diamond(plat::Framebuffer& fb, const Geometry& geo, int x, int y) {
    fb.set_fill_style(plat::SOLID_FILL, 13);
    fb.circle(x, y, trunc32(static_cast<ext>(geo.rr) / 4));
    fb.flood_fill(x, y, 15);
}

}  // namespace

void draw_table(Run& g) {
    draw_table(g.io.gfx(), g.geo, g.io.adapter().kind == plat::AdapterKind::mono);
}

void draw_table(plat::Framebuffer& fb, const Geometry& geo, bool mono) {
    const int recx = geo.recx, recxf = geo.recxf, recy = geo.recy, recyf = geo.recyf;
    const int rri = geo.rr;
    const ext rr = geo.rr, rry = geo.rry;

    // The outer edge of the rail, and the back edge of the cushions.
    fb.rectangle(trunc32(recx - (ext)2.2 * rr), trunc32(recy - (ext)2.2 * rry),
                 trunc32(recxf + (ext)2.2 * rr), trunc32(recyf + (ext)2.2 * rry));
    fb.rectangle(recx - rri, trunc32(recy - rry), recxf + rri, trunc32(recyf + rry));

    // A brown rail and green cloth.
    if (!mono) {
        fb.set_fill_style(plat::SOLID_FILL, 6);
        fb.flood_fill(trunc32(recx - (ext)2.2 * rr + 1), trunc32(recy - (ext)2.2 * rry + 1), 15);
        fb.set_fill_style(plat::SOLID_FILL, 2);
        fb.flood_fill(recx - rri + 1, trunc32(recy - rry + 1), 15);
    }

    // The cushion nose, and the corner lines from the cushion back to its nose.
    const int s = geo.maxx * 2 / 640, u = geo.maxy * 2 / 480;
    fb.rectangle(recx - s, recy - u, recxf + s, recyf + u);
    const int top = trunc32(recy - rry), bottom = trunc32(recyf + rry);
    fb.line(recx - rri, top, recx - s, recy - u);
    fb.line(recxf + rri, top, recxf + s, recy - u);
    fb.line(recxf + rri, bottom, recxf + s, recyf + u);
    fb.line(recx - rri, bottom, recx - s, recyf + u);

    // The long rails' diamonds, at the eighths of the rail length.
    const ext wx = static_cast<ext>(recxf - recx) + (ext)3.2 * rr;
    const int ystep = trunc32(static_cast<ext>(recyf - recy) + (ext)3.2 * rry);
    for (int y = trunc32(recy - (ext)1.6 * rry); y <= recyf + (ext)1.6 * rry; y += ystep)
        for (int x = trunc32(recx - (ext)1.6 * rr + wx / 8); x < recxf + rri; x += trunc32(wx / 8))
            diamond(fb, geo, x, y);

    // The short rails' diamonds, at the quarters.
    const ext wy = static_cast<ext>(recyf - recy) + (ext)3.2 * rry;
    const int xstep = trunc32(static_cast<ext>(recxf - recx) + (ext)3.2 * rr);
    for (int y = trunc32(recy - (ext)1.6 * rry + wy / 4); y < recyf + rry; y += trunc32(wy / 4))
        for (int x = trunc32(recx - (ext)1.6 * rr); x <= recxf + (ext)1.6 * rr; x += xstep)
            diamond(fb, geo, x, y);

    // The monochrome rail gets the interleaving-lines pattern.
    if (mono) {
        fb.set_fill_style(plat::INTERLEAVE_FILL, 1);
        fb.flood_fill(trunc32(recx - (ext)2.2 * rr + 1), trunc32(recy - (ext)2.2 * rry + 1), 1);
    }
}

}  // namespace screen
