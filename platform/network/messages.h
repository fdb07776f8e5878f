// The messages of network play, and their one text form: a JSON object on one line, at
// most kMaxMessage bytes, with the protocol version "v" and the message's type "t".
// A match sends no state: the keys of the player at turn, with their game-clock times,
// and every side's state hash after each shot; the rest is who sits where.
//
// The hello and the refusal keep their form in every protocol version, so that a table
// and a program of different versions still tell each other why they do not match; any
// other message is read only in this program's own version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/refusal.h"

namespace plat::net {

inline constexpr int kProtocol = 1;
// One message at most, as text; the transport refuses a larger one before it is read.
inline constexpr std::size_t kMaxMessage = 64 * 1024;
// One part of a record sent to a player or watcher who joins (the record in order, in as
// many parts as it needs).
inline constexpr std::size_t kMaxRecordPart = 32 * 1024;
// The longest program name and version a hello carries.
inline constexpr std::size_t kMaxProgramName = 16;
inline constexpr std::size_t kMaxVersion = 32;
// A key's wait since the previous key (ms), and a count (parts, keys, shots, watchers).
inline constexpr std::int64_t kMaxWaitMs = 0x7fffffff;
inline constexpr std::int64_t kMaxCount = 0x7fffffff;

// What a connection asks for: a seat (a player, or one coming back with its seat's
// token) or to watch.
enum class Role { play, watch };

// The first message on a connection, from the one who joins.
struct Hello {
    int protocol = kProtocol;
    std::string program, version;  // e.g. "qorin3", "1.0.0"
    Role role = Role::play;
    std::string code;   // the table's join code
    std::string token;  // a seat's token when coming back to it; empty otherwise
    bool operator==(const Hello&) const = default;
};

// Why a table does not take a connection.
enum class RefuseReason {
    protocol,   // another protocol version
    program,    // another program (a dorva table for a qorin3)
    version,    // another version of the program
    code,       // the join code is not the table's
    full,       // both seats are taken
    token,      // the seat's token is not one of the table's
    seat_busy,  // the token's seat is still held by a live connection
    message,    // the first message was not a hello this version reads
};

// The table's answer to a hello it does not take: the reason, the table's own versions,
// and the versions it read in the hello, so that either side can say both.
struct Refuse {
    RefuseReason reason = RefuseReason::message;
    int protocol = kProtocol;
    std::string program, version;
    int peer_protocol = 0;
    std::string peer_program, peer_version;
    bool operator==(const Refuse&) const = default;
};

// The table's answer to a hello it takes: the seat (1 or 2; 0 for a watcher), the seat's
// token for coming back (empty for a watcher), and the number of record parts that
// follow (the record so far).
struct Welcome {
    int seat = 0;
    std::string token;
    std::int32_t record_parts = 0;
    bool operator==(const Welcome&) const = default;
};

// Part `part` (from 0) of the record so far: whole lines of the record's text.
struct RecordPart {
    std::int32_t part = 0;
    std::string text;
    bool operator==(const RecordPart&) const = default;
};

// A key of the seat at turn, the `n`th key of the match (from 0). A key read while the
// game is busy (the balls rolling, the win display) carries the milliseconds the game
// waited since the previous key: the record's `!KEY@MS`. A key the game typed for the
// seat (the computer's turn, the hint's shot) is `own`: the record's `~KEY`.
struct Key {
    int seat = 1;
    std::int32_t n = 0;
    std::uint16_t code = 0;
    bool shift = false;
    bool busy = false;
    std::int32_t after_ms = 0;  // with busy only
    bool own = false;
    bool operator==(const Key&) const = default;
};

// A side's state hash at rest after shot `shot` (the record's `#hash N H`).
struct ShotHash {
    int seat = 0;  // the side that sends it: 1 or 2, 0 a watcher
    std::int32_t shot = 0;
    std::uint64_t hash = 0;
    bool operator==(const ShotHash&) const = default;
};

// How many watch the match (the table tells everyone when the number changes).
struct Presence {
    std::int32_t watchers = 0;
    bool operator==(const Presence&) const = default;
};

// Why a match pauses at a seat's turn.
enum class PauseReason { link, left };

// The match waits for a seat whose player is gone; after `wait_ms` the drop rule may be
// used (the other player ends the match as won, or hands the seat to the computer).
struct Pause {
    int seat = 1;
    PauseReason reason = PauseReason::link;
    std::int32_t wait_ms = 0;
    bool operator==(const Pause&) const = default;
};

// The seat's player is back and the match goes on.
struct Resume {
    int seat = 1;
    bool operator==(const Resume&) const = default;
};

// The computer's levels a takeover may ask for: 1 (a beginner) to 11 (the perfect
// player), as --level takes them.
constexpr int kTopLevel = 11;

// The computer plays the seat from now on, at `level`.
struct Takeover {
    int seat = 1;
    int level = 1;
    bool operator==(const Takeover&) const = default;
};

// The match is ended as won by the other seat (the drop rule).
struct Forfeit {
    int seat = 1;
    bool operator==(const Forfeit&) const = default;
};

// A player leaves the match (Esc on a joiner).
struct Leave {
    int seat = 1;
    bool operator==(const Leave&) const = default;
};

// A seat asks for a new match (R); it starts when both have asked within the time.
struct NewMatch {
    int seat = 1;
    bool operator==(const NewMatch&) const = default;
};

using Message = std::variant<Hello, Refuse, Welcome, RecordPart, Key, ShotHash, Presence, Pause,
                             Resume, Takeover, Forfeit, Leave, NewMatch>;

// The message's type as it stands in "t".
std::string_view type_name(const Message& m);

// The message as one line of JSON (without a newline), at most kMaxMessage bytes for any
// message that decode() takes.
std::string encode(const Message& m);

// Why a text is not a message: one line, naming the field at fault.
struct DecodeError {
    std::string why;
};

// The message a text holds, or why it holds none: not JSON, not an object, over the size,
// nested, another version, an unknown type, a missing field, a field of the wrong kind
// or out of its range. Fields it does not know are passed over. Never throws.
Result<Message, DecodeError> decode(std::string_view text);

// A record's text in the parts that follow a welcome, in order: each at most
// kMaxRecordPart bytes, cut after a line's end where one is within reach (a longer line
// is cut where the part is full). Their texts put together are the record.
std::vector<RecordPart> record_parts(std::string_view record);

// The refusal as the joining side says it, e.g.
//   "refused by the table: it runs qorin3 1.0.1 (protocol 1), this is qorin3 1.0.0 (protocol 1)"
std::string refuse_line(const Refuse& r);

}  // namespace plat::net
