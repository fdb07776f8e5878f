// --play in the window: the keys of a key script typed into the game at a pace one can
// follow, on the rules of the headless runner (platform/script_keys.h), while the
// window shows it all at the real pace. Space pauses and resumes, Esc ends the program;
// the person's other keys are dropped. When the script runs out, or a hash that
// differs stops it, the window's own keys take over.
#include "platform/playback.h"

#include "platform/keys.h"
#include "platform/screenshot.h"
#include "platform/script_keys.h"

namespace plat {

namespace {

constexpr int kKeyGap = 100;  // ms between two keys of the script
constexpr int kPausePoll = 50;

class PlaybackBackend final : public Backend {
  public:
    PlaybackBackend(std::unique_ptr<Backend> inner, const KeyScript& keys, std::string program)
        : inner_(std::move(inner)),
          keys_(keys, [this] { screenshot(); }),
          program_(std::move(program)) {}

    void attach(const Screen& screen) override {
        screen_ = &screen;
        inner_->attach(screen);
    }

    Event next_event() override {
        scripted_ = false;
        if (!playing()) return inner_->next_event();
        for (int waited = 0; waited < kKeyGap; waited += kPausePoll) {
            inner_->wait(kPausePoll);
            person();
        }
        ScriptKey k;
        if (!keys_.take(&k)) {
            handed_over();
            return inner_->next_event();
        }
        if (keys_.done()) handed_over();
        scripted_ = true;
        return key_event({k.code, k.shift});
    }

    bool key_waiting() override {
        if (!playing()) return inner_->key_waiting();
        person();
        if (keys_.waiting()) return true;
        if (keys_.done()) {
            handed_over();
            return inner_->key_waiting();
        }
        return false;
    }

    void wait(int ms) override {
        inner_->wait(ms);
        if (!playing()) return;
        keys_.wait(ms);
        person();
    }

    TimeOfDay time_of_day() override { return inner_->time_of_day(); }
    void sound(int hz) override { inner_->sound(hz); }
    void hold_message() override { inner_->hold_message(); }
    void notice(const std::string& text) override { inner_->notice(text); }

    bool scripted_key() const override { return scripted_; }
    bool computer_keys(std::vector<KeyRead>* keys) override {
        return playing() && take_computer_keys(keys_, keys);
    }

    bool stop_playback() override {
        if (!playing()) return false;
        keys_.stop();
        over_ = true;
        return true;
    }

  private:
    bool playing() const { return !over_; }

    void handed_over() {
        if (over_) return;
        over_ = true;
        inner_->notice("end of the playback: the keys are yours");
    }

    // The person's keys while the script plays: Space pauses until the next Space, Esc
    // ends the program, anything else is dropped.
    void person() {
        bool paused = false;
        do {
            while (inner_->key_waiting()) {
                const Event e = inner_->next_event();
                if (e.kind != Event::Kind::key) continue;
                if (e.key.code == key::Esc) throw Quit{};
                if (e.key.code == key::Space) paused = !paused;
            }
            if (paused) inner_->wait(kPausePoll);
        } while (paused);
    }

    void screenshot() {
        if (!screen_) return;
        const Result<std::string> r = take_screenshot(*screen_, program_);
        if (!r && r.refusal().line.empty()) return;  // past the most a run takes
        inner_->notice(r ? *r : r.refusal().line);
    }

    std::unique_ptr<Backend> inner_;
    ScriptKeys keys_;
    std::string program_;
    const Screen* screen_ = nullptr;
    bool over_ = false;
    bool scripted_ = false;  // the last key read came from the script
};

}  // namespace

std::unique_ptr<Backend> make_playback_backend(std::unique_ptr<Backend> inner,
                                               const KeyScript& keys, std::string program) {
    return std::make_unique<PlaybackBackend>(std::move(inner), keys, std::move(program));
}

}  // namespace plat
