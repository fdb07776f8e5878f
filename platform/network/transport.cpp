// The transport on Boost.Beast (HTTP and WebSocket) over Boost.Asio, all of it on one
// thread of the link's own: a listener, the connections still in their HTTP request (a
// WebSocket upgrade or a file of the site), and the open WebSocket peers. Every object
// lives on that thread; the game's thread only posts sends and closes to it and takes
// the events from the inbox. This is the one file that sees Beast.
#include "platform/network/transport.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/network/site.h"

namespace plat::net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;
using Socket = websocket::stream<beast::tcp_stream>;

std::string ms_text(Ms d) {
    return std::to_string(d.count()) + " ms";
}

// The events waiting for the game's thread; the descriptor is readable while there are.
class Inbox {
  public:
    Inbox() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    Inbox(const Inbox&) = delete;
    Inbox& operator=(const Inbox&) = delete;
    ~Inbox() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

    void push(LinkEvent e) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(fd_, &one, sizeof one);
        if (wake_) wake_();
    }
    // Under the lock, so that once it is changed the one before is not being called.
    void set_wake(std::function<void()> wake) {
        std::lock_guard lock(mutex_);
        wake_ = std::move(wake);
    }
    std::vector<LinkEvent> take() {
        std::lock_guard lock(mutex_);
        std::uint64_t count = 0;
        [[maybe_unused]] const auto n = ::read(fd_, &count, sizeof count);
        return std::exchange(events_, {});
    }

  private:
    int fd_;
    std::mutex mutex_;
    std::vector<LinkEvent> events_;
    std::function<void()> wake_;
};

class Peer;

// What the link's thread keeps. The io_context is the last member, so it goes first:
// the handlers it still holds (and the objects they keep alive) go while the rest is
// there.
struct Hub {
    explicit Hub(const Limits& l) : limits(l) {}
    Limits limits;
    Inbox inbox;
    std::map<PeerId, std::shared_ptr<Peer>> peers;  // the open WebSocket connections
    PeerId next_peer = 1;
    std::size_t connections = 0;  // accepted sockets not yet closed, of any kind
    asio::io_context ioc{1};
};

// One of Hub::connections for as long as it is held.
class Slot {
  public:
    explicit Slot(Hub& hub) : hub_(&hub) { ++hub.connections; }
    Slot(Slot&& o) noexcept : hub_(std::exchange(o.hub_, nullptr)) {}
    Slot& operator=(Slot&&) = delete;
    ~Slot() {
        if (hub_) --hub_->connections;
    }

  private:
    Hub* hub_;
};

// An open (or opening) WebSocket connection, on either side.
class Peer : public std::enable_shared_from_this<Peer> {
  public:
    Peer(Hub& hub, beast::tcp_stream stream, Slot slot)
        : hub_(hub),
          ws_(std::move(stream)),
          slot_(std::move(slot)),
          ticker_(hub.ioc),
          throttle_(hub.ioc),
          rate_(hub.limits, seconds_now()) {
        beast::get_lowest_layer(ws_).expires_never();  // the WebSocket's own timeouts rule
        websocket::stream_base::timeout t{hub.limits.handshake, websocket::stream_base::none(),
                                          false};
        ws_.set_option(t);
        ws_.read_message_max(hub.limits.max_message);
    }

    // The server's side of the handshake, for a request read already.
    void accept(const http::request<http::empty_body>& req) {
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->open();
        });
    }
    // The client's side; `failed` says why it could not be made.
    void handshake(const std::string& host, std::function<void(std::string)> failed) {
        ws_.async_handshake(host, "/", [self = shared_from_this(), failed](beast::error_code ec) {
            if (ec) return failed("no WebSocket handshake (" + ec.message() + ")");
            self->open();
        });
    }

    void queue(std::string text) {
        if (done_ || closing_) return;
        queued_ += text.size();
        if (queued_ > hub_.limits.max_queued)
            return gone("more than " + std::to_string(hub_.limits.max_queued) +
                        " bytes wait to be sent: it takes data too slowly");
        out_.push_back({Out::text, std::move(text)});
        write_next();
    }
    void queue_close(std::string reason) {
        if (done_ || closing_) return;
        closing_ = true;
        closing_since_ = Clock::now();
        if (reason.size() > 120) reason.resize(120);
        closed_why_ = "closed by this side (" + reason + ")";
        out_.push_back({Out::close, std::move(reason)});
        write_next();
    }

    std::uint16_t local_port() const {
        beast::error_code ec;
        const auto e = beast::get_lowest_layer(ws_).socket().local_endpoint(ec);
        return ec ? 0 : e.port();
    }

  private:
    struct Out {
        enum Kind { text, ping, close } kind;
        std::string data;
    };

    void open() {
        id_ = hub_.next_peer++;
        hub_.peers.emplace(id_, shared_from_this());
        heard_ = Clock::now();
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind != websocket::frame_type::close) heard();
        });
        beast::error_code ec;
        const auto remote = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
        std::ostringstream where;
        if (!ec) where << remote;
        hub_.inbox.push({LinkEvent::Kind::opened, id_, where.str()});
        read();
        tick();
    }

    void heard() {
        heard_ = Clock::now();
        pinged_ = false;
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->on_read(ec);
        });
    }

    void on_read(beast::error_code ec) {
        if (done_) return;
        if (ec) return gone(read_error(ec));
        heard();
        if (!ws_.got_text()) return gone("sent a binary message");
        if (!closing_)
            hub_.inbox.push(
                {LinkEvent::Kind::message, id_, beast::buffers_to_string(buffer_.data())});
        buffer_.consume(buffer_.size());
        // This message's token (the read was asked for with one there); without one for
        // the next, the next message waits in the socket.
        rate_.take(seconds_now());
        if (rate_.wait() == 0) return read();
        throttled_ = true;
        const auto wait = std::chrono::duration<double>(rate_.wait());
        throttle_.expires_after(std::chrono::duration_cast<Clock::duration>(wait));
        throttle_.async_wait([self = shared_from_this()](beast::error_code e) {
            if (e || self->done_) return;
            self->throttled_ = false;
            self->read();
        });
    }

    static double seconds_now() {
        return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    }

    std::string read_error(beast::error_code ec) {
        if (closing_) return closed_why_;
        if (ec == websocket::error::closed) {
            const std::string why(ws_.reason().reason.c_str());
            return "closed by the peer" + (why.empty() ? "" : " (" + shown(why, 120) + ")");
        }
        if (ec == websocket::error::message_too_big)
            return "sent a message over " + std::to_string(hub_.limits.max_message) + " bytes";
        if (ec == beast::error::timeout) return "timed out";
        return "the connection was lost (" + ec.message() + ")";
    }

    // Every quarter of the silence: a peer silent too long, or stuck, is dropped; one
    // silent for half of it is pinged (its pong counts as heard).
    void tick() {
        const Ms period = std::clamp(hub_.limits.silence / 4, Ms(5), Ms(1000));
        ticker_.expires_after(period);
        ticker_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->done_) return;
            self->check();
            if (!self->done_) self->tick();
        });
    }

    void check() {
        const auto now = Clock::now();
        const Ms silence = hub_.limits.silence;
        if (writing_ && now - write_since_ > silence)
            return gone("took no data for " + ms_text(silence));
        if (closing_ && now - closing_since_ > hub_.limits.handshake) return gone(closed_why_);
        if (throttled_) return;  // its messages wait in the socket: not silent
        if (now - heard_ > silence) return gone("silent for " + ms_text(silence));
        if (!pinged_ && now - heard_ > silence / 2) {
            pinged_ = true;
            out_.push_back({Out::ping, {}});
            write_next();
        }
    }

    void write_next() {
        if (writing_ || out_.empty() || done_) return;
        writing_ = true;
        write_since_ = Clock::now();
        Out& o = out_.front();
        auto done = [self = shared_from_this()](beast::error_code ec, std::size_t = 0) {
            self->written(ec);
        };
        switch (o.kind) {
            case Out::text:
                ws_.text(true);
                ws_.async_write(asio::buffer(o.data), done);
                break;
            case Out::ping:
                ws_.async_ping({}, done);
                break;
            case Out::close:
                ws_.async_close(websocket::close_reason(websocket::close_code::normal, o.data),
                                [self = shared_from_this()](beast::error_code) {
                                    self->gone(self->closed_why_);
                                });
                break;
        }
    }

    void written(beast::error_code ec) {
        writing_ = false;
        if (done_) return;
        if (ec) return gone(read_error(ec));
        if (out_.front().kind == Out::text) queued_ -= out_.front().data.size();
        out_.pop_front();
        write_next();
    }

    // The connection ends: its one closed event, and the socket shut at once (whatever
    // is pending ends with it).
    void gone(const std::string& why) {
        if (done_) return;
        done_ = true;
        hub_.inbox.push({LinkEvent::Kind::closed, id_, why});
        ticker_.cancel();
        throttle_.cancel();
        beast::error_code ec;
        auto& socket = beast::get_lowest_layer(ws_).socket();
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
        hub_.peers.erase(id_);  // may be the last hold on this peer: nothing after it
    }

    Hub& hub_;
    Socket ws_;
    Slot slot_;
    PeerId id_ = 0;
    beast::flat_buffer buffer_;
    asio::steady_timer ticker_, throttle_;
    std::deque<Out> out_;
    std::size_t queued_ = 0;
    bool writing_ = false, closing_ = false, done_ = false, pinged_ = false, throttled_ = false;
    Clock::time_point write_since_, closing_since_, heard_;
    std::string closed_why_;
    MessageRate rate_;
};

// A connection accepted by the table, until its first request is read: a WebSocket
// upgrade becomes a Peer; any other request is answered with a file of the site or a
// refusal, and the connection closed.
class Incoming : public std::enable_shared_from_this<Incoming> {
  public:
    Incoming(Hub& hub, tcp::socket socket, Site site)
        : hub_(hub), slot_(hub), stream_(std::move(socket)), site_(std::move(site)) {}

    void start() {
        stream_.expires_after(hub_.limits.handshake);
        parser_.header_limit(8192);
        parser_.body_limit(0);
        http::async_read(stream_, buffer_, parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (!ec) self->answer();
                         });
    }

  private:
    void answer() {
        const auto& req = parser_.get();
        if (websocket::is_upgrade(req)) {
            auto peer = std::make_shared<Peer>(hub_, std::move(stream_), std::move(slot_));
            peer->accept(req);
            return;
        }
        res_.version(req.version());
        res_.keep_alive(false);
        res_.set(http::field::cache_control, "no-cache");
        res_.set("X-Content-Type-Options", "nosniff");
        const auto target = req.target();
        const SiteFile* f = site_file(std::string_view(target.data(), target.size()));
        std::optional<std::string> body;
        if (req.method() != http::verb::get && req.method() != http::verb::head) {
            refuse(http::status::method_not_allowed, "only GET and HEAD\n");
        } else if (!f || site_.folder.empty() || !(body = read_file(f->file))) {
            refuse(http::status::not_found, "not found\n");
        } else {
            res_.result(http::status::ok);
            res_.set(http::field::content_type, std::string(f->type));
            res_.body() = std::move(*body);
        }
        res_.prepare_payload();
        if (req.method() == http::verb::head) res_.body().clear();
        stream_.expires_after(hub_.limits.file_send);
        http::async_write(stream_, res_,
                          [self = shared_from_this()](beast::error_code, std::size_t) {
                              beast::error_code ec;
                              self->stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
                          });
    }

    void refuse(http::status s, const char* text) {
        res_.result(s);
        res_.set(http::field::content_type, "text/plain; charset=utf-8");
        res_.body() = text;
    }

    // A listed file of the site's folder (its name from the list, never from the request).
    std::optional<std::string> read_file(std::string_view name) const {
        std::ifstream in(site_.folder + "/" + std::string(name), std::ios::binary);
        if (!in) return std::nullopt;
        std::string s;
        char chunk[65536];
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
            s.append(chunk, std::size_t(in.gcount()));
            if (s.size() > kMaxSiteFile) return std::nullopt;
        }
        return s;
    }

    Hub& hub_;
    Slot slot_;
    beast::tcp_stream stream_;
    Site site_;
    beast::flat_buffer buffer_;
    http::request_parser<http::empty_body> parser_;
    http::response<http::string_body> res_;
};

// A key is one small message, and the other side waits for it: it goes at once, not held
// back until the one before is acknowledged (Nagle's algorithm would hold it up to the
// peer's delayed acknowledgement, some 40 ms).
void no_delay(tcp::socket& s) {
    beast::error_code ec;
    s.set_option(tcp::no_delay(true), ec);  // a socket that refuses it is still one
}

class Listener : public std::enable_shared_from_this<Listener> {
  public:
    Listener(Hub& hub, tcp::acceptor acceptor, Site site)
        : hub_(hub), acceptor_(std::move(acceptor)), site_(std::move(site)), pause_(hub.ioc) {}

    void accept() {
        acceptor_.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket s) {
            if (ec == asio::error::operation_aborted) return;
            if (ec) {  // out of descriptors, say: try again a little later
                self->pause_.expires_after(Ms(50));
                self->pause_.async_wait([self](beast::error_code e) {
                    if (!e) self->accept();
                });
                return;
            }
            if (self->hub_.connections < self->hub_.limits.max_connections) {
                no_delay(s);
                std::make_shared<Incoming>(self->hub_, std::move(s), self->site_)->start();
            }
            self->accept();  // a socket past the limit closes as it goes
        });
    }

  private:
    Hub& hub_;
    tcp::acceptor acceptor_;
    Site site_;
    asio::steady_timer pause_;
};

// The client's way to its table: the name resolved, the TCP connection, the handshake.
class Connector : public std::enable_shared_from_this<Connector> {
  public:
    Connector(Hub& hub, JoinAddress to, std::atomic<std::uint16_t>& port)
        : hub_(hub), to_(std::move(to)), port_(port), resolver_(hub.ioc), stream_(hub.ioc) {}

    void start() {
        resolver_.async_resolve(
            to_.host, std::to_string(to_.port),
            [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
                if (ec) return self->fail("the name does not resolve (" + ec.message() + ")");
                self->stream_.expires_after(self->hub_.limits.handshake);
                self->stream_.async_connect(r, [self](beast::error_code e, const tcp::endpoint&) {
                    if (e) return self->fail(e.message());
                    no_delay(self->stream_.socket());
                    self->handshake();
                });
            });
    }

  private:
    void handshake() {
        auto peer = std::make_shared<Peer>(hub_, std::move(stream_), Slot(hub_));
        port_ = peer->local_port();
        const bool ipv6 = to_.host.find(':') != std::string::npos;
        const std::string host =
            (ipv6 ? "[" + to_.host + "]" : to_.host) + ":" + std::to_string(to_.port);
        peer->handshake(host, [self = shared_from_this()](std::string why) { self->fail(why); });
    }

    void fail(const std::string& why) {
        hub_.inbox.push(
            {LinkEvent::Kind::closed, 1, "cannot reach " + join_address_text(to_) + ": " + why});
    }

    Hub& hub_;
    JoinAddress to_;
    std::atomic<std::uint16_t>& port_;
    tcp::resolver resolver_;
    beast::tcp_stream stream_;
};

class AsioLink final : public Link {
  public:
    explicit AsioLink(const Limits& limits) : hub_(std::make_unique<Hub>(limits)) {}
    AsioLink(const AsioLink&) = delete;
    AsioLink& operator=(const AsioLink&) = delete;

    ~AsioLink() override {
        hub_->ioc.stop();
        if (thread_.joinable()) thread_.join();
        hub_->peers.clear();
        hub_.reset();
    }

    bool ready() const { return hub_->inbox.fd() >= 0; }
    Hub& hub() { return *hub_; }
    std::atomic<std::uint16_t>& local_port() { return port_; }

    void run() {
        thread_ = std::thread([hub = hub_.get()] {
            auto work = asio::make_work_guard(hub->ioc);
            for (;;) {
                try {
                    hub->ioc.run();
                    return;
                } catch (const std::exception&) {
                    // A handler that ran out of memory: the link goes on with the rest.
                }
            }
        });
    }

    std::vector<LinkEvent> poll() override { return hub_->inbox.take(); }

    bool send(PeerId peer, std::string message) override {
        if (message.size() > hub_->limits.max_message) return false;
        asio::post(hub_->ioc, [hub = hub_.get(), peer, m = std::move(message)]() mutable {
            if (const auto it = hub->peers.find(peer); it != hub->peers.end())
                it->second->queue(std::move(m));
        });
        return true;
    }

    void close(PeerId peer, std::string reason) override {
        asio::post(hub_->ioc, [hub = hub_.get(), peer, r = std::move(reason)]() mutable {
            if (const auto it = hub->peers.find(peer); it != hub->peers.end())
                it->second->queue_close(std::move(r));
        });
    }

    int wake_fd() const override { return hub_->inbox.fd(); }
    void set_wake(std::function<void()> wake) override { hub_->inbox.set_wake(std::move(wake)); }
    std::uint16_t port() const override { return port_; }

  private:
    std::unique_ptr<Hub> hub_;
    std::thread thread_;
    std::atomic<std::uint16_t> port_{0};
};

}  // namespace

Result<std::unique_ptr<Link>> listen(const ListenAddress& where, const Limits& limits,
                                     const Site& site) {
    auto link = std::make_unique<AsioLink>(limits);
    const std::string shown_where =
        (where.host.empty() ? std::string("*") : where.host) + ":" + std::to_string(where.port);
    if (!link->ready()) return failure("cannot open a table: no event descriptor");
    Hub& hub = link->hub();
    const auto refuse = [&](const beast::error_code& ec) {
        return failure("cannot listen on " + shown(shown_where, 80) + ": " + ec.message());
    };
    beast::error_code ec;
    std::vector<tcp::endpoint> tries;
    if (where.host.empty()) {
        // Every interface: IPv6's and IPv4's together where the machine has IPv6.
        tries = {tcp::endpoint(tcp::v6(), where.port), tcp::endpoint(tcp::v4(), where.port)};
    } else {
        tcp::resolver resolver(hub.ioc);
        const auto found =
            resolver.resolve(where.host, std::to_string(where.port), tcp::resolver::passive, ec);
        if (ec) return refuse(ec);
        for (const auto& f : found) tries.push_back(f.endpoint());
    }
    tcp::acceptor acceptor(hub.ioc);
    for (const auto& at : tries) {
        ec = {};
        acceptor = tcp::acceptor(hub.ioc);
        acceptor.open(at.protocol(), ec);
        if (!ec && at.protocol() == tcp::v6() && where.host.empty())
            acceptor.set_option(asio::ip::v6_only(false), ec);
        if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(at, ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) break;
    }
    if (ec || tries.empty()) return refuse(ec);
    link->local_port() = acceptor.local_endpoint(ec).port();
    std::make_shared<Listener>(hub, std::move(acceptor), site)->accept();
    link->run();
    return std::unique_ptr<Link>(std::move(link));
}

std::unique_ptr<Link> connect(const JoinAddress& to, const Limits& limits) {
    auto link = std::make_unique<AsioLink>(limits);
    if (!link->ready()) {
        link->hub().inbox.push({LinkEvent::Kind::closed, 1,
                                "cannot reach " + join_address_text(to) + ": no event descriptor"});
        return link;
    }
    std::make_shared<Connector>(link->hub(), to, link->local_port())->start();
    link->run();
    return link;
}

void wait_for(const Link& link, int ms) {
    pollfd p{link.wake_fd(), POLLIN, 0};
    ::poll(&p, 1, ms);
}

}  // namespace plat::net
