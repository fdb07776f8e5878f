/*
 * Answers a hello with a Welcome or a Refuse by comparing it with the table's state. The checks
 * run in a fixed order and the first that fails names the reason. The table is only read here, so
 * the caller records a newly given token and marks the seat held.
 */
#include "platform/network/admission.h"

#include "platform/network/secrets.h"

namespace plat::net {

namespace {

Refuse refusal(RefuseReason why, const Table& t, const Hello& h) {
    return Refuse{why, kProtocol, t.program, t.version, h.protocol, h.program, h.version};
}

}  // namespace

std::variant<Welcome, Refuse> admit(const Table& t, const Hello& h,
                                    const std::string& fresh_token) {
    if (h.protocol != kProtocol) return refusal(RefuseReason::protocol, t, h);
    if (h.program != t.program) return refusal(RefuseReason::program, t, h);
    if (h.version != t.version) return refusal(RefuseReason::version, t, h);
    if (!same_secret(h.code, t.code)) return refusal(RefuseReason::code, t, h);
    if (h.role == Role::watch) return Welcome{0, {}, 0};
    if (!h.token.empty()) {
        for (int seat = 0; seat < 2; ++seat) {
            if (!same_secret(h.token, t.tokens[seat])) continue;
            if (t.held[seat]) return refusal(RefuseReason::seat_busy, t, h);
            return Welcome{seat + 1, t.tokens[seat], 0};
        }
        return refusal(RefuseReason::token, t, h);
    }
    // A seat with a token but no live connection stays reserved for that token, so a newcomer
    // without one gets "full".
    for (int seat = 0; seat < 2; ++seat)
        if (!t.held[seat] && t.tokens[seat].empty()) return Welcome{seat + 1, fresh_token, 0};
    return refusal(RefuseReason::full, t, h);
}

Refuse refuse_unread(const Table& t) {
    return Refuse{RefuseReason::message, kProtocol, t.program, t.version, 0, {}, {}};
}

}  // namespace plat::net
