// What a shot gives the rules to judge: its ball contacts and cushions, in the order
// they came.
#pragma once

#include <cstdint>

namespace core {

struct ShotEvent {
    enum class Kind : std::uint8_t { contact, cushion };
    Kind kind = Kind::contact;
    int step = 0;           // the step of the shot it came in, from 1
    int ball = 0;           // the ball being moved
    int other = -1;         // contact: the ball it met
    bool approach = false;  // contact: the two were closing, so they exchange speed
    bool corner = false;    // cushion: a corner, two cushions at once
    bool operator==(const ShotEvent&) const = default;
};

inline ShotEvent contact_event(int step, int ball, int other, bool approach) {
    return {ShotEvent::Kind::contact, step, ball, other, approach, false};
}
inline ShotEvent cushion_event(int step, int ball, bool corner) {
    return {ShotEvent::Kind::cushion, step, ball, -1, false, corner};
}

}  // namespace core
