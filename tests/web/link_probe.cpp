// The page's link to a table (platform/web/web_link.cpp) alone, for the browser tests: a
// small module of the page's build whose calls the test makes from the page's script. It
// joins with the page's own code (the address reader, the messages' codec, the browser's
// WebSocket behind plat::net::Link) and says what it hears, one line an event:
//   opened TEXT | message TYPE TEXT | message ? WHY | refused LINE | closed TEXT
// (TYPE the decoded message's type; a refusal also as the line a joiner shows).
#include <emscripten.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/network/address.h"
#include "platform/network/messages.h"
#include "platform/network/transport.h"

namespace {

std::unique_ptr<plat::net::Link> g_link;
std::string g_out;

}  // namespace

// Joins `address` (HOST:PORT/CODE or ws://...) with a message limit of `max_message`
// bytes, a handshake of `handshake_ms`, a rate of `burst` messages at once then
// `per_second`, and at most `max_queued` bytes waiting. Returns "" or the address
// reader's refusal.
extern "C" EMSCRIPTEN_KEEPALIVE const char* probe_connect(const char* address, int max_message,
                                                          int handshake_ms, double per_second,
                                                          double burst, int max_queued) {
    g_link.reset();
    const auto to = plat::net::parse_join_address(address);
    if (!to) {
        g_out = to.refusal().line;
        return g_out.c_str();
    }
    plat::net::Limits limits;
    limits.max_message = static_cast<std::size_t>(max_message);
    limits.handshake = std::chrono::milliseconds(handshake_ms);
    limits.per_second = per_second;
    limits.burst = burst;
    limits.max_queued = static_cast<std::size_t>(max_queued);
    g_link = plat::net::connect(*to, limits);
    g_out.clear();
    return g_out.c_str();
}

// A hello for a seat (`watch` 0) or to watch (1), encoded by the codec, sent.
extern "C" EMSCRIPTEN_KEEPALIVE int probe_hello(const char* program, const char* version,
                                                const char* code, int watch) {
    if (!g_link) return 0;
    plat::net::Hello h;
    h.program = program;
    h.version = version;
    h.code = code;
    h.role = watch != 0 ? plat::net::Role::watch : plat::net::Role::play;
    return g_link->send(1, plat::net::encode(h)) ? 1 : 0;
}

// Any text, as it is; 0 when the link refuses to send it (over the size).
extern "C" EMSCRIPTEN_KEEPALIVE int probe_send(const char* text) {
    return g_link && g_link->send(1, text) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void probe_close(const char* reason) {
    if (g_link) g_link->close(1, reason);
}

// The events since the last call, a line each.
extern "C" EMSCRIPTEN_KEEPALIVE const char* probe_poll() {
    g_out.clear();
    if (!g_link) return g_out.c_str();
    for (const auto& e : g_link->poll()) {
        switch (e.kind) {
            case plat::net::LinkEvent::Kind::opened:
                g_out += "opened " + e.text + "\n";
                break;
            case plat::net::LinkEvent::Kind::closed:
                g_out += "closed " + e.text + "\n";
                break;
            case plat::net::LinkEvent::Kind::message: {
                const auto m = plat::net::decode(e.text);
                if (!m) {
                    g_out += "message ? " + m.refusal().why + "\n";
                    break;
                }
                g_out += "message " + std::string(plat::net::type_name(*m)) + " " + e.text + "\n";
                if (const auto* r = std::get_if<plat::net::Refuse>(&*m))
                    g_out += "refused " + plat::net::refuse_line(*r) + "\n";
                break;
            }
        }
    }
    return g_out.c_str();
}
