// The seat at turn's keys.
#include "session/input.h"

namespace session {

int seat_at_turn(const Run& g) {
    return g.cue() == 1 ? 1 : 0;
}

namespace {

KeySource& own_source(Run& g, Seat& seat) {
    return seat.keys ? *seat.keys : g.local;
}

}  // namespace

std::uint16_t read_key(Run& g) {
    return read_key_of(g, seat_at_turn(g));
}

std::uint16_t read_key_of(Run& g, int at) {
    Seat& seat = g.seats[static_cast<std::size_t>(at)];
    if (seat.typed.typing())  // asked only while they are typed, as the key test asks them
        if (const auto k = seat.typed.next_key(g.io)) return k->code;
    // The run's own sources always give a key, or end the run.
    return own_source(g, seat).next_key(g.io).value().code;
}

bool key_waiting(Run& g) {
    Seat& seat = g.seats[static_cast<std::size_t>(seat_at_turn(g))];
    if (seat.typed.typing())
        if (const auto w = seat.typed.key_waiting(g.io)) return *w;
    // Asked at every step of a rolling shot: the local keyboard without a virtual call.
    if (!seat.keys) return g.local.has_meant() ? *g.local.key_waiting(g.io) : g.io.key_waiting();
    return seat.keys->key_waiting(g.io).value_or(false);
}

void end_typing(Run& g) {
    for (Seat& seat : g.seats) seat.typed.stop();
}

}  // namespace session
