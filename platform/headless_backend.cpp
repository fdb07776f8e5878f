// The headless backend: no window, a virtual clock, and the keys of a key script,
// handed out by the rules of platform/script_keys.h. When the script has run out, a
// blocking read ends the run (Quit), as closing the window does, and so does the
// key-waiting test ten virtual minutes after the last key.
#include <cstdio>

#include "platform/backend.h"
#include "platform/screenshot.h"
#include "platform/script_keys.h"

namespace plat {

namespace {

class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend(const KeyScript& keys, std::string program)
        : keys_(keys, [this] { screenshot(); }), program_(std::move(program)) {}

    void attach(const Screen& screen) override { screen_ = &screen; }

    Event next_event() override {
        ScriptKey k;
        if (!keys_.take(&k)) throw Quit{};
        return key_event({k.code, k.shift});
    }

    bool key_waiting() override {
        if (keys_.waiting()) return true;
        if (keys_.done() && keys_.patience_over()) throw Quit{};
        return false;
    }

    void wait(int ms) override { keys_.wait(ms); }
    bool scripted_key() const override { return true; }
    bool computer_keys(std::vector<KeyRead>* keys) override {
        return take_computer_keys(keys_, keys);
    }

    // The virtual clock as a time of day, from 00:00:00.00.
    TimeOfDay time_of_day() override {
        const std::int64_t hund = keys_.now() / 10;
        return {static_cast<int>(hund / 360000 % 24), static_cast<int>(hund / 6000 % 60),
                static_cast<int>(hund / 100 % 60), static_cast<int>(hund % 100)};
    }

    // The speaker is not played: the run's console writes every tone into the trace.
    void sound(int) override {}

    // Nobody is looking: the message stays in the text screen file.
    void hold_message() override {}

  private:
    // F12 in the script: the screen as it is now, into the pictures folder.
    void screenshot() {
        if (!screen_) return;
        const Result<std::string> r = take_screenshot(*screen_, program_);
        if (!r && !r.refusal().line.empty())
            std::fprintf(stderr, "%s: %s\n", program_.c_str(), r.refusal().line.c_str());
    }

    ScriptKeys keys_;
    std::string program_;
    const Screen* screen_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const KeyScript& keys, const std::string& program) {
    return std::make_unique<HeadlessBackend>(keys, program);
}

}  // namespace plat
