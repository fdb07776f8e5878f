// Pointer play: a pointer action (a mouse button, a touch), read by where the run is,
// becomes the keys a person would type to reach the same setting through the controls.
// The keys are the controls' own: the trace, the record and a replay see only them.
//
// On the table the aiming cursor goes to the pointer (clamped to the playing surface)
// and follows a drag; a drag that starts on the cursor, or any drag with the right
// button, moves it by a quarter of the pointer's motion, so that every pixel can be
// reached by touch alone. A tap or drag on the force gauge sets its cell, one on the
// spin panel's picture the spin marker (the reachable point nearest the pointer). In
// the massé control a drag on the table moves the marker nearer the press. In the
// practice table's ball setting a press on a ball selects it and a drag moves it. A
// legend entry pressed types its key; the ones that quit, shoot or start a new match
// (Esc, Tab, R where it resets the match) only with the middle button, which elsewhere
// in a shot control shoots. The wheel and the side buttons give the run's keys: wheel
// up F3, wheel down F2 (Shift+F3 and Shift+F2 while the right button is held), back F4,
// forward F5. While the balls roll, and while "WIN !",
// the figures or the instant replay wait for a key, a press gives the space bar.
#pragma once

#include <cstdint>
#include <vector>

#include "core/state.h"
#include "core/where.h"
#include "platform/event.h"
#include "session/run.h"

namespace computer {

// A fine drag moves its mark by the pointer's motion over this.
constexpr int kFineDrag = 4;

// The pointer's buttons as the backends number them.
enum PointerButton : int {
    kLeft = 1,
    kMiddle = 2,
    kRight = 3,
    kWheelUp = 4,
    kWheelDown = 5,
    kBack = 6,
    kForward = 7
};

struct PixelPoint {
    core::i16 x = 0, y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// The reachable place nearest the picture's pixel (x, y), nearest by the square of
// the distance in pixels:
// of the aiming cursor and of a ball in the setting mode (the playing surface);
PixelPoint nearest_on_surface(const core::Geometry& geo, int x, int y);
// of the force gauge: the level whose cell is under x (the cells left of it filled);
core::i16 nearest_gauge_level(const core::Geometry& geo, int x);
// of the spin marker;
PixelPoint nearest_spin(const core::Geometry& geo, int x, int y);
// of the inner massé marker on the cue ball drawn at (mbx, mby);
PixelPoint nearest_inner(const core::Geometry& geo, core::i16 mbx, core::i16 mby, int x, int y);
// of the outer massé marker now at (ox, oy), which moves two pixels a key.
PixelPoint nearest_outer(const core::Geometry& geo, core::i16 mbx, core::i16 mby, core::i16 ox,
                         core::i16 oy, int x, int y);

// What is under the picture's pixel (x, y) in graphics: a legend entry (its key), the
// force gauge, the spin panel's picture, the table (everything below the gauge), or
// nothing (the credits, the blank corners above the table).
struct PointerZone {
    enum class Kind : std::uint8_t { none, legend, gauge, spin, table } kind = Kind::none;
    std::uint16_t key = 0;  // Kind::legend
};
PointerZone zone_at(const core::Geometry& geo, bool practice, int x, int y);

// The pointer's meaning in one run: it keeps the gesture under way (what a press
// took hold of, and where).
class PointerPlay final : public session::PointerMeaning {
  public:
    // The keys event `e` gives, read by the run as it stands: where it is, its shot
    // settings, its balls. None for an event that means nothing there.
    std::vector<plat::KeyRead> keys_for(const plat::Event& e, const session::Run& g) override;

  private:
    enum class Hold : std::uint8_t { none, aim, gauge, spin, inner, outer, ball };
    std::vector<plat::KeyRead> press(const plat::Pointer& p, const session::Run& g);
    std::vector<plat::KeyRead> drag(const plat::Pointer& p, const session::Run& g);

    Hold hold_ = Hold::none;
    int button_ = 0;               // the button of the press held
    bool right_held_ = false;      // the right button is down: the wheel's keys with Shift
    bool fine_ = false;            // a quarter of the motion
    bool offset_ = false;          // the mark keeps its distance from the pointer (a ball)
    int ball_ = 0;                 // Hold::ball
    int from_x_ = 0, from_y_ = 0;  // the pointer at the press
    int mark_x_ = 0, mark_y_ = 0;  // the mark at the press
};

}  // namespace computer
