// The window backend: the screen in an SDL window, the keyboard, the clock, waits
// paced on the game's own timeline, and the speaker on the sound device.
#include "platform/backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/keys.h"
#include "platform/local_time.h"
#include "platform/screenshot.h"
#include "platform/signals.h"
#include "platform/window/audio.h"
#include "platform/window/keys.h"
#include "platform/window/view.h"
// The SDL calls through the library opened on first use: after every other header.
#include "platform/window/sdl_calls.h"

namespace plat {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using window::Clock;

constexpr auto kFrame = microseconds(16667);  // at most ~60 pictures a second
constexpr auto kBlink = milliseconds(267);    // text cursor: on, then off, this long
constexpr auto kOnTime = milliseconds(1);     // a wait ending this late is on time
constexpr int kIdlePollMs = 500;
constexpr auto kNoticeTime = std::chrono::seconds(4);  // a note stays in the title this long

class SdlBackend final : public Backend {
  public:
    explicit SdlBackend(const BackendOptions& opts)
        : view_(opts),
          speaker_(opts.mute, opts.title.empty() ? "billiard" : opts.title),
          program_(opts.title.empty() ? "billiard" : opts.title) {
        last_end_ = Clock::now();
        blink_epoch_ = last_end_;
        if (const char* path = std::getenv("BILLIARD_PACE_LOG"); path != nullptr && *path) {
            pace_ = std::fopen(path, "w");
            if (pace_ != nullptr) std::setvbuf(pace_, nullptr, _IOLBF, 0);
        }
    }

    ~SdlBackend() override {
        if (pace_ != nullptr) std::fclose(pace_);
    }

    void attach(const Screen& screen) override {
        screen_ = &screen;
        view_.attach(screen);
    }

    Event next_event() override {
        for (;;) {
            pump();
            stop_if_asked();
            Event e;
            if (events_.take(&e)) {
                last_end_ = Clock::now();
                if (e.kind == Event::Kind::key) log_pace('K', 0);
                return e;
            }
            refresh(true);
            sleep_for_event(idle_timeout_ms());
        }
    }

    bool key_waiting() override {
        pump();
        stop_if_asked();
        // A press too: the pointer's meaning gives the key that is looked for.
        return events_.keys() != 0 || events_.presses() != 0;
    }

    void wait(int ms) override {
        const Clock::time_point target = last_end_ + milliseconds(ms);
        for (;;) {
            pump();
            stop_if_asked();
            Clock::time_point now = Clock::now();
            if (now >= target) {
                // Behind time: the picture waits, unless it has waited a few frames
                // already, so that an overloaded machine still shows the balls roll.
                if (now - last_present_ >= 4 * kFrame) refresh(false);
                break;
            }
            // A picture is shown only where it fits in the time left, so that showing
            // it never stretches the wait.
            if (target - now > present_cost_ + kOnTime) {
                refresh(false);
                now = Clock::now();
                if (now >= target) break;
            }
            Clock::time_point wake = target;
            if (frame_pending_) wake = std::min(wake, std::max(now, last_present_ + kFrame));
            const auto left = wake - now;
            if (left > milliseconds(2)) {
                // Sleep in the event wait, leaving the last millisecond to a precise sleep.
                const auto wait_ms =
                    std::chrono::duration_cast<milliseconds>(left - milliseconds(1)).count();
                sleep_for_event(static_cast<int>(wait_ms));
            } else {
                std::this_thread::sleep_until(wake);
                if (wake != target) frame_pending_ = false;  // looked at again above
            }
        }
        const Clock::time_point now = Clock::now();
        last_end_ = now - target <= kOnTime ? target : now;
        log_pace('W', ms);
    }

    TimeOfDay time_of_day() override { return local_time_of_day(); }

    void sound(int hz) override { speaker_.set(hz, last_end_); }

    bool poll_event(Event* out) override {
        pump();
        stop_if_asked();
        return events_.take(out);
    }

    // SDL's queue takes an event from any thread.
    void wake() override {
        SDL_Event ev{};
        ev.type = SDL_USEREVENT;
        SDL_PushEvent(&ev);
    }

    void hold_message() override {
        any_key_ = false;
        while (!quit_ && !any_key_ && caught_signal() == 0) {
            pump();
            if (quit_ || any_key_ || caught_signal() != 0) break;
            refresh(true);
            sleep_for_event(idle_timeout_ms());
        }
    }

    void notice(const std::string& text) override {
        view_.set_title(program_ + ": " + text);
        notice_until_ = Clock::now() + kNoticeTime;
        noticed_ = true;
    }

    void standing_note(const std::string& text) override {
        standing_ = text;
        if (!noticed_) show_standing();
    }

  private:
    // F12: the screen as it is now, into the pictures folder; the title names the file.
    void screenshot() {
        if (!screen_) return;
        const Result<std::string> r = take_screenshot(*screen_, program_);
        if (!r && r.refusal().line.empty()) return;  // past the most a run takes
        if (r) {
            const std::size_t slash = r->rfind('/');
            notice(slash == std::string::npos ? *r : r->substr(slash + 1));
        } else {
            std::fprintf(stderr, "%s: %s\n", program_.c_str(), r.refusal().line.c_str());
            notice(r.refusal().line);
        }
    }

    bool cursor_on() const {
        if (!view_.text_mode()) return false;
        return ((Clock::now() - blink_epoch_) / kBlink) % 2 == 0;
    }

    int idle_timeout_ms() const {
        if (!view_.text_mode()) return kIdlePollMs;
        const auto into = (Clock::now() - blink_epoch_) % kBlink;
        return static_cast<int>(std::chrono::duration_cast<milliseconds>(kBlink - into).count()) +
               1;
    }

    // Show the screen if it changed; unless `now`, only when a frame's time has passed
    // since the last picture.
    void refresh(bool now) {
        const bool on = cursor_on();
        if (!view_.changed(on)) {
            frame_pending_ = false;
            return;
        }
        const Clock::time_point t0 = Clock::now();
        if (!now && t0 - last_present_ < kFrame) {
            frame_pending_ = true;
            return;
        }
        view_.show(on);
        const Clock::time_point t1 = Clock::now();
        last_present_ = t1;
        frame_pending_ = false;
        // Keep an estimate of the cost of a picture, leaning to the dearer ones.
        const auto cost = std::chrono::duration_cast<microseconds>(t1 - t0);
        present_cost_ = cost > present_cost_ ? cost : (present_cost_ * 7 + cost) / 8;
    }

    // The close request ends the run (Quit), and so does a signal (Interrupted).
    void stop_if_asked() {
        if (quit_) throw Quit{};
        throw_if_interrupted();
    }

    void pump() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) handle(ev);
        if (noticed_ && Clock::now() >= notice_until_) {
            show_standing();
            noticed_ = false;
        }
    }

    // The title between notices: the standing note, or the program's name alone.
    void show_standing() { view_.set_title(standing_.empty() ? "" : program_ + ": " + standing_); }

    void sleep_for_event(int ms) {
        SDL_Event ev;
        if (SDL_WaitEventTimeout(&ev, ms > 0 ? ms : 1)) handle(ev);
    }

    void push_key(std::uint16_t code, std::uint8_t shift) {
        if (code == 0) return;
        events_.push_key({code, shift});
    }

    // The pointer over the window, at the picture's pixel under it.
    void pointer(PointerAction action, int x, int y, int button) {
        last_x_ = x;
        last_y_ = y;
        if (action == PointerAction::down) any_key_ = true;  // a held message ends
        const PicturePoint p = view_.picture_at(x, y);
        Event e;
        e.kind = Event::Kind::pointer;
        e.pointer = {action, p.x, p.y, p.inside, button};
        events_.push(std::move(e));
    }

    static int button_of(std::uint8_t b) {
        if (b == SDL_BUTTON_LEFT) return 1;
        if (b == SDL_BUTTON_MIDDLE) return 2;
        if (b == SDL_BUTTON_RIGHT) return 3;
        if (b == SDL_BUTTON_X1) return 6;
        if (b == SDL_BUTTON_X2) return 7;
        return 0;
    }

    // The close request ends the run at the next call, whatever is held.
    void closed() { quit_ = true; }

    void handle(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT:
                closed();
                break;
            case SDL_USEREVENT: {
                Event e;
                e.kind = Event::Kind::wake;
                events_.push(std::move(e));
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.windowID != view_.window_id()) break;
                pointer(ev.type == SDL_MOUSEBUTTONDOWN ? PointerAction::down : PointerAction::up,
                        ev.button.x, ev.button.y, button_of(ev.button.button));
                break;
            case SDL_MOUSEWHEEL: {
                // A notch is a press alone, where the pointer was last.
                if (ev.wheel.windowID != view_.window_id() || ev.wheel.y == 0) break;
                const bool flipped = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED;
                pointer(PointerAction::down, last_x_, last_y_, (ev.wheel.y > 0) != flipped ? 4 : 5);
                break;
            }
            case SDL_MOUSEMOTION:
                if (ev.motion.windowID != view_.window_id()) break;
                pointer(PointerAction::move, ev.motion.x, ev.motion.y,
                        (ev.motion.state & SDL_BUTTON_LMASK) != 0 ? 1 : 0);
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.windowID != view_.window_id()) break;
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                    closed();
                } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    view_.resized(ev.window.data1, ev.window.data2);
                } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                           ev.window.event == SDL_WINDOWEVENT_SHOWN) {
                    view_.invalidate();
                }
                break;
            case SDL_KEYDOWN: {
                const SDL_Keysym& k = ev.key.keysym;
                if (window::is_modifier(k.scancode)) break;
                if (k.scancode == SDL_SCANCODE_F12) {  // the backend's own key
                    if (!ev.key.repeat) screenshot();
                    text_expected_ = false;
                    break;
                }
                if (window::is_fullscreen_toggle(k.scancode, k.mod)) {
                    if (!ev.key.repeat) view_.toggle_fullscreen();
                    text_expected_ = false;
                    break;
                }
                any_key_ = true;
                const KeyDown d = window::map_keydown(k.scancode, k.sym, k.mod);
                text_expected_ = d.text;
                text_shift_ = window::shift_byte(k.mod);
                push_key(d.code, text_shift_);
                break;
            }
            case SDL_TEXTINPUT:
                // The character a printable key typed in the user's layout.
                if (!text_expected_) break;
                text_expected_ = false;
                for (const char* p = ev.text.text; *p != '\0'; ++p) {
                    push_key(ascii_key(*p), text_shift_);
                }
                {
                    Event e;
                    e.kind = Event::Kind::text;
                    e.text = ev.text.text;
                    events_.push(std::move(e));
                }
                break;
            default:
                break;
        }
    }

    void log_pace(char kind, int ms) {
        if (pace_ == nullptr) return;
        const auto us =
            std::chrono::duration_cast<microseconds>(Clock::now().time_since_epoch()).count();
        if (kind == 'K') {
            std::fprintf(pace_, "K %lld\n", static_cast<long long>(us));
        } else {
            std::fprintf(pace_, "%d %lld\n", ms, static_cast<long long>(us));
        }
    }

    window::View view_;
    window::Speaker speaker_;
    std::string program_;
    const Screen* screen_ = nullptr;
    Clock::time_point notice_until_{};
    bool noticed_ = false;
    std::string standing_;  // what the title says between notices
    HeldEvents events_;     // the keys and the other events, for next_event
    bool quit_ = false;
    bool any_key_ = false;
    int last_x_ = 0, last_y_ = 0;  // the pointer's last point in the window
    bool text_expected_ = false;   // the last key press leaves its code to the typed text
    std::uint8_t text_shift_ = 0;
    Clock::time_point last_end_;  // where the game's timeline stands
    Clock::time_point blink_epoch_;
    Clock::time_point last_present_{};
    microseconds present_cost_{0};
    bool frame_pending_ = false;
    std::FILE* pace_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> make_window_backend(const BackendOptions& opts) {
    return std::make_unique<SdlBackend>(opts);
}

}  // namespace plat
