// The page's way to a table: the browser's WebSocket (emscripten's <emscripten/websocket.h>),
// behind the same plat::net::Link as the native transport. The page has no thread and no
// descriptor: the browser calls the socket's callbacks from its own loop while the
// program waits (an Asyncify sleep, platform/web/web_backend.cpp), and each callback
// queues its event for poll() and wakes the run (network_wake.h), as the native link's
// descriptor becomes readable. poll() never blocks; wake_fd() is -1.
//
// A page only joins: it has no listening side. The browser makes the TCP connection and
// the WebSocket handshake, answers the table's pings, and keeps why a connection could
// not be made to itself: a table that cannot be reached is one closed event naming the
// address. What the page bounds itself: a message it is sent over Limits::max_message
// (or a binary one) closes the connection; one it sends over that size is refused; the
// opening handshake takes at most Limits::handshake; more than Limits::max_queued bytes
// waiting to be sent drop the connection. The messages it is sent are taken at the
// native side's rate (Limits::burst at once, then Limits::per_second): the browser reads
// them all, so those past the rate wait in the page, in order, until the rate allows;
// more than Limits::max_queued bytes of them waiting drop the connection. A page served
// over https reaches only wss:// tables, so the scheme follows the page's own.
#include <emscripten.h>
#include <emscripten/websocket.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/network/transport.h"
#include "platform/refusal.h"
#include "platform/web/network_wake.h"

namespace plat::net {
namespace {

// A close's reason as the WebSocket carries it: printable ASCII, at most 120 bytes
// (the protocol's limit is 123).
std::string close_reason(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (out.size() >= 120) break;
        out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    }
    return out;
}

std::string ms_text(std::chrono::milliseconds d) {
    return std::to_string(d.count()) + " ms";
}

// A rate as a line says it: a whole number as one, else with its fraction.
std::string rate_text(double per_second) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", per_second);
    return text;
}

// The page's own scheme: ws:// from an http page (or a file), wss:// from an https one.
bool page_is_secure() {
    return EM_ASM_INT({
               return (typeof location != 'undefined' && location.protocol == 'https:') ? 1 : 0;
           }) != 0;
}

class WebLink final : public Link {
  public:
    WebLink(const JoinAddress& to, const Limits& limits)
        : to_(to), limits_(limits), rate_(limits, emscripten_get_now() / 1000) {}
    WebLink(const WebLink&) = delete;
    WebLink& operator=(const WebLink&) = delete;

    ~WebLink() override {
        if (timer_ != 0) emscripten_clear_timeout(timer_);
        if (rate_timer_ != 0) emscripten_clear_timeout(rate_timer_);
        drop_socket(1000, "left");
    }

    void start() {
        const bool ipv6 = to_.host.find(':') != std::string::npos;
        url_ = std::string(page_is_secure() ? "wss://" : "ws://") +
               (ipv6 ? "[" + to_.host + "]" : to_.host) + ":" + std::to_string(to_.port) + "/";
        if (!emscripten_websocket_is_supported())
            return unreachable("this browser has no WebSocket");
        EmscriptenWebSocketCreateAttributes attrs;
        emscripten_websocket_init_create_attributes(&attrs);
        attrs.url = url_.c_str();
        attrs.protocols = nullptr;
        attrs.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T s = emscripten_websocket_new(&attrs);
        if (s <= 0) return unreachable("the browser does not open " + url_);
        socket_ = s;
        emscripten_websocket_set_onopen_callback(socket_, this, &WebLink::on_open);
        emscripten_websocket_set_onmessage_callback(socket_, this, &WebLink::on_message);
        emscripten_websocket_set_onclose_callback(socket_, this, &WebLink::on_close);
        timer_ = emscripten_set_timeout(&WebLink::on_handshake_time,
                                        static_cast<double>(limits_.handshake.count()), this);
    }

    std::vector<LinkEvent> poll() override {
        release(/*wake=*/false);
        std::vector<LinkEvent> out(std::make_move_iterator(events_.begin()),
                                   std::make_move_iterator(events_.end()));
        events_.clear();
        return out;
    }

    bool send(PeerId peer, std::string message) override {
        if (message.size() > limits_.max_message) return false;
        // A text frame is taken up to a NUL byte by the browser's side: such a message
        // is none the table could read.
        if (message.find('\0') != std::string::npos) return false;
        // Dropped, as for a peer gone (also once the socket is gone, while the messages
        // the rate holds are still being taken).
        if (peer != 1 || !open_ || closing_ || done_ || socket_ <= 0) return true;
        unsigned long long waiting = 0;
        emscripten_websocket_get_buffered_amount(socket_, &waiting);
        if (waiting + message.size() > limits_.max_queued) {
            fail("more than " + std::to_string(limits_.max_queued) +
                 " bytes wait to be sent: it takes data too slowly");
            return true;
        }
        emscripten_websocket_send_utf8_text(socket_, message.c_str());
        return true;
    }

    void close(PeerId peer, std::string reason) override {
        if (peer != 1 || done_ || closing_ || (open_ && socket_ <= 0)) return;
        if (!open_) {
            // Still connecting: the connection is given up at once.
            drop_socket(1000, reason);
            return finish("closed by this side (" + close_reason(reason) + ")");
        }
        // What the rate holds back is dropped, as the native side drops what is still in
        // the socket once it closes.
        drop_held();
        closing_ = true;
        why_ = "closed by this side (" + close_reason(reason) + ")";
        emscripten_websocket_close(socket_, 1000, close_reason(reason).c_str());
    }

    int wake_fd() const override { return -1; }
    // The browser does not say which local port a WebSocket has.
    std::uint16_t port() const override { return 0; }

  private:
    static EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        auto* link = static_cast<WebLink*>(self);
        if (link->done_) return EM_TRUE;
        link->open_ = true;
        link->cancel_timer();
        link->events_.push_back(
            {LinkEvent::Kind::opened, 1, link->to_.host + ":" + std::to_string(link->to_.port)});
        web::wake_for_network();
        return EM_TRUE;
    }

    static EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
        auto* link = static_cast<WebLink*>(self);
        if (link->done_ || link->closing_) return EM_TRUE;
        if (!e->isText) {
            link->fail("sent a binary message");
            return EM_TRUE;
        }
        // A text message comes as UTF-8 with a NUL after it.
        const std::size_t size = e->numBytes > 0 ? e->numBytes - 1 : 0;
        if (size > link->limits_.max_message) {
            link->fail("sent a message over " + std::to_string(link->limits_.max_message) +
                       " bytes");
            return EM_TRUE;
        }
        link->held_.emplace_back(reinterpret_cast<const char*>(e->data), size);
        link->held_bytes_ += size;
        if (link->held_bytes_ > link->limits_.max_queued) {
            link->fail("more than " + std::to_string(link->limits_.max_queued) +
                       " bytes wait to be read: it sends more than " +
                       rate_text(link->limits_.per_second) + " messages a second");
            return EM_TRUE;
        }
        link->release(/*wake=*/true);
        return EM_TRUE;
    }

    static EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* e, void* self) {
        auto* link = static_cast<WebLink*>(self);
        if (link->done_) return EM_TRUE;
        std::string why;
        if (!link->open_) {
            // The browser keeps to itself why (no table there, a refused or failed
            // handshake): only that there is no connection.
            why = "cannot reach " + join_address_text(link->to_) + ": no WebSocket connection at " +
                  link->url_;
        } else if (!link->why_.empty()) {
            why = link->why_;
        } else if (e->code == 1006) {
            why = "the connection was lost";
        } else {
            const std::string reason = close_reason(e->reason);
            why = "closed by the peer" + (reason.empty() ? "" : " (" + reason + ")");
        }
        link->drop_socket(0, {});
        // The messages the rate still holds come first, as the native side reads what is
        // in the socket before its close.
        link->finish_after_held(why);
        return EM_TRUE;
    }

    static void on_handshake_time(void* self) {
        auto* link = static_cast<WebLink*>(self);
        link->timer_ = 0;
        if (link->done_ || link->open_) return;
        link->drop_socket(1000, "timed out");
        link->finish("cannot reach " + join_address_text(link->to_) +
                     ": no WebSocket handshake in " + ms_text(link->limits_.handshake));
    }

    // The connection is given up by this side for `why`: closed at once, and its closed
    // event says why.
    void fail(const std::string& why) {
        if (done_) return;
        drop_held();
        drop_socket(1000, why);
        finish(why);
    }

    // The rate (MessageRate): the messages held that it allows now become events, and a
    // timer is set for the next one; after the last one, the closed event that waited for
    // them.
    void release(bool wake) {
        const double now = emscripten_get_now() / 1000;
        bool any = false;
        while (!held_.empty() && rate_.take(now)) {
            held_bytes_ -= held_.front().size();
            events_.push_back({LinkEvent::Kind::message, 1, std::move(held_.front())});
            held_.pop_front();
            any = true;
        }
        if (held_.empty() && !closed_why_.empty()) {
            finish(closed_why_);
            closed_why_.clear();
            return;  // finish() wakes the run
        }
        if (!held_.empty() && rate_timer_ == 0)
            rate_timer_ = emscripten_set_timeout(&WebLink::on_rate_time, rate_.wait() * 1000, this);
        if (any && wake) web::wake_for_network();
    }

    static void on_rate_time(void* self) {
        auto* link = static_cast<WebLink*>(self);
        link->rate_timer_ = 0;
        link->release(/*wake=*/true);
    }

    void drop_held() {
        held_.clear();
        held_bytes_ = 0;
        closed_why_.clear();
    }

    // The connection is gone: its closed event once the messages held have been taken.
    void finish_after_held(const std::string& why) {
        if (held_.empty()) return finish(why);
        closed_why_ = why;
    }

    // The socket closed (with `code`, if not 0) and released; its callbacks never come.
    void drop_socket(unsigned short code, const std::string& reason) {
        if (socket_ <= 0) return;
        unsigned short state = 3;
        emscripten_websocket_get_ready_state(socket_, &state);
        if (code != 0 && state < 2)
            emscripten_websocket_close(socket_, code, close_reason(reason).c_str());
        emscripten_websocket_delete(socket_);
        socket_ = 0;
    }

    // The one closed event of the connection.
    void finish(const std::string& why) {
        if (done_) return;
        done_ = true;
        cancel_timer();
        events_.push_back({LinkEvent::Kind::closed, 1, why});
        web::wake_for_network();
    }

    void cancel_timer() {
        if (timer_ != 0) emscripten_clear_timeout(timer_);
        timer_ = 0;
    }

    // Nothing but a closed event: the connection could not even be started.
    void unreachable(const std::string& why) {
        finish("cannot reach " + join_address_text(to_) + ": " + why);
    }

    JoinAddress to_;
    Limits limits_;
    std::string url_;
    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    long timer_ = 0;
    bool open_ = false, closing_ = false, done_ = false;
    std::string why_;  // why this side closes it
    std::deque<LinkEvent> events_;
    // The rate: the messages received that it holds back, their bytes, its tokens and
    // when they were last counted (ms), its timer, and the closed event that waits for
    // the held messages.
    std::deque<std::string> held_;
    std::size_t held_bytes_ = 0;
    MessageRate rate_;
    long rate_timer_ = 0;
    std::string closed_why_;
};

}  // namespace

Result<std::unique_ptr<Link>> listen(const ListenAddress&, const Limits&, const Site&) {
    return failure("a page cannot open a table: join one (a native --host or --serve)");
}

std::unique_ptr<Link> connect(const JoinAddress& to, const Limits& limits) {
    auto link = std::make_unique<WebLink>(to, limits);
    link->start();
    return link;
}

}  // namespace plat::net
