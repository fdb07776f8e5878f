// Network play as the command line asks for it: a table opened on a port (--host,
// --serve), or one joined or watched (--join, --watch), over the native WebSocket
// transport.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/net_match.h"
#include "core/program.h"
#include "session/options.h"
#include "session/record.h"

namespace app {

struct NetStart {
    std::unique_ptr<NetMatch> match;
    // A joiner's or watcher's: the table's record header, which its own record takes.
    std::optional<session::RecordHeader> header;
    // The table's: the address its opponent and watchers join it by, HOST:PORT/CODE.
    std::string join_address;
};

// The table or the connection to it; `header` is the table's record header (unused
// when joining). Refused, with its line, for an address that does not read (status 2),
// a port that cannot be listened on, a table that cannot be reached or refuses.
plat::Result<NetStart> start_network(const session::Options& opts, const core::Program& prog,
                                     const char* version, const session::RecordHeader& header);

}  // namespace app
