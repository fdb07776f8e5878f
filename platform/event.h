// What a backend hears from the machine, as one type: a key (as the game reads it), the
// pointer (a mouse button or a touch going down, moving, going up, with the point of
// the picture under it), a text entry, the window closed, and a wake-up from a source
// other than the keyboard. Headless runs and key scripts give keys alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace plat {

struct KeyRead {
    std::uint16_t code = 0;
    std::uint8_t shift = 0;  // shift byte at the moment the key was read
};

enum class PointerAction : std::uint8_t { down, move, up };

// The pointer over the picture: (x, y) in the picture's own pixels (the framebuffer's
// in graphics, the text screen's picture in text mode), the window's or the page's
// scaling and its black bars undone; `inside` is false over the bars.
struct Pointer {
    PointerAction action = PointerAction::move;
    int x = 0, y = 0;
    bool inside = false;
    // 1 the first (left) button or a touch, 2 the middle, 3 the right; 4 the wheel turned
    // up a notch, 5 down (a press alone, no release); 6 the back side button, 7 the
    // forward one
    int button = 0;
};

struct Event {
    enum class Kind : std::uint8_t { key, pointer, text, closed, wake };
    Kind kind = Kind::key;
    KeyRead key;       // Kind::key
    Pointer pointer;   // Kind::pointer
    std::string text;  // Kind::text: what was typed, UTF-8
};

// Where the picture stands in a view of view_w x view_h: the largest 4:3 rectangle
// that fits, centred, as a monitor showed every mode.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
Rect fit_43(int view_w, int view_h);

// The picture's pixel under the view's point (x, y), for a picture of pic_w x pic_h
// pixels shown in fit_43 of the view; a point on the bars is clamped to the picture's
// edge and is not `inside`.
struct PicturePoint {
    int x = 0, y = 0;
    bool inside = false;
};
PicturePoint picture_point(int view_w, int view_h, int pic_w, int pic_h, double x, double y);

// Whether `e` is the pointer pressed: a button or a touch going down.
bool is_press(const Event& e);

// A key as an event.
inline Event key_event(KeyRead k) {
    Event e;
    e.key = k;
    return e;
}

// What a backend holds for Backend::next_event, in the order it came: at most kKeys
// keys (what a PC keyboard buffer holds: a key past them is dropped) and at most kHeld
// other events (the oldest of them dropped first: a pointer's moves come fast and
// nothing may be waiting for them). A wake-up while one is held is dropped: the network
// link may wake the run at every message it reads, and that pushes out no press.
class HeldEvents {
  public:
    static constexpr std::size_t kKeys = 15;
    static constexpr std::size_t kHeld = 64;
    // False when the key was dropped (the buffer full).
    bool push_key(KeyRead k);
    void push(Event e);
    bool take(Event* out);
    std::size_t size() const { return events_.size(); }
    // How many of them are keys.
    std::size_t keys() const { return keys_; }
    // How many are a pointer pressed (a button or a touch going down).
    std::size_t presses() const { return presses_; }

  private:
    std::deque<Event> events_;
    std::size_t keys_ = 0;
    std::size_t presses_ = 0;
};

}  // namespace plat
