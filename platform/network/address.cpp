// The addresses split at their colons and slash; a host stays text until the transport
// resolves it.
#include "platform/network/address.h"

#include <optional>

namespace plat::net {

namespace {

// Letters, digits, dot, hyphen and underscore only; with no colon allowed, an unbracketed IPv6
// address is refused as a host.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}
// The dot is for forms that end in an IPv4 address, such as ::ffff:1.2.3.4.
bool is_ipv6_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
           c == '.';
}

bool all_of(std::string_view s, bool (*ok)(char)) {
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}

// A port in plain decimal digits; signs and spaces are refused, leading zeros are not ("00080"
// gives 80).
std::optional<std::uint16_t> port_number(std::string_view s, bool zero_too) {
    // Five digits at most keep n at 99999 or below, so the sum cannot overflow before the range
    // check.
    if (s.empty() || s.size() > 5) return std::nullopt;
    unsigned n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + unsigned(c - '0');
    }
    if (n > 65535 || (n == 0 && !zero_too)) return std::nullopt;
    return std::uint16_t(n);
}

// "HOST" or "[IPV6]" alone, the brackets taken off; nothing when it is neither.
std::optional<std::string> host_name(std::string_view s) {
    if (s.size() > 2 && s.front() == '[' && s.back() == ']') {
        s = s.substr(1, s.size() - 2);
        if (s.size() > 45 || !all_of(s, is_ipv6_char) || s.find(':') == s.npos) return std::nullopt;
        return std::string(s);
    }
    if (s.empty() || s.size() > 253 || !all_of(s, is_name_char)) return std::nullopt;
    return std::string(s);
}

// "HOST:PORT" split at its last colon (outside any brackets).
struct HostPort {
    std::string_view host, port;
    bool has_port = false;
};
HostPort split_port(std::string_view s) {
    const auto colon = s.rfind(':');
    // A text bracketed from end to end has colons only inside the address: "[::1]" has no port,
    // while "[::1]:80" ends in a digit and splits into "[::1]" and "80".
    if (colon == s.npos || (s.front() == '[' && s.back() == ']')) return {s, {}, false};
    return {s.substr(0, colon), s.substr(colon + 1), true};
}

}  // namespace

Result<ListenAddress> parse_listen_address(std::string_view text) {
    const auto refuse = [&] {
        return usage_refusal("a table listens on [ADDRESS:]PORT, the port from 0 to 65535, not '" +
                             shown(text, 80) + "'");
    };
    const HostPort hp = split_port(text);
    ListenAddress a;
    // Without a colon the whole text must be the port, and the host stays empty. A leading colon,
    // as in ":8080", leaves an empty host, which host_name refuses.
    if (!hp.has_port) {
        const auto port = port_number(text, true);
        if (!port) return refuse();
        a.port = *port;
        return a;
    }
    const auto host = host_name(hp.host);
    const auto port = port_number(hp.port, true);
    if (!host || !port) return refuse();
    a.host = *host;
    a.port = *port;
    return a;
}

Result<JoinAddress> parse_join_address(std::string_view text) {
    const auto refuse = [&] {
        return usage_refusal("a table's address is HOST:PORT/CODE or ws://HOST:PORT/CODE, not '" +
                             shown(text, 80) + "'");
    };
    std::string_view s = text;
    bool url = false;
    if (s.starts_with("wss://"))
        return usage_refusal(
            "wss:// tables are reached through the page; a program joins ws:// or "
            "HOST:PORT/CODE, not '" +
            shown(text, 80) + "'");
    if (s.starts_with("ws://")) {
        s.remove_prefix(5);
        url = true;
    }
    const auto slash = s.find('/');
    if (slash == s.npos) return refuse();
    // The code runs from the first slash to the end, so a second slash lands in it and is refused
    // below.
    std::string_view code = s.substr(slash + 1);
    s = s.substr(0, slash);
    if (s.empty() || code.empty() || code.size() > 16) return refuse();
    JoinAddress a;
    for (char c : code) {
        // Codes are folded to lower case here: "AB12" and "ab12" give the same address.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return refuse();
        a.code += c;
    }
    const HostPort hp = split_port(s);
    if (!hp.has_port && !url) return refuse();
    const auto host = host_name(hp.host);
    const auto port = hp.has_port ? port_number(hp.port, false) : std::optional<std::uint16_t>(80);
    if (!host || !port) return refuse();
    a.host = *host;
    a.port = *port;
    return a;
}

std::string join_address_text(const JoinAddress& a) {
    // Only an IPv6 host holds a colon. It gets its brackets back, so that split_port can tell the
    // port from the address.
    const bool ipv6 = a.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + a.host + "]" : a.host) + ":" + std::to_string(a.port) + "/" + a.code;
}

}  // namespace plat::net
