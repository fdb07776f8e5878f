// Pointer play: each press and drag read by where the run is, into the key plans of
// computer/typing.h. A plan starts from where the run's marks stand when the event is
// read, so that a drag's keys never drift from the pointer.
#include "computer/pointer_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "computer/typing.h"
#include "controls/limits.h"
#include "core/mapping.h"
#include "platform/keys.h"
#include "screen/legend.h"

namespace computer {

using core::i16;
using core::Place;
namespace key = plat::key;

namespace {

using Keys = std::vector<plat::KeyRead>;

long long dist2(int ax, int ay, int bx, int by) {
    // Widened before squaring, so that the products cannot overflow int.
    const long long dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// The place of the box [l, r] x [t, b] that passes `inside` nearest (x, y); (x, y)
// itself when it passes.
template <typename Inside>
PixelPoint nearest_in(int l, int t, int r, int b, int x, int y, Inside inside) {
    // This shortcut comes before the box is looked at, so the predicate must itself refuse points
    // outside the box; nearest_spin and nearest_inner both test the bounds for that reason.
    if (inside(x, y)) return {static_cast<i16>(x), static_cast<i16>(y)};
    PixelPoint best;
    long long best_d = -1;
    for (int py = t; py <= b; ++py)
        for (int px = l; px <= r; ++px) {
            if (!inside(px, py)) continue;
            const long long d = dist2(px, py, x, y);
            // Strictly less, so on a tie the first point met wins: the upper row, then the
            // leftmost. If nothing passes, best stays (0, 0).
            if (best_d < 0 || d < best_d) {
                best_d = d;
                best = {static_cast<i16>(px), static_cast<i16>(py)};
            }
        }
    return best;
}

// The nearest of from + 2k to `to` that `within` passes; `from` passes.
template <typename Within>
int nearest_even_step(int from, int to, Within within) {
    const int d = to - from;
    // An odd distance rounds away from zero: from 10 to 15 gives k = 3 and place 16, from 10 to 5
    // gives k = -3 and place 4. The loop below then backs towards `from` until the limit passes,
    // and ends at k = 0 without testing it.
    int k = d >= 0 ? (d + 1) / 2 : -((-d + 1) / 2);
    while (k != 0 && !within(from + 2 * k)) k += k > 0 ? -1 : 1;
    return from + 2 * k;
}

// a / b rounded to the nearest, halves up, for b > 0.
int div_round(int a, int b) {
    // Floor division written out, because C++ division truncates towards zero: with b = 4, a = 2
    // gives 1, a = -2 gives 0 and a = -3 gives -1.
    const int q = a + b / 2;
    return q >= 0 ? q / b : -((-q + b - 1) / b);
}

int ceil_rry(const core::Geometry& geo) {
    return static_cast<int>(std::ceil(geo.rry));
}

// The places where run_key_of's keys are let through; ball setting is not one of them, and press
// admits it separately.
bool shot_control(Place p) {
    return p == Place::aiming || p == Place::force || p == Place::spin || p == Place::masse;
}

// The keys the run answers, by the wheel (with Shift while the right button is held)
// and the side buttons.
std::uint16_t run_key_of(int button, bool right_held) {
    switch (button) {
        case kWheelUp:
            return right_held ? key::ShiftF(3) : key::F3;
        case kWheelDown:
            return right_held ? key::ShiftF(2) : key::F2;
        case kBack:
            return key::F4;
        case kForward:
            return plat::key::F(5);
        default:
            // Zero tells press that the button has no run key and is to be read by its position.
            return 0;
    }
}

// A legend key that ends the run, shoots or starts a new match: the middle button's.
bool guarded(const session::Run& g, std::uint16_t k) {
    return k == key::Esc || k == key::Tab ||
           (k == plat::ascii_key('r') && g.prog.reset == core::ResetKind::new_match);
}

void add(Keys& out, const Keys& more) {
    out.insert(out.end(), more.begin(), more.end());
}

void add(Keys& out, std::uint16_t code) {
    out.push_back({code, 0});
}

struct Markers {
    i16 mbx, mby;  // the cue ball's centre on the screen
};
Markers cue_on_screen(const session::Run& g) {
    const int c = g.cue();
    return {core::wrap16(core::screen_x(g.geo, g.b.obx[c])),
            core::wrap16(core::screen_y(g.geo, g.b.oby[c]))};
}

}  // namespace

// Clamping each axis by itself gives the nearest point of a rectangle; both far edges count as on
// the surface.
PixelPoint nearest_on_surface(const core::Geometry& geo, int x, int y) {
    return {static_cast<i16>(std::clamp<int>(x, geo.recx, geo.recxf)),
            static_cast<i16>(std::clamp<int>(y, geo.recy, geo.recyf))};
}

i16 nearest_gauge_level(const core::Geometry& geo, int x) {
    // Tries the highest level first and takes the first whose cell starts at or left of x, so a
    // pointer past the right end gives 310 and one left of the cell for 10 gives 0.
    for (int level = 310; level > 0; level -= 10)
        if (x >= core::gauge_cell_x(geo, level)) return static_cast<i16>(level);
    return 0;
}

PixelPoint nearest_spin(const core::Geometry& geo, int x, int y) {
    return nearest_in(geo.spx, geo.spy, geo.spxf, geo.spyf, x, y, [&](int px, int py) {
        return px >= geo.spx && px <= geo.spxf && py >= geo.spy && py <= geo.spyf &&
               controls::spin_inside(geo, static_cast<i16>(px), static_cast<i16>(py));
    });
}

PixelPoint nearest_inner(const core::Geometry& geo, i16 mbx, i16 mby, int x, int y) {
    const int ry = ceil_rry(geo);
    return nearest_in(mbx - geo.rr, mby - ry, mbx + geo.rr, mby + ry, x, y, [&](int px, int py) {
        return std::abs(px - mbx) <= geo.rr && std::abs(py - mby) <= ry &&
               controls::inner_on_ball(geo, mbx, mby, static_cast<i16>(px), static_cast<i16>(py));
    });
}

PixelPoint nearest_outer(const core::Geometry& geo, i16 mbx, i16 mby, i16 ox, i16 oy, int x,
                         int y) {
    // The limits hold for each axis alone, so each is solved alone. (ox, oy) must already be
    // within them, since it is the place fallen back to.
    const int nx = nearest_even_step(
        ox, x, [&](int v) { return controls::outer_x_within(geo, mbx, static_cast<i16>(v)); });
    const int ny = nearest_even_step(
        oy, y, [&](int v) { return controls::outer_y_within(geo, mby, static_cast<i16>(v)); });
    return {static_cast<i16>(nx), static_cast<i16>(ny)};
}

PointerZone zone_at(const core::Geometry& geo, bool practice, int x, int y) {
    using Kind = PointerZone::Kind;
    // A character is 8 x 8; an entry takes a pixel or two round its text.
    for (const screen::LegendText& t : screen::legend_texts(geo, practice)) {
        // A three-character text at x = 100 is 24 wide and answers from 98 to 125. An entry with
        // key 0 is skipped, and the point is tried against the zones below.
        const int w = 8 * static_cast<int>(std::char_traits<char>::length(t.text));
        if (t.key != 0 && x >= t.x - 2 && x < t.x + w + 2 && y >= t.y - 2 && y < t.y + 10)
            return {Kind::legend, t.key};
    }
    if (x >= geo.spx && x <= geo.spxf && y >= geo.spy && y <= geo.spyf) return {Kind::spin, 0};
    // The gauge's cells, half a cell's height more above and below them.
    const int top = core::gauge_top(geo), h = geo.maxy * 15 / 480 + 1;
    const int left = core::gauge_cell_x(geo, 0), right = core::gauge_cell_x(geo, 320);
    // One cell's width is added at both ends, so the lowest and highest levels can be hit without
    // precise aim.
    const int cell = right - core::gauge_cell_x(geo, 310);
    if (y >= top - h / 2 && y <= top + h + h / 2 && x >= left - cell && x < right + cell)
        return {Kind::gauge, 0};
    if (y > top + h + h / 2) return {Kind::table, 0};
    return {};
}

std::vector<plat::KeyRead> PointerPlay::keys_for(const plat::Event& e, const session::Run& g) {
    if (e.kind != plat::Event::Kind::pointer) return {};
    const plat::Pointer& p = e.pointer;
    switch (p.action) {
        case plat::PointerAction::down: {
            std::vector<plat::KeyRead> keys = press(p, g);
            if (p.button == kRight) right_held_ = true;
            return keys;
        }
        case plat::PointerAction::move:
            return drag(p, g);
        case plat::PointerAction::up:
            if (p.button == kRight) right_held_ = false;
            // Letting go of another button leaves the gesture running.
            if (p.button == button_) hold_ = Hold::none;
            return {};
    }
    return {};
}

// Reads a press in order of precedence: screens that wait for a key, then the wheel and side
// buttons, the legend, the middle button, and last the control under the pointer. For that control
// it types the key that opens it if needed, records where pointer and mark stand for drag, and,
// unless the drag is fine, moves the mark at once.
std::vector<plat::KeyRead> PointerPlay::press(const plat::Pointer& p, const session::Run& g) {
    const core::Where& w = g.where;
    const bool control = shot_control(w.place);
    // Any new press, even a turn of the wheel, drops the gesture under way; only the branches
    // below take a new hold.
    hold_ = Hold::none;
    Keys out;

    // What waits for any key: the rolling balls (which drop it), "WIN !", the figures
    // and the instant replay. Every press gives one, so that the key test that found
    // the press never waits on it.
    const std::uint16_t ck = w.command_key;
    if (w.place == Place::rolling || w.place == Place::win_display ||
        (control && (ck == key::F3 || ck == key::ShiftF(3) || ck == key::F(5)))) {
        add(out, key::Space);
        return out;
    }
    // Tested before p.inside, so the wheel and side buttons work with the pointer off the picture.
    // While a command is under way the key is dropped, and the press is not read as anything else.
    if (const std::uint16_t k = run_key_of(p.button, right_held_)) {
        if (control && ck == 0) add(out, k);
        return out;
    }
    if (!p.inside) return out;
    const bool setting = w.place == Place::ball_setting;
    if (!(control && ck == 0) && !setting) return out;

    const PointerZone z = zone_at(g.geo, g.prog.practice, p.x, p.y);
    if (z.kind == PointerZone::Kind::legend) {
        // Returns whether or not a key was added, so the middle button on an entry types that
        // entry's key and not Tab.
        if (p.button == kMiddle || (p.button == kLeft && !guarded(g, z.key))) add(out, z.key);
        return out;
    }
    if (p.button == kMiddle) {
        add(out, key::Tab);
        return out;
    }
    if (p.button != kLeft && p.button != kRight) return out;

    button_ = p.button;
    fine_ = p.button == kRight;
    offset_ = false;
    from_x_ = p.x;
    from_y_ = p.y;
    switch (z.kind) {
        case PointerZone::Kind::gauge:
            // The opening letter must come first, so that the gauge keys after it find the force
            // control open.
            if (w.place != Place::force) add(out, plat::ascii_key('f'));
            hold_ = Hold::gauge;
            // The level is kept as its cell's pixel, so that drag can add pointer motion to it and
            // turn the sum back into a level.
            mark_x_ = core::gauge_cell_x(g.geo, g.s.px);
            mark_y_ = p.y;
            if (!fine_) add(out, gauge_keys(g.s.px, nearest_gauge_level(g.geo, p.x)));
            return out;
        case PointerZone::Kind::spin: {
            const bool open = w.place == Place::spin;
            // An open panel has its marker at the live place in w, a closed one at the stored
            // setting; the plan must start from the one its keys will move.
            const i16 sx = open ? w.spin_x : g.s.sx, sy = open ? w.spin_y : g.s.sy;
            if (!open) add(out, plat::ascii_key('s'));
            hold_ = Hold::spin;
            mark_x_ = sx;
            mark_y_ = sy;
            if (!fine_) {
                const PixelPoint t = nearest_spin(g.geo, p.x, p.y);
                add(out, spin_keys(g.geo, sx, sy, t.x, t.y));
            }
            return out;
        }
        case PointerZone::Kind::table:
            break;
        default:
            return out;
    }

    if (setting) {
        // The ball under the pointer, the nearest if two are.
        int best = -1;
        long long best_d = 0;
        const int ry = ceil_rry(g.geo);
        for (int i = 0; i < g.b.n; ++i) {
            const int bx = g.b.scrx[i], by = g.b.scry[i];
            // A box one pixel larger than the ball on each side, so a slightly missed press still
            // counts; the distance then decides between balls whose boxes overlap.
            if (std::abs(p.x - bx) > g.geo.rr + 1 || std::abs(p.y - by) > ry + 1) continue;
            const long long d = dist2(p.x, p.y, bx, by);
            if (best < 0 || d < best_d) {
                best = i;
                best_d = d;
            }
        }
        if (best < 0) return out;
        // Each space passes the selection to the next ball, wrapping at the end: with four balls,
        // going from 2 to 1 takes three, through 3 and 0.
        for (int k = w.setting_ball; k != best; k = (k + 1) % g.b.n) add(out, key::Space);
        hold_ = Hold::ball;
        ball_ = best;
        // The ball keeps its distance from the pointer, so a press off its centre selects it
        // without making it jump.
        offset_ = true;
        mark_x_ = g.b.scrx[best];
        mark_y_ = g.b.scry[best];
        return out;
    }

    if (w.place == Place::masse) {
        // A tie goes to the inner marker.
        const int near = dist2(p.x, p.y, w.masse_x[0], w.masse_y[0]) <=
                                 dist2(p.x, p.y, w.masse_x[1], w.masse_y[1])
                             ? 0
                             : 1;
        hold_ = near == 0 ? Hold::inner : Hold::outer;
        mark_x_ = w.masse_x[static_cast<std::size_t>(near)];
        mark_y_ = w.masse_y[static_cast<std::size_t>(near)];
        // With hold_ and the mark set, drag plans the move to the pointer itself. It relies on the
        // checks above: the massé control is open and no command is under way.
        if (!fine_) add(out, drag(p, g));
        return out;
    }

    // The aiming cursor; a press on it takes hold of it for a fine drag.
    if (w.place != Place::aiming) add(out, plat::ascii_key('d'));
    hold_ = Hold::aim;
    mark_x_ = g.s.x;
    mark_y_ = g.s.y;
    // Applies only if aiming was already open; a left press that has to open it sends the cursor
    // to the pointer even when it lands on the cursor.
    if (w.place == Place::aiming && std::abs(p.x - g.s.x) <= g.geo.rr &&
        std::abs(p.y - g.s.y) <= ceil_rry(g.geo))
        fine_ = true;
    if (!fine_) {
        const PixelPoint t = nearest_on_surface(g.geo, p.x, p.y);
        add(out, surface_keys(g.geo, g.s.x, g.s.y, t.x, t.y));
    }
    return out;
}

// Works out a target for the held mark, then plans keys from where the mark stands now to the
// nearest place it can reach. If the control is no longer open, or a command has started, it gives
// no keys and lets go, so later motion does nothing until another press.
std::vector<plat::KeyRead> PointerPlay::drag(const plat::Pointer& p, const session::Run& g) {
    if (hold_ == Hold::none) return {};
    const core::Where& w = g.where;
    // Where the pointer takes the mark it holds.
    int x = p.x, y = p.y;
    if (fine_) {
        // Measured from the press and not from the last event, so rounding does not add up over a
        // long drag: 10 pixels of motion give (10 + 2) / 4 = 3.
        x = mark_x_ + div_round(p.x - from_x_, kFineDrag);
        y = mark_y_ + div_round(p.y - from_y_, kFineDrag);
    } else if (offset_) {
        x = mark_x_ + (p.x - from_x_);
        y = mark_y_ + (p.y - from_y_);
    }
    const bool open = w.command_key == 0;
    switch (hold_) {
        case Hold::aim:
            if (w.place == Place::aiming && open) {
                const PixelPoint t = nearest_on_surface(g.geo, x, y);
                return surface_keys(g.geo, g.s.x, g.s.y, t.x, t.y);
            }
            break;
        case Hold::gauge:
            if (w.place == Place::force && open)
                return gauge_keys(g.s.px, nearest_gauge_level(g.geo, x));
            break;
        case Hold::spin:
            if (w.place == Place::spin && open) {
                const PixelPoint t = nearest_spin(g.geo, x, y);
                return spin_keys(g.geo, w.spin_x, w.spin_y, t.x, t.y);
            }
            break;
        case Hold::inner:
        case Hold::outer:
            if (w.place == Place::masse && open) {
                // The inner marker's limits are relative to the cue ball as drawn, so its screen
                // place is worked out afresh for each event.
                const Markers m = cue_on_screen(g);
                if (hold_ == Hold::inner) {
                    const PixelPoint t = nearest_inner(g.geo, m.mbx, m.mby, x, y);
                    return inner_keys(m.mbx, m.mby, w.masse_x[0], w.masse_y[0], t.x, t.y);
                }
                const PixelPoint t =
                    nearest_outer(g.geo, m.mbx, m.mby, w.masse_x[1], w.masse_y[1], x, y);
                return outer_keys(w.masse_x[1], w.masse_y[1], t.x, t.y);
            }
            break;
        case Hold::ball:
            // The selected ball is checked as well as the place: the keys move whichever ball is
            // selected, so after a change of selection they would move the wrong one.
            if (w.place == Place::ball_setting && w.setting_ball == ball_) {
                const PixelPoint t = nearest_on_surface(g.geo, x, y);
                return surface_keys(g.geo, g.b.scrx[static_cast<std::size_t>(ball_)],
                                    g.b.scry[static_cast<std::size_t>(ball_)], t.x, t.y);
            }
            break;
        case Hold::none:
            break;
    }
    // The control it held has closed: the gesture ends.
    hold_ = Hold::none;
    return {};
}

}  // namespace computer
