// The shoot command as the run shows it: the shot's physics reported to the screen,
// the speaker, the keyboard and the trace; then its judging, the winner's display and
// the score display step.
#pragma once

#include "core/rules.h"
#include "physics/physics.h"
#include "session/run.h"

namespace app {

// What the run does at each point the physics reports: the waits of the steps, the
// keys dropped while the balls roll, the redraws, the clicks and the trace events.
class RunObserver final : public physics::ShotObserver {
  public:
    explicit RunObserver(session::Run& g) : g_(g) {}
    void shot_start(const core::State& st) override;
    void launched(const core::State& st) override;
    void step_wait() override;
    void drop_key() override;
    void redraw(const core::State& st, int i, const physics::Drawn& was) override;
    void contact(const core::State& st, const core::ShotEvent& e) override;
    void cushion(const core::State& st, const core::ShotEvent& e) override;
    void click() override;
    void step_done(const core::State& st, int step) override;
    void rest(const core::State& st, int steps) override;
    bool may_stop() const override { return false; }  // the shot rolls until it rests

  private:
    session::Run& g_;
};

// The click of a hard contact: four short falling tones.
void click(session::Console& io);

// What the run shows of a verdict: the winner's tones and inverted field, the "judged"
// event, the blinking "WIN !" until a key, the score display step and its "panel" event. Nothing
// for a shot that was not judged.
void show_verdict(session::Run& g, const core::Verdict& v);

// The whole shoot command: the shot, its judging and what the run shows of them.
// Returns the verdict.
core::Verdict shoot(session::Run& g);

}  // namespace app
