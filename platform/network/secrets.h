// The secrets of a table: its join code, which a host gives to the friend who joins, and
// each seat's token, with which a player whose link broke takes the seat again. Both are
// drawn from the operating system's random source (getrandom), letters and digits that
// are not mistaken for each other when read aloud or typed from a screen.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat::net {

// The 32 characters of codes and tokens: a to z and 2 to 9, without l and o.
inline constexpr std::string_view kSecretAlphabet = "abcdefghijkmnpqrstuvwxyz23456789";
// A join code: 6 characters, 30 bits. A connection that gives a wrong code is refused
// and closed, so guessing costs a connection each time.
inline constexpr std::size_t kJoinCodeLength = 6;
// A seat token: 26 characters, 130 bits.
inline constexpr std::size_t kSeatTokenLength = 26;

// `length` characters of the alphabet from the system's random source; nothing when the
// source cannot be read.
std::optional<std::string> random_secret(std::size_t length);

inline std::optional<std::string> new_join_code() {
    return random_secret(kJoinCodeLength);
}
inline std::optional<std::string> new_seat_token() {
    return random_secret(kSeatTokenLength);
}

// Whether a secret given over the network is the one kept, in a time that does not
// depend on where they first differ.
bool same_secret(std::string_view given, std::string_view kept);

}  // namespace plat::net
