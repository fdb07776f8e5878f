// The headless backend: no window, no keyboard and a virtual clock that moves only by
// the game's waits. A read with nothing to give ends the run (Quit), as closing the
// window does; the run's keys come from its key script (session/script_source.h).
#include "platform/backend.h"

namespace plat {

namespace {

class HeadlessBackend final : public Backend {
  public:
    void attach(const Screen&) override {}
    Event next_event() override { throw Quit{}; }
    bool poll_event(Event*) override { return false; }
    bool key_waiting() override { return false; }
    void wait(int ms) override {
        if (ms > 0) now_ += ms;
    }

    // The virtual clock as a time of day, from 00:00:00.00.
    TimeOfDay time_of_day() override {
        const std::int64_t hund = now_ / 10;
        return {static_cast<int>(hund / 360000 % 24), static_cast<int>(hund / 6000 % 60),
                static_cast<int>(hund / 100 % 60), static_cast<int>(hund % 100)};
    }

    // The speaker is not played: the run's console writes every tone into the trace.
    void sound(int) override {}

    // Nobody is looking: the message stays in the text screen file.
    void hold_message() override {}

  private:
    std::int64_t now_ = 0;  // the clock, milliseconds since the start
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace plat
