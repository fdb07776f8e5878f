/*
 * Plays a key script against a simulated clock. The waiting test only peeks at a game key, leaving
 * it queued for the blocking read, which jumps the clock forward to a busy key's due time. Both
 * consume screenshot keys on the way, and computer keys leave in whole turns.
 */
#include "session/script_keys.h"

#include <algorithm>

#include "platform/keys.h"

namespace session {

bool ScriptKeys::waiting() {
    while (!done()) {
        const ScriptKey& k = keys_.peek();
        // Measured from T: a script may give any delay up to the largest 64-bit number.
        const bool due = patience_over() || (k.busy && now_ - taken_ >= k.after_ms);
        if (!due || k.code != plat::key::F12) return due;
        keys_.pop();
        if (screenshot_) screenshot_();
    }
    return false;
}

bool ScriptKeys::take(ScriptKey* out) {
    while (!done()) {
        const ScriptKey k = keys_.peek();
        keys_.pop();
        if (k.busy) {
            // Capping the delay keeps the sum from overflowing: with taken_ at 1000 and a delay of
            // 900000, due is 601000.
            const std::int64_t due = taken_ + std::min(k.after_ms, kPatience);
            if (now_ < due) now_ = due;
        }
        if (k.code == plat::key::F12) {
            if (screenshot_) screenshot_();
            continue;
        }
        taken_ = now_;
        *out = k;
        return true;
    }
    return false;
}

bool ScriptKeys::take_computer(std::vector<ScriptKey>* out) {
    if (done() || !keys_.peek().computer) return false;
    while (!done() && keys_.peek().computer) {
        const ScriptKey k = keys_.peek();
        keys_.pop();
        out->push_back(k);
        // The Tab is already in out; computer keys after it stay queued for the next call.
        if (k.code == plat::key::Tab) break;  // the shot: the turn's last key
    }
    return true;
}

bool take_computer_keys(ScriptKeys& script, std::vector<plat::KeyRead>* keys) {
    std::vector<ScriptKey> typed;
    // On false, keys is left unchanged.
    if (!script.take_computer(&typed)) return false;
    for (const ScriptKey& k : typed) keys->push_back({k.code, k.shift});
    return true;
}

}  // namespace session
