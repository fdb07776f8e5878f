// The page's backend: the screen on the page's canvas, keys from the page's keyboard
// events, waits on the browser's clock and the speaker as a WebAudio square wave.
//
// The program runs as it does in the window: its key reads and waits block. Each of
// them hands the browser its turn (an Asyncify sleep in platform/web/library.js) and
// goes on when a key comes or the time is up. The page ends a run that must stop at
// once (its Back button, leaving the page) by never waking it again and dropping the
// module's instance: nothing is thrown through the program from here (the page's build
// catches exceptions only at the run's end, web/page.cmake).
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/keys.h"
#include "platform/local_time.h"
#include "platform/shown_screen.h"
#include "platform/web/network_wake.h"
#include "platform/web_keys.h"

// The page's side, in platform/web/library.js.
extern "C" {
void web_present(const std::uint32_t* rgba, int w, int h);
void web_sleep(double ms);
void web_wait_key(double ms);
void web_sound(int hz);
void web_pace(int ms, double at);
void web_notice(const char* text);
void web_hold(int on);
void web_wake();
}

namespace plat {
namespace {

constexpr double kFrame = 1000.0 / 60;  // at most ~60 pictures a second
constexpr double kBlink = 267;          // text cursor: on, then off, this long
constexpr double kOnTime = 1;           // a wait ending this close to its end is on time
constexpr double kForever = -1;         // a key wait with no end but a key

std::uint32_t rgba(const Rgb& c) {
    return 0xFF000000u | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.g} << 8) | c.r;
}

class WebBackend;
WebBackend* g_backend = nullptr;  // the run's backend, for the page's key events

class WebBackend final : public Backend {
  public:
    WebBackend() {
        // The first reading of the time of day sets the time zone up, which takes a
        // browser long: done here, it does not fall into the start-up's speed
        // measurement.
        local_time_of_day();
        last_end_ = emscripten_get_now();
        blink_epoch_ = last_end_;
        g_backend = this;
        web::set_network_wake([] {
            if (g_backend != nullptr) g_backend->wake();
        });
        web::set_network_show([] {
            if (g_backend != nullptr) g_backend->show();
        });
    }
    ~WebBackend() override {
        web::set_network_wake(nullptr);
        web::set_network_show(nullptr);
        g_backend = nullptr;
    }

    void attach(const Screen& screen) override { screen_ = &screen; }

    Event next_event() override {
        for (;;) {
            Event e;
            if (events_.take(&e)) {
                last_end_ = emscripten_get_now();
                if (e.kind == Event::Kind::key) web_pace(-1, last_end_);
                return e;
            }
            refresh(true);
            web_wait_key(idle_ms());
        }
    }

    // A press too: the pointer's meaning gives the key that is looked for.
    bool key_waiting() override { return events_.keys() != 0 || events_.presses() != 0; }

    void wait(int ms) override {
        const double target = last_end_ + ms;
        for (;;) {
            double now = emscripten_get_now();
            if (now >= target - kOnTime) {
                // Behind time: the picture waits, unless it has waited a few frames.
                if (now - last_present_ >= 4 * kFrame) refresh(false);
                break;
            }
            refresh(false);
            now = emscripten_get_now();
            if (now >= target - kOnTime) break;
            web_sleep(target - now);
        }
        const double now = emscripten_get_now();
        last_end_ = now - target <= kOnTime ? target : now;
        web_pace(ms, now);
    }

    // The computer thinks or types its keys: the page gets its turn (a think looks at
    // once, through the event loop).
    void wait_busy(int ms) override {
        if (ms > 0) {
            wait(ms);
        } else {
            refresh(false);
            web_sleep(0);
            last_end_ = emscripten_get_now();
        }
    }

    bool poll_event(Event* out) override { return events_.take(out); }

    // Nothing is thrown here: the page ends a run by never waking it again.
    bool ends_at_once() const override { return false; }

    TimeOfDay time_of_day() override { return local_time_of_day(); }

    void sound(int hz) override { web_sound(hz); }
    // A note for the player: a line on the page under the screen, for a few seconds. The
    // screen is shown as it stands first, so that the line speaks of what is seen: a
    // match over a link may end right after its note (the opponent or the table gone, a
    // forfeit) without a wait that would show the last picture.
    void notice(const std::string& text) override {
        refresh(true);
        web_notice(text.c_str());
    }

    // The page says that any key is awaited, so that a tap can give it.
    void hold_message() override {
        any_key_ = false;
        web_hold(1);
        while (!any_key_) {
            refresh(true);
            web_wait_key(idle_ms());
        }
        web_hold(0);
    }

    // A key press on the page; whether the page must keep the browser's own action
    // for it.
    bool key_down(const web::WebKey& k) {
        any_key_ = true;
        if (k.code != 0) events_.push_key({k.code, k.shift});
        return k.game_key;
    }

    // The pointer over the canvas: its point in the canvas element's own size (the
    // page's scaling undone here) at the picture's pixel under it.
    void pointer(PointerAction action, double x, double y, double w, double h, int button) {
        if (screen_ == nullptr) return;
        const PictureSize size = picture_size(*screen_);
        const PicturePoint p =
            picture_point(static_cast<int>(w), static_cast<int>(h), size.w, size.h, x, y);
        Event e;
        e.kind = Event::Kind::pointer;
        e.pointer = {action, p.x, p.y, p.inside, button};
        events_.push(std::move(e));
    }

    // A source other than the keyboard has something (the link to a table): a wake-up
    // event, and a key wait in progress ends so that next_event gives it.
    void wake() override {
        Event e;
        e.kind = Event::Kind::wake;
        events_.push(std::move(e));
        web_wake();
    }

    // The screen shown as it stands, as before a key wait (the run waits for its link).
    void show() { refresh(true); }

  private:
    bool text_mode() const { return screen_ == nullptr || !screen_->graphics; }

    bool cursor_on() const {
        if (!text_mode()) return false;
        return static_cast<long long>((emscripten_get_now() - blink_epoch_) / kBlink) % 2 == 0;
    }

    // Until the cursor blinks next; in graphics nothing changes until a key comes.
    double idle_ms() const {
        if (!text_mode()) return kForever;
        const double into = emscripten_get_now() - blink_epoch_;
        return kBlink - (into - static_cast<long long>(into / kBlink) * kBlink) + 1;
    }

    // Show the screen if it changed; unless `now`, only when a frame's time has passed
    // since the last picture.
    void refresh(bool now) {
        if (screen_ == nullptr) return;
        const bool on = cursor_on();
        if (!shown_.differs(*screen_, on)) return;
        const double t = emscripten_get_now();
        if (!now && t - last_present_ < kFrame) return;
        const PictureSize size = picture_size(*screen_);
        picture_.resize(static_cast<std::size_t>(size.w) * size.h);
        paint_screen(*screen_, on, picture_.data(), static_cast<std::size_t>(size.w), rgba);
        web_present(picture_.data(), size.w, size.h);
        shown_.take(*screen_, on);
        last_present_ = t;
    }

    const Screen* screen_ = nullptr;
    ShownScreen shown_;
    std::vector<std::uint32_t> picture_;
    HeldEvents events_;  // the keys and the other events, for next_event
    bool any_key_ = false;
    double last_end_ = 0;  // where the game's timeline stands, in milliseconds
    double blink_epoch_ = 0;
    double last_present_ = -1e9;
};

}  // namespace

std::unique_ptr<Backend> make_window_backend(const BackendOptions&) {
    return std::make_unique<WebBackend>();
}

}  // namespace plat

// A key press on the page: KeyboardEvent.code and .key, and the modifiers the page
// tracks (1 left Shift, 2 right Shift, 4 Ctrl, 8 left Alt). Returns 1 when the page
// must prevent the browser's own action for the key.
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_down(const char* code, const char* key, int mods) {
    if (plat::g_backend == nullptr) return 0;
    const plat::web::EventMods m{(mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0,
                                 (mods & 8) != 0};
    return plat::g_backend->key_down(plat::web::map_key_event(code, key, m)) ? 1 : 0;
}

// The pointer on the canvas: 0 down, 1 move, 2 up; the point in CSS pixels from the
// canvas's top left corner, the canvas's size as shown, and the button (1 the first).
extern "C" EMSCRIPTEN_KEEPALIVE void web_pointer(int action, double x, double y, double w, double h,
                                                 int button) {
    if (plat::g_backend == nullptr || action < 0 || action > 2) return;
    plat::g_backend->pointer(static_cast<plat::PointerAction>(action), x, y, w, h, button);
}
