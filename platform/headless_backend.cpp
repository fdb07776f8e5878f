// The headless backend: no window, a virtual clock, and the keys of a key script,
// handed out by the timing rules below.
//
// Let T be the moment the previous key was taken (by a blocking read or by the rolling
// balls; 0 before the first):
//  1. a plain key is taken by the next blocking read; the key-waiting test never sees
//     it, so the rolling balls never eat a key written after a shot;
//  2. a '!' key is seen by the key-waiting test from T + MS on; a blocking read that
//     meets it earlier moves the clock on to T + MS and takes it;
//  3. from T + 600000 (ten virtual minutes) on, the next key counts as pressed, whatever
//     its marks; with no key left, the run ends there;
//  4. a blocking read with no key left ends the run (Quit), as closing the window does.
#include <algorithm>

#include "platform/backend.h"

namespace plat {

namespace {

constexpr std::int64_t kPatience = 600000;  // ten virtual minutes

class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(std::vector<ScriptKey> keys) : keys_(std::move(keys)) {}

    void attach(const Screen&) override {}

    KeyRead read_key() override {
        if (next_ >= keys_.size()) throw Quit{};
        const ScriptKey& k = keys_[next_];
        if (k.busy) {
            const std::int64_t due = taken_ + std::min(k.after_ms, kPatience);
            if (now_ < due) now_ = due;
        }
        return take();
    }

    bool key_waiting() override {
        if (now_ >= taken_ + kPatience) {
            if (next_ >= keys_.size()) throw Quit{};
            return true;
        }
        if (next_ >= keys_.size()) return false;
        const ScriptKey& k = keys_[next_];
        // Measured from T: a script may give any delay up to the largest 64-bit number.
        return k.busy && now_ - taken_ >= k.after_ms;
    }

    void wait(int ms) override {
        if (ms > 0) now_ += ms;
    }

    // The virtual clock as a time of day, from 00:00:00.00.
    TimeOfDay time_of_day() override {
        const std::int64_t hund = now_ / 10;
        return {static_cast<int>(hund / 360000 % 24), static_cast<int>(hund / 6000 % 60),
                static_cast<int>(hund / 100 % 60), static_cast<int>(hund % 100)};
    }

    // The speaker is not played: the Platform writes every tone into the trace.
    void sound(int hz) override { hz_ = hz; }

    // Nobody is looking: the message stays in the text screen file.
    void hold_message() override {}

  private:
    KeyRead take() {
        const ScriptKey& k = keys_[next_++];
        taken_ = now_;
        return {k.code, k.shift};
    }

    std::vector<ScriptKey> keys_;
    std::size_t next_ = 0;
    std::int64_t now_ = 0;    // virtual milliseconds since the start
    std::int64_t taken_ = 0;  // T: when the previous key was taken
    int hz_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(std::vector<ScriptKey> keys) {
    return std::make_unique<HeadlessBackend>(std::move(keys));
}

}  // namespace plat
