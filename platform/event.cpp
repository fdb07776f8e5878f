// The picture's place in a view and the pixel under a point of the view.
#include "platform/event.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat {

Rect fit_43(int view_w, int view_h) {
    Rect r{0, 0, view_w, view_h};
    // Cross-multiplied to compare the shapes without division: a 1920 x 1080 view gives 5760 >
    // 4320, so the width is cut to 1440 and x becomes 240.
    if (view_w * 3 > view_h * 4) {
        r.w = view_h * 4 / 3;
    } else {
        r.h = view_w * 3 / 4;
    }
    r.x = (view_w - r.w) / 2;
    r.y = (view_h - r.h) / 2;
    return r;
}

PicturePoint picture_point(int view_w, int view_h, int pic_w, int pic_h, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
    const Rect r = fit_43(view_w, view_h);
    // A tiny view can round to an empty picture (1 x 1 gives height 0), which would divide by zero
    // below.
    if (r.w <= 0 || r.h <= 0 || pic_w <= 0 || pic_h <= 0) return {};
    // Floor, not truncation: a point just left of the picture gives -1 rather than 0, and so
    // counts as outside.
    const double px = std::floor((x - r.x) * pic_w / r.w);
    const double py = std::floor((y - r.y) * pic_h / r.h);
    PicturePoint p;
    p.inside = px >= 0 && px < pic_w && py >= 0 && py < pic_h;
    // Clamped while still a double, so a far-off point cannot overflow the int.
    p.x = static_cast<int>(std::clamp(px, 0.0, static_cast<double>(pic_w - 1)));
    p.y = static_cast<int>(std::clamp(py, 0.0, static_cast<double>(pic_h - 1)));
    return p;
}

bool is_press(const Event& e) {
    return e.kind == Event::Kind::pointer && e.pointer.action == PointerAction::down;
}

bool HeldEvents::push_key(KeyRead k) {
    if (keys_ >= kKeys) return false;
    events_.push_back(key_event(k));
    ++keys_;
    return true;
}

void HeldEvents::push(Event e) {
    if (e.kind == Event::Kind::key) {
        push_key(e.key);
        return;
    }
    // A wake-up says only that something has come: one held says it for every other.
    if (e.kind == Event::Kind::wake &&
        std::any_of(events_.begin(), events_.end(),
                    [](const Event& h) { return h.kind == Event::Kind::wake; }))
        return;
    // Keys are not counted here, so at the limit a non-key event surely exists and the search
    // below finds one.
    if (events_.size() - keys_ >= kHeld) {
        const auto oldest = std::find_if(events_.begin(), events_.end(),
                                         [](const Event& h) { return h.kind != Event::Kind::key; });
        if (is_press(*oldest)) --presses_;
        events_.erase(oldest);
    }
    // Counted before the move, while `e` is still whole.
    if (is_press(e)) ++presses_;
    events_.push_back(std::move(e));
}

bool HeldEvents::take(Event* out) {
    if (events_.empty()) return false;
    *out = std::move(events_.front());
    events_.pop_front();
    if (out->kind == Event::Kind::key) --keys_;
    if (is_press(*out)) --presses_;
    return true;
}

}  // namespace plat
