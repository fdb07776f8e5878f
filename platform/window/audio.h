// The PC speaker through the sound device: a square wave whose tone changes are
// placed by the time the game made them, so that every tone, a 2 ms click included,
// sounds for its own length whatever audio buffer it falls in.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::window {

using Clock = std::chrono::steady_clock;

// A tone change at a sample position of the output: from that sample on, `hz`
// (0 for silence).
struct ToneChange {
    std::int64_t sample = 0;
    int hz = 0;
};

// The wave itself, rendered sample by sample from a list of changes.
class SquareWave {
  public:
    explicit SquareWave(int rate) : rate_(rate) {}
    // Render `n` samples from position `pos`. `changes` is in time order; those due
    // within this stretch are applied at their sample (a late one at once) and taken
    // off the list.
    void render(std::int16_t* out, int n, std::int64_t pos, std::vector<ToneChange>& changes);

  private:
    int rate_;
    int hz_ = 0;
    int phase_ = 0;  // place in the current cycle, a whole cycle being `rate_`
};

class Speaker {
  public:
    // Opens the sound device unless `mute`; where none can be opened the speaker stays
    // silent after one line on standard error.
    Speaker(bool mute, const std::string& program);
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // The speaker sounds `hz` (0: silent) from the moment `at` of the game's timeline.
    void set(int hz, Clock::time_point at);

  private:
    // The sound device through `driver` (nullptr: the one SDL_AUDIODRIVER names); false
    // when it cannot be opened, with SDL's error.
    bool open(const char* driver);
    static void fill(void* self, std::uint8_t* stream, int len);
    void fill(std::int16_t* out, int n);

    std::uint32_t dev_ = 0;
    int rate_ = 0;
    Clock::time_point base_;  // time 0 of the sample clock
    struct Timed {
        std::int64_t us;  // since base_
        int hz;
    };
    std::vector<Timed> queued_;        // set by the game, taken by the device (its lock held)
    std::vector<ToneChange> changes_;  // device side: placed on the sample clock
    std::int64_t pos_ = 0;             // samples rendered so far
    double offset_ = 0;                // sample position minus time in samples
    bool anchored_ = false;
    SquareWave wave_{48000};
};

}  // namespace plat::window
