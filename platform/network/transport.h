// WebSocket over TCP for network play: a table that listens and takes connections (and
// serves the page's files on the same port), or a connection to a table. The sockets
// live on a thread of their own; the game's loop takes whole messages from it with
// poll(), which never blocks, and may wait on wake_fd() (readable while poll() has
// something) together with its other sources.
//
// What a connection may do is bounded, and none of it holds the game: a message is at
// most Limits::max_message bytes of text (a larger or a binary one closes the
// connection); the messages read from a connection are limited in rate (past the burst,
// the next one is read only when the rate allows, so a flood slows its own sender and no
// one else); a peer from which nothing is heard for Limits::silence (no message, no
// answer to the pings sent it meanwhile), or that takes no data for that long, is
// dropped; so is one for which more than Limits::max_queued bytes wait to be sent.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/network/address.h"
#include "platform/network/messages.h"
#include "platform/refusal.h"

namespace plat::net {

struct Limits {
    std::size_t max_message = kMaxMessage;
    // The messages read from one connection: `burst` at once, then `per_second`.
    double per_second = 50;
    double burst = 200;
    // Nothing heard (or a send stuck) for this long drops the connection; a ping is sent
    // when half of it has passed in silence.
    std::chrono::milliseconds silence{15000};
    // From a connection's accept (or a connect) to its WebSocket handshake done, or to an
    // HTTP request read; also the most a close may take.
    std::chrono::milliseconds handshake{5000};
    // Writing one file of the site.
    std::chrono::milliseconds file_send{30000};
    // Connections at once (players, watchers, page requests); past it a new one is closed.
    std::size_t max_connections = 32;
    // Bytes waiting to be sent to one peer.
    std::size_t max_queued = std::size_t{4} << 20;
};

// The rate of the messages read from one connection (Limits::burst at once, then
// Limits::per_second): one token a message, `per_second` of them back each second, at
// most `burst` kept. Times are seconds on any steady clock.
class MessageRate {
  public:
    MessageRate(const Limits& limits, double now)
        : per_second_(limits.per_second), burst_(limits.burst), tokens_(limits.burst), at_(now) {}
    // Takes a message's token if a whole one is there by `now`.
    bool take(double now) {
        tokens_ = std::min(burst_, tokens_ + (now - at_) * per_second_);
        at_ = now;
        if (tokens_ < 1) return false;
        tokens_ -= 1;
        return true;
    }
    // Seconds from the last take() until a whole token is there again.
    double wait() const { return tokens_ >= 1 ? 0 : (1 - tokens_) / per_second_; }

  private:
    double per_second_, burst_, tokens_, at_;
};

// One connection: a number given at its opening, never given again by the same link.
using PeerId = std::uint32_t;

struct LinkEvent {
    enum class Kind {
        opened,   // a WebSocket connection is open (the text: the peer's address)
        message,  // a whole message (the text)
        closed,   // the connection is gone, once for each opened one (the text: why)
    };
    Kind kind = Kind::message;
    PeerId peer = 0;
    std::string text;
};

// A table's listening side or a connection to a table; both work the same way.
class Link {
  public:
    virtual ~Link() = default;  // closes every connection and stops the thread

    // Every event since the last call, in order; never blocks.
    virtual std::vector<LinkEvent> poll() = 0;
    // Queues a message for a peer; false (and nothing sent) when it is over the size.
    // A message for a peer that is not open (before its opened event) or is gone is
    // dropped.
    virtual bool send(PeerId peer, std::string message) = 0;
    // Closes a connection once what was queued before is sent, with a reason its peer
    // reads in the WebSocket close.
    virtual void close(PeerId peer, std::string reason) = 0;
    // A descriptor that is readable while poll() has something to give.
    virtual int wake_fd() const = 0;
    // Called on the link's thread whenever it has an event for poll() (none: nullptr), so
    // that a wait on something else than wake_fd() (the window's events) ends for it too.
    // Once this returns, the function given before is called no more. The page's link
    // wakes the page's run by itself (platform/web/network_wake.h) and takes none.
    virtual void set_wake(std::function<void()> /*wake*/) {}
    // The port this side listens on (the one the system picked for port 0), or the local
    // port of a connection.
    virtual std::uint16_t port() const = 0;
};

// Waits until `link` has something for poll(), or `ms` milliseconds have passed (less if
// something else wakes the wait). The native side waits on wake_fd(); the page, which has
// no descriptor, hands the browser its turn meanwhile, as the link's events come only then.
void wait_for(const Link& link, int ms);

// Where the page's files are (site.h lists them); an empty folder serves none.
struct Site {
    std::string folder;
};

// A table on `where`: listening once this returns, or a refusal naming the address
// (taken, not this machine's, a name that does not resolve).
Result<std::unique_ptr<Link>> listen(const ListenAddress& where, const Limits& limits,
                                     const Site& site);

// A connection to a table: the connection is made on the link's thread, and its one peer
// (number 1) is either opened or closed with the reason it could not be made.
std::unique_ptr<Link> connect(const JoinAddress& to, const Limits& limits);

}  // namespace plat::net
