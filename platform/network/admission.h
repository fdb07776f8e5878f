// Who a table lets in: the table's answer to a hello, a seat, a watcher's place or a
// refusal naming why. The table's own checks, in this order: the protocol version, the
// program, its version, the join code; then a seat token, which takes back the seat it
// was given for (if no live connection holds it), or a free seat, or a watcher's place.
#pragma once

#include <array>
#include <string>
#include <variant>

#include "platform/network/messages.h"

namespace plat::net {

struct Table {
    std::string program, version;  // this program's
    std::string code;              // the join code
    // Each seat's token (seat 1 first): empty while no one has been given the seat. The
    // host's own seat counts as held.
    std::array<std::string, 2> tokens;
    std::array<bool, 2> held{};  // a live connection (or the host itself) holds the seat
};

// The welcome (its record_parts left at 0 for the caller) or the refusal. A new seat is
// given `fresh_token` (from new_seat_token()), which the caller keeps in the table.
std::variant<Welcome, Refuse> admit(const Table& table, const Hello& hello,
                                    const std::string& fresh_token);

// The refusal of a first message that is not a hello this table reads.
Refuse refuse_unread(const Table& table);

}  // namespace plat::net
