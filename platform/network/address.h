// The addresses of network play as a person types them: where a table listens,
// [ADDR:]PORT, and where a table is joined or watched, HOST:PORT/CODE or a ws:// URL
// (ws://HOST:PORT/CODE; without a port, 80). A numeric IPv6 address stands in brackets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/refusal.h"

namespace plat::net {

struct ListenAddress {
    std::string host;        // a numeric address or a name; empty for every interface
    std::uint16_t port = 0;  // 0: a free port the system picks
};

struct JoinAddress {
    std::string host;  // a numeric address (IPv6 without its brackets) or a name
    std::uint16_t port = 0;
    std::string code;  // the table's join code, in lower case
};

// "[ADDR:]PORT": a port from 0 to 65535, after an address if one is given.
Result<ListenAddress> parse_listen_address(std::string_view text);

// "HOST:PORT/CODE", "ws://HOST:PORT/CODE" or "ws://HOST/CODE"; the code is letters and
// digits (case does not matter), 1 to 16 of them.
Result<JoinAddress> parse_join_address(std::string_view text);

// The address in the form parse_join_address takes: what a host prints for its friend.
std::string join_address_text(const JoinAddress& a);

}  // namespace plat::net
