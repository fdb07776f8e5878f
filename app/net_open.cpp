// The native side of network play: a Boost.Beast table or connection (platform/network/
// transport.h) under the match.
#include "app/net_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/network/address.h"
#include "platform/network/secrets.h"
#include "platform/network/site_folder.h"
#include "platform/network/transport.h"

namespace app {

namespace net = plat::net;
using Role = session::NetworkOptions::Role;

namespace {

constexpr int kJoinWaitMs = 10000;  // a table's welcome and record, at most

// The name a friend reaches this machine by when the table listens on every interface.
std::string this_host() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

// The seat's token kept in `path` by an earlier join: none when there is no such file
// yet; a file that holds anything but a token is refused.
plat::Result<std::string> kept_token(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::string();
        return plat::usage_refusal("cannot read the token file '" + plat::shown(path) +
                                   "': " + std::strerror(errno));
    }
    char buf[64];
    const ssize_t got = ::read(fd, buf, sizeof buf);
    ::close(fd);
    std::string token(buf, got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    if (token.empty()) return token;
    const bool sound = token.size() == net::kSeatTokenLength &&
                       token.find_first_not_of(net::kSecretAlphabet) == std::string::npos;
    if (!sound)
        return plat::usage_refusal("the token file '" + plat::shown(path) +
                                   "' holds no seat token");
    return token;
}

}  // namespace

plat::Result<NetStart> start_network(const session::Options& opts, const core::Program& prog,
                                     const char* version, const session::RecordHeader& header) {
    const session::NetworkOptions& n = opts.network;
    NetStart start;
    NetMatch::Setup setup;
    setup.program = prog.name;
    setup.version = version;
    setup.virtual_time = opts.backend.name == "headless";
    setup.line_prefix = std::string(prog.name) + ": ";
    setup.drop_wait_ms = n.drop_wait_s * 1000;
    setup.drop_to_computer = n.drop_to_computer;
    setup.drop_level = opts.level;
    if (n.role == Role::host || n.role == Role::serve) {
        const auto where = net::parse_listen_address(n.address);
        if (!where)
            return plat::usage_refusal(std::string(n.role == Role::host ? "--host" : "--serve") +
                                       ": " + where.refusal().line);
        const auto code = net::new_join_code();
        if (!code)
            return plat::failure(
                "cannot draw a join code: the system's random source is not there");
        // The page's files, where the site is installed beside the program: a friend
        // opens http://HOST:PORT/ and plays in the browser.
        auto link = net::listen(*where, net::Limits{}, net::installed_site());
        if (!link) return link.refusal();
        net::JoinAddress at;
        at.host = where->host.empty() ? this_host() : where->host;
        at.port = (*link)->port();
        at.code = *code;
        start.join_address = net::join_address_text(at);
        setup.side = NetMatch::Side::table;
        setup.code = *code;
        setup.header = session::record_header_line(header);
        setup.join_address = start.join_address;
        if (n.role == Role::host) {
            setup.own[static_cast<std::size_t>(n.seat - 1)] = true;
            // The computer plays the host's other seat here.
            if (opts.computer == "1" || opts.computer == "2")
                setup.own[static_cast<std::size_t>(opts.computer[0] - '1')] = true;
        }
        start.match = std::make_unique<NetMatch>(std::move(*link), std::move(setup));
        return start;
    }
    const auto to = net::parse_join_address(n.address);
    if (!to)
        return plat::usage_refusal(std::string(n.role == Role::join ? "--join" : "--watch") + ": " +
                                   to.refusal().line);
    setup.side = n.role == Role::join ? NetMatch::Side::player : NetMatch::Side::watcher;
    setup.token_file = n.token_file;
    net::Hello hello;
    hello.program = prog.name;
    hello.version = version;
    hello.role = n.role == Role::join ? net::Role::play : net::Role::watch;
    hello.code = to->code;
    if (!n.token_file.empty()) {
        plat::Result<std::string> kept = kept_token(n.token_file);
        if (!kept) return kept.refusal();
        hello.token = *kept;
    }
    const net::JoinAddress address = *to;
    const auto reconnect = [address] { return net::connect(address, net::Limits{}); };
    auto match = std::make_unique<NetMatch>(reconnect(), setup);
    auto joined = match->join(hello, kJoinWaitMs);
    if (!joined && !hello.token.empty() && match->refuse_reason() == net::RefuseReason::token) {
        // The token kept is of another table: this one gives a seat of its own.
        hello.token.clear();
        match = std::make_unique<NetMatch>(reconnect(), setup);
        joined = match->join(hello, kJoinWaitMs);
    }
    if (!joined) return joined.refusal();
    match->set_reconnect(reconnect);
    if (joined->program != prog.name)
        return plat::failure("the table plays " + plat::shown(joined->program, 40) + ", not " +
                             prog.name);
    if (match->seat() > 0) match->play_seat(match->seat() - 1);
    start.header = *joined;
    start.match = std::move(match);
    return start;
}

}  // namespace app
