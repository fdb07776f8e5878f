// The table as the display set-up draws it once: the rail, the cushions with their
// corner lines, and the diamonds on the four rails.
#include "core/mapping.h"
#include "screen/display.h"

namespace core {

namespace {

// t(...): floating point truncated toward zero.
int t(ext v) {
    return trunc32(v);
}

void diamond(plat::Framebuffer& fb, const Geometry& geo, int x, int y) {
    fb.setfillstyle(plat::SOLID_FILL, 13);
    fb.circle(x, y, t(static_cast<ext>(geo.rr) / 4));
    fb.floodfill(x, y, 15);
}

}  // namespace

void draw_table(Game& g) {
    draw_table(g.io.gfx(), g.geo, g.io.adapter().kind == plat::AdapterKind::mono);
}

void draw_table(plat::Framebuffer& fb, const Geometry& geo, bool mono) {
    const int recx = geo.recx, recxf = geo.recxf, recy = geo.recy, recyf = geo.recyf;
    const int rri = geo.rr;
    const ext rr = geo.rr, rry = geo.rry;

    // T1: outer edge of the rail; T2: back edge of the cushions.
    fb.rectangle(t(recx - (ext)2.2 * rr), t(recy - (ext)2.2 * rry), t(recxf + (ext)2.2 * rr),
                 t(recyf + (ext)2.2 * rry));
    fb.rectangle(recx - rri, t(recy - rry), recxf + rri, t(recyf + rry));

    // T3: a brown rail and green cloth.
    if (!mono) {
        fb.setfillstyle(plat::SOLID_FILL, 6);
        fb.floodfill(t(recx - (ext)2.2 * rr + 1), t(recy - (ext)2.2 * rry + 1), 15);
        fb.setfillstyle(plat::SOLID_FILL, 2);
        fb.floodfill(recx - rri + 1, t(recy - rry + 1), 15);
    }

    // T4: the cushion nose; T5: the corner lines from the cushion back to its nose.
    const int s = geo.maxx * 2 / 640, u = geo.maxy * 2 / 480;
    fb.rectangle(recx - s, recy - u, recxf + s, recyf + u);
    const int top = t(recy - rry), bottom = t(recyf + rry);
    fb.line(recx - rri, top, recx - s, recy - u);
    fb.line(recxf + rri, top, recxf + s, recy - u);
    fb.line(recxf + rri, bottom, recxf + s, recyf + u);
    fb.line(recx - rri, bottom, recx - s, recyf + u);

    // T6: the long rails' diamonds, at the eighths of the rail length.
    const ext wx = static_cast<ext>(recxf - recx) + (ext)3.2 * rr;
    const int ystep = t(static_cast<ext>(recyf - recy) + (ext)3.2 * rry);
    for (int y = t(recy - (ext)1.6 * rry); y <= recyf + (ext)1.6 * rry; y += ystep)
        for (int x = t(recx - (ext)1.6 * rr + wx / 8); x < recxf + rri; x += t(wx / 8))
            diamond(fb, geo, x, y);

    // T7: the short rails' diamonds, at the quarters.
    const ext wy = static_cast<ext>(recyf - recy) + (ext)3.2 * rry;
    const int xstep = t(static_cast<ext>(recxf - recx) + (ext)3.2 * rr);
    for (int y = t(recy - (ext)1.6 * rry + wy / 4); y < recyf + rry; y += t(wy / 4))
        for (int x = t(recx - (ext)1.6 * rr); x <= recxf + (ext)1.6 * rr; x += xstep)
            diamond(fb, geo, x, y);

    // T8: the monochrome rail gets the interleaving-lines pattern.
    if (mono) {
        fb.setfillstyle(plat::INTERLEAVE_FILL, 1);
        fb.floodfill(t(recx - (ext)2.2 * rr + 1), t(recy - (ext)2.2 * rry + 1), 1);
    }
}

}  // namespace core
