// The keys of a key script handed out on the game's own clock, by these rules. Let T be
// the moment the previous key was taken (by a blocking read or by the rolling balls; 0
// before the first):
//  1. a plain key is taken by the next blocking read; the key-waiting test never sees
//     it, so the rolling balls never eat a key written after a shot;
//  2. a '!' key is seen by the key-waiting test from T + MS on; a blocking read that
//     meets it earlier moves the clock on to T + MS and takes it;
//  3. from T + 600000 (ten minutes of the clock) on, the next key counts as pressed,
//     whatever its marks;
//  4. the keys a computer turn or a hint typed (~) are taken together by that turn, up
//     to the first Tab (the shot, which ends a turn), and leave T and the clock as they
//     are: in the run recorded they never came from the script.
// The clock moves only by the game's waits. F12, the screenshot key, never reaches the
// game: it is handed to its own callback when its time comes, and T stays.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/backend.h"
#include "session/keyscript.h"

namespace session {

class ScriptKeys {
  public:
    ScriptKeys(const KeyScript& keys, std::function<void()> screenshot)
        : keys_(keys.reader()), screenshot_(std::move(screenshot)) {}

    // No key left (a screenshot key waiting for its time still counts as one).
    bool done() const { return keys_.done(); }
    // Ten minutes of the clock have passed since T.
    bool patience_over() const { return now_ >= taken_ + kPatience; }
    // The key-waiting test: whether the next key counts as pressed now.
    bool waiting();
    // Whether the next key is there and not yet due (the key-waiting test's answer at
    // most steps of a rolling shot, found without a call).
    bool next_not_due() const {
        if (done() || patience_over()) return false;
        const ScriptKey& k = keys_.peek();
        return !k.busy || now_ - taken_ < k.after_ms;
    }
    // The next key is a '!' key: the key-waiting test sees it in its time.
    bool next_busy() const { return !done() && keys_.peek().busy; }
    // A blocking read; the next key, or nothing when the script has run out.
    bool take(ScriptKey* out);
    void wait(int ms) {
        if (ms > 0) now_ += ms;
    }
    std::int64_t now() const { return now_; }
    // The computer's keys (~) next in the script, up to the first Tab, taken; false when
    // the next key is not one.
    bool take_computer(std::vector<ScriptKey>* out);
    // No more keys: the rest is dropped.
    void stop() { keys_ = {}; }

    static constexpr std::int64_t kPatience = 600000;

  private:
    KeyScript::Reader keys_;
    std::function<void()> screenshot_;
    std::int64_t now_ = 0;    // the clock, milliseconds since the start
    std::int64_t taken_ = 0;  // T: when the previous key was taken
};

// The computer's keys next in `script` as the keys a backend reads.
bool take_computer_keys(ScriptKeys& script, std::vector<plat::KeyRead>* keys);

}  // namespace session
