// The local keyboard and the keys the game types for a seat, as key sources.
#include "session/seat.h"

#include "session/console.h"
#include "session/run.h"
#include "session/script_source.h"

namespace session {

std::optional<plat::KeyRead> LocalKeys::next_key(Console& io) {
    for (;;) {
        // Keys left from the last pointer event go out before the script or the machine is asked,
        // so a click that meant three keys answers three calls in order.
        if (has_meant()) {
            const plat::KeyRead k = meant_[next_++];
            io.take_key(k);
            return k;
        }
        meant_.clear();
        next_ = 0;
        io.key_wait_begins();
        // The script source has already recorded its key with take_key, so recording it here too
        // would count it twice.
        if (ScriptSource* script = io.script())
            if (const std::optional<plat::KeyRead> k = script->next_key(io)) return k;
        const plat::Event e = io.next_event();
        if (e.kind == plat::Event::Kind::key) {
            io.take_key(e.key);
            return e.key;
        }
        // An event that means no keys leaves meant_ empty, and the loop waits again.
        if (e.kind == plat::Event::Kind::pointer && run_.pointer != nullptr)
            meant_ = run_.pointer->keys_for(e, run_);
    }
}

std::optional<bool> LocalKeys::key_waiting(Console& io) {
    if (has_meant()) return io.found_key(true);
    return io.key_waiting();
}

void TypedKeys::type(std::vector<plat::KeyRead> keys, int pace_ms) {
    on_ = true;
    keys_ = std::move(keys);
    next_ = 0;
    pace_ = pace_ms;
}

void TypedKeys::stop() {
    on_ = false;
    keys_.clear();
    next_ = 0;
}

std::optional<plat::KeyRead> TypedKeys::next_key(Console& io) {
    // Typing ends on the call after the last key, not with it, so key_waiting still answers false
    // while that key is acted on.
    if (!on_ || next_ >= keys_.size()) {
        stop();
        return std::nullopt;
    }
    const plat::KeyRead k = keys_[next_++];
    io.type_own_key(k, pace_);
    return k;
}

std::optional<bool> TypedKeys::key_waiting(Console& io) {
    if (!on_) return std::nullopt;
    io.busy_key_waiting();
    return false;
}

}  // namespace session
