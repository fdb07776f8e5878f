// A backend that types the keys it is given and records what the game asked of it:
// the screen at every key read, and each wait, tone and key read in order.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace rig {

class Recording final : public plat::Backend {
  public:
    std::deque<plat::KeyRead> keys;               // typed in turn; none left ends the run
    std::vector<std::vector<std::uint8_t>> seen;  // the screen at every key read
    std::vector<std::string> log;                 // "key", "wait MS", "sound HZ"
    int quiet_polls = 0;  // key-waiting tests that see no key before the first shows
    // A pixel looked at whenever a tone starts, and what it was then.
    int probe_x = 0, probe_y = 0;
    std::vector<int> probe_at_tone;

    void attach(const plat::Screen& s) override { screen_ = &s; }
    plat::Event next_event() override {
        seen.push_back(screen_->fb.pixels());
        if (keys.empty()) throw plat::Quit{};
        const plat::KeyRead k = keys.front();
        keys.pop_front();
        log.push_back("key");
        return plat::key_event(k);
    }
    // The keys are for the game's reads: nothing is held in the meantime.
    bool poll_event(plat::Event*) override { return false; }
    bool key_waiting() override {
        if (quiet_polls > 0) {
            --quiet_polls;
            return false;
        }
        return !keys.empty();
    }
    void wait(int ms) override { log.push_back("wait " + std::to_string(ms)); }
    plat::TimeOfDay time_of_day() override { return {}; }
    void sound(int hz) override {
        log.push_back("sound " + std::to_string(hz));
        if (hz != 0) probe_at_tone.push_back(screen_->fb.at(probe_x, probe_y));
    }
    void hold_message() override {}

  private:
    const plat::Screen* screen_ = nullptr;
};

// A recording backend for a console to own; `out` keeps a pointer to it.
inline std::unique_ptr<plat::Backend> recording(Recording** out) {
    auto b = std::make_unique<Recording>();
    *out = b.get();
    return b;
}

}  // namespace rig
