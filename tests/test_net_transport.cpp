// The WebSocket transport on loopback: a table on 127.0.0.1 with a port the system picks,
// links joining it, and raw sockets that misbehave as no link of ours would. Every wait
// is bounded; the times are the tests' own short limits.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/admission.h"
#include "platform/network/messages.h"
#include "platform/network/transport.h"

namespace {

using namespace plat::net;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Kind = LinkEvent::Kind;

// The short limits make a drop observable in under half a second. Tests that need a longer silence
// or another cap take this value and change single fields of their own copy.
Limits quick_limits() {
    Limits l;
    l.silence = 400ms;
    l.handshake = 400ms;
    return l;
}

// Port 0 leaves the choice to the system, so tests running side by side do not fight over a
// number; the real one is read back with port(). A refusal fails the test and gives null, hence
// the ASSERT_TRUE(t) at the callers before the link is used.
std::unique_ptr<Link> table(const Limits& limits, const Site& site = {}) {
    auto r = listen({"127.0.0.1", 0}, limits, site);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.refusal().line);
    return r.ok() ? std::move(*r) : nullptr;
}

// The result is a link whose handshake may still be under way: success or failure comes later as
// an opened or closed event. On the joiner's side the table is peer 1, whatever number the table
// gives the joiner.
std::unique_ptr<Link> join(const Link& t, const Limits& limits = quick_limits()) {
    return connect({"127.0.0.1", t.port(), "abc234"}, limits);
}

// The events of a link, gathered as they come.
struct Events {
    explicit Events(Link& l) : link(l) {}
    Link& link;
    // An event taken from poll() is not handed out again, so it is kept here for later checks.
    // Growing this list can move its elements: a pointer from find() holds only until the next
    // wait.
    std::vector<LinkEvent> all;

    // Waits on the link's descriptor until `done` holds of the events (or the time is up).
    bool wait(const std::function<bool(const std::vector<LinkEvent>&)>& done,
              std::chrono::milliseconds limit = 5000ms) {
        // The end is fixed once, so events that do not satisfy `done` cannot stretch the wait.
        const auto end = Clock::now() + limit;
        for (;;) {
            // Polling comes before the look at the clock, so even a limit of 0 ms takes in what is
            // already queued. Tests use that, with a `done` that is always false, to drain a link
            // without waiting.
            for (auto& e : link.poll()) all.push_back(std::move(e));
            if (done(all)) return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            // Less than a whole millisecond left counts as none. A negative number must not reach
            // poll(), where it would mean waiting without end.
            if (left <= 0ms) return false;
            pollfd p{link.wake_fd(), POLLIN, 0};
            ::poll(&p, 1, int(left.count()));
        }
    }
    // Gives the first match in order of arrival, or null.
    const LinkEvent* find(Kind kind, PeerId peer) const {
        for (const auto& e : all)
            if (e.kind == kind && e.peer == peer) return &e;
        return nullptr;
    }
    // Looks through everything gathered so far, so an event that came during an earlier wait
    // satisfies it at once.
    bool wait_for(Kind kind, PeerId peer, std::chrono::milliseconds limit = 5000ms) {
        return wait([&](const auto&) { return find(kind, peer) != nullptr; }, limit);
    }
    std::vector<std::string> messages(PeerId peer) const {
        std::vector<std::string> m;
        for (const auto& e : all)
            if (e.kind == Kind::message && e.peer == peer) m.push_back(e.text);
        return m;
    }
    std::size_t count(Kind kind) const {
        std::size_t n = 0;
        for (const auto& e : all) n += e.kind == kind;
        return n;
    }
};

// --- raw sockets, for peers that misbehave ---

int raw_connect(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes a loopback connection from the listen queue, so success here does not
    // yet mean that the table has accepted it.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The caller owns the descriptor and closes it.
    return fd;
}

void raw_send(int fd, const std::string& s) {
    // Without MSG_NOSIGNAL, writing to a connection the table has already closed would raise
    // SIGPIPE and end the whole test program instead of failing this check.
    EXPECT_EQ(::send(fd, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size()));
}

// What the socket reads until its peer closes it (or the time is up: then `closed` is false).
struct Read {
    std::string bytes;
    bool closed = false;
    // Counted from the start of the reading, not from the connect.
    std::chrono::milliseconds after{0};
};
// Returns the bytes gathered even when the time runs out, so a caller can check both what came and
// whether the close did.
Read raw_read_to_close(int fd, std::chrono::milliseconds limit = 5000ms) {
    Read r;
    const auto start = Clock::now();
    char buf[4096];
    for (;;) {
        const auto left =
            limit - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (left <= 0ms) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // An orderly end (0) and an error such as a reset (-1) both count as closed; only a
        // timeout or a failed poll() leaves `closed` false.
        if (n <= 0) {
            r.closed = true;
            break;
        }
        r.bytes.append(buf, std::size_t(n));
    }
    r.after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return r;
}

// A WebSocket opening handshake by hand (the key of RFC 6455's own example); the reply's
// head is read and returned.
std::string raw_upgrade(int fd) {
    raw_send(fd,
             "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // The head is read byte by byte so that nothing after the blank line is swallowed: a frame
    // sent right behind it stays in the socket for the next read. If the peer closes early, the
    // head is cut short and the caller's check of the status line fails.
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head += c;
    return head;
}

// An HTTP request by hand; the whole answer.
std::string http_get(std::uint16_t port, const std::string& request) {
    const int fd = raw_connect(port);
    raw_send(fd, request);
    // The end of the answer is the table closing the connection; Content-Length is not looked at.
    const Read r = raw_read_to_close(fd);
    ::close(fd);
    return r.bytes;
}

TEST(NetTransport, TableAndJoinerExchangeMessages) {
    auto t = table(quick_limits());
    ASSERT_TRUE(t);
    ASSERT_NE(t->port(), 0);
    auto j = join(*t);
    Events te(*t), je(*j);
    ASSERT_TRUE(je.wait_for(Kind::opened, 1));
    ASSERT_TRUE(te.wait_for(Kind::opened, 1));
    // rfind with position 0 tests for a prefix. The joiner's own port follows the colon and
    // differs from run to run, so it is left out of the comparison.
    EXPECT_EQ(te.find(Kind::opened, 1)->text.rfind("127.0.0.1:", 0), 0u);
    EXPECT_NE(j->port(), 0);

    const std::string hello = encode(Hello{kProtocol, "qorin3", "1.0.0", Role::play, "abc234", ""});
    ASSERT_TRUE(j->send(1, hello));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(j->send(1, encode(Key{2, i, 0x4b00, false, false, 0})));
    // 51 is the hello and the 50 keys.
    ASSERT_TRUE(te.wait([&](const auto&) { return te.messages(1).size() == 51; }));
    EXPECT_EQ(te.messages(1)[0], hello);
    for (int i = 0; i < 50; ++i)  // in order, whole
        EXPECT_EQ(te.messages(1)[std::size_t(i) + 1], encode(Key{2, i, 0x4b00, false, false, 0}));

    // The wake-up: readable once a message waits, and no more once it is taken.
    je.wait([](const auto&) { return false; }, 0ms);
    // The drain above has emptied the queue, so a descriptor still readable here would mean a
    // wake-up that was not cleared, and a loop waiting on it would spin.
    pollfd p{j->wake_fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    ASSERT_TRUE(t->send(1, encode(Welcome{2, "tok", 0})));
    // Polled directly, not through `je`, so that readiness is seen before anything takes the
    // message.
    EXPECT_EQ(::poll(&p, 1, 5000), 1);
    // With a limit of 0 ms the message must already be there: a readable descriptor has to mean
    // that poll() has something to give.
    ASSERT_TRUE(je.wait([&](const auto&) { return je.messages(1).size() == 1; }, 0ms));
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    EXPECT_EQ(je.messages(1)[0], encode(Welcome{2, "tok", 0}));

    // The wake function: called on the link's thread for each message that comes, and no
    // more once it is taken away.
    std::atomic<int> woken{0};
    // The counter is atomic because the link's thread raises it while the test's thread reads it.
    j->set_wake([&woken] { ++woken; });
    ASSERT_TRUE(t->send(1, encode(Presence{1})));
    ASSERT_TRUE(t->send(1, encode(Presence{2})));
    ASSERT_TRUE(je.wait([&](const auto&) { return je.messages(1).size() == 3; }));
    EXPECT_EQ(woken.load(), 2);
    // Only the call stops: the next message still arrives through the descriptor, and the count
    // stays at 2.
    j->set_wake(nullptr);
    ASSERT_TRUE(t->send(1, encode(Presence{3})));
    ASSERT_TRUE(je.wait([&](const auto&) { return je.messages(1).size() == 4; }));
    EXPECT_EQ(woken.load(), 2);

    // A message over the size is not sent at all.
    EXPECT_FALSE(j->send(1, std::string(kMaxMessage + 1, 'x')));

    // The reason crosses the connection, and each side words the event by who closed it.
    j->close(1, "bye");
    ASSERT_TRUE(te.wait_for(Kind::closed, 1));
    ASSERT_TRUE(je.wait_for(Kind::closed, 1));
    EXPECT_EQ(te.find(Kind::closed, 1)->text, "closed by the peer (bye)");
    EXPECT_EQ(je.find(Kind::closed, 1)->text, "closed by this side (bye)");
    EXPECT_EQ(te.count(Kind::closed), 1u);
}

TEST(NetTransport, NoTableThere) {
    // A port just given back by a table: nothing listens on it.
    std::uint16_t port;
    {
        auto t = table(quick_limits());
        ASSERT_TRUE(t);
        port = t->port();
    }
    // Even with nobody listening connect() returns a link; the failure is a closed event on peer
    // 1, with no opened before it.
    auto j = connect({"127.0.0.1", port, "abc234"}, quick_limits());
    Events je(*j);
    ASSERT_TRUE(je.wait_for(Kind::closed, 1));
    EXPECT_EQ(je.find(Kind::closed, 1)
                  ->text.rfind("cannot reach 127.0.0.1:" + std::to_string(port) + "/abc234: ", 0),
              0u);
    EXPECT_EQ(je.count(Kind::opened), 0u);

    // Listening on a port that is taken is refused with the address.
    auto t = table(quick_limits());
    ASSERT_TRUE(t);
    const auto again = listen({"127.0.0.1", t->port()}, quick_limits(), {});
    ASSERT_FALSE(again.ok());
    EXPECT_NE(again.refusal().line.find("cannot listen on 127.0.0.1:" + std::to_string(t->port())),
              std::string::npos);
}

// The table's side of admission as network play will run it: the first message of a
// connection must be a hello the table takes; the answer is a welcome or a refusal,
// after which the connection is closed with the refusal's line.
struct Admitting {
    explicit Admitting(Link& l) : link(l) {}
    // Must stay declared before `events`: members are initialized in the order of declaration, and
    // `events` binds to this reference.
    Link& link;
    Events events{link};
    // At the start seat 1 is held with the host's token and seat 2 is free.
    Table state{"qorin3", "1.0.0", "abc234", {"hosttoken", ""}, {true, false}};
    // Marks the peers whose first message has been answered, refused ones included, so later
    // messages from them are skipped.
    std::map<PeerId, bool> admitted;

    // The work is done inside the predicate, which runs after each poll. It returns false
    // throughout, so the call lasts the full `d` and goes on serving whatever arrives meanwhile.
    void serve_for(std::chrono::milliseconds d) {
        events.wait(
            [&](const auto& all) {
                // Every pass starts again at the first event; `admitted` is what keeps a hello
                // from being answered twice.
                for (const auto& e : all) {
                    if (e.kind != Kind::message || admitted.count(e.peer)) continue;
                    const auto m = decode(e.text);
                    // A message that decodes but is not a hello gives null too, and is refused
                    // just like one that cannot be read.
                    const Hello* h = m.ok() ? std::get_if<Hello>(&*m) : nullptr;
                    if (!h) {
                        const Refuse r = refuse_unread(state);
                        // The refusal goes out before the close, or the joiner would have no
                        // message to read.
                        link.send(e.peer, encode(r));
                        link.close(e.peer, refuse_line(r));
                    } else {
                        const auto a = admit(state, *h, "fresh" + std::to_string(e.peer));
                        if (const auto* w = std::get_if<Welcome>(&a)) {
                            link.send(e.peer, encode(*w));
                            // Seats count from 1 and the arrays from 0, so seat 2 is written at
                            // index 1. A watcher's seat is 0 and holds nothing. Recording the seat
                            // here is what makes the next player find the table full.
                            if (w->seat > 0) {
                                state.tokens[std::size_t(w->seat - 1)] = w->token;
                                state.held[std::size_t(w->seat - 1)] = true;
                            }
                        } else {
                            link.send(e.peer, encode(std::get<Refuse>(a)));
                            link.close(e.peer, refuse_line(std::get<Refuse>(a)));
                        }
                    }
                    admitted[e.peer] = true;
                }
                return false;
            },
            d);
    }
};

// What a joiner reads back from the table: the first message, and why it was closed.
struct Answer {
    std::string first, closed;
};
// Table and joiner share this one thread, so their turns alternate. The joiner's link ends with
// the call, but `host.state` keeps the seat held: a second player asking later is refused although
// the first has gone.
Answer ask(Admitting& host, const std::string& hello) {
    auto j = join(host.link);
    Events je(*j);
    EXPECT_TRUE(je.wait_for(Kind::opened, 1));
    j->send(1, hello);
    Answer a;
    // At most 100 rounds of twice 20 ms, about 4 s, before an answer counts as missing.
    for (int i = 0; i < 100 && je.messages(1).empty(); ++i) {
        host.serve_for(20ms);
        je.wait([&](const auto&) { return !je.messages(1).empty(); }, 20ms);
    }
    if (!je.messages(1).empty()) a.first = je.messages(1)[0];
    host.serve_for(20ms);
    // An accepted joiner waits out the whole 300 ms, as no close comes, and `closed` stays empty.
    if (je.wait_for(Kind::closed, 1, 300ms)) a.closed = je.find(Kind::closed, 1)->text;
    return a;
}

TEST(NetTransport, AdmissionOverTheLink) {
    auto t = table(quick_limits());
    ASSERT_TRUE(t);
    Admitting host(*t);
    const Hello good{kProtocol, "qorin3", "1.0.0", Role::play, "abc234", ""};
    // Changes one thing in a copy of the good hello, so a refusal has a single possible cause.
    auto changed = [&](auto f) {
        Hello h = good;
        f(h);
        return encode(h);
    };

    // The second seat; the link stays open.
    const Answer seat = ask(host, encode(good));
    const auto w = decode(seat.first);
    ASSERT_TRUE(w.ok()) << seat.first;
    ASSERT_TRUE(std::holds_alternative<Welcome>(*w));
    EXPECT_EQ(std::get<Welcome>(*w).seat, 2);
    EXPECT_TRUE(seat.closed.empty()) << seat.closed;  // not closed by the table

    struct Case {
        const char* name;
        std::string hello;
        RefuseReason why;
    };
    // These run after the seat above was taken, and the first case depends on it. As both seats
    // are held by then, the other player hellos also show that a wrong code, version, protocol or
    // program is reported ahead of a full table.
    const std::vector<Case> cases = {
        {"a third player", encode(good), RefuseReason::full},
        {"a wrong code", changed([](Hello& h) { h.code = "abc235"; }), RefuseReason::code},
        {"a wrong version", changed([](Hello& h) { h.version = "1.0.1"; }), RefuseReason::version},
        {"a wrong protocol", changed([](Hello& h) { h.protocol = 2; }), RefuseReason::protocol},
        {"a wrong program", changed([](Hello& h) { h.program = "dorva"; }), RefuseReason::program},
        {"garbage", "\x01garbage", RefuseReason::message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = ask(host, c.hello);
        const auto m = decode(a.first);
        ASSERT_TRUE(m.ok()) << a.first;
        ASSERT_TRUE(std::holds_alternative<Refuse>(*m)) << a.first;
        const auto& r = std::get<Refuse>(*m);
        EXPECT_EQ(r.reason, c.why);
        // The joiner sees only the first 120 characters of the line: a WebSocket close frame has
        // room for 123 bytes of reason. The full refusal travels in the message sent before it.
        EXPECT_EQ(a.closed, "closed by the peer (" + refuse_line(r).substr(0, 120) + ")");
        if (c.why == RefuseReason::version) {
            // Worded from the joiner's side: "it" is the table. Both versions have to appear
            // within the 120 characters that survive the cut.
            EXPECT_NE(a.closed.find("it runs qorin3 1.0.0 (protocol 1), this runs qorin3 1.0.1"),
                      std::string::npos);
        }
    }
    // The table is unharmed: a watcher still comes in.
    const Answer watcher = ask(host, changed([](Hello& h) { h.role = Role::watch; }));
    const auto ww = decode(watcher.first);
    ASSERT_TRUE(ww.ok());
    // A watcher is let in although both seats are held.
    EXPECT_EQ(std::get<Welcome>(*ww).seat, 0);
}

TEST(NetTransport, FloodIsHeldToItsRateAndOthersAreServed) {
    Limits limits = quick_limits();
    // At 100 a second after a burst of 20, the 3000 messages would take about 30 s, so the flood
    // is still going when the test ends. The longer silence keeps that limit out of the
    // measurement.
    limits.per_second = 100;
    limits.burst = 20;
    limits.silence = 2000ms;
    auto t = table(limits);
    ASSERT_TRUE(t);
    Events te(*t);
    auto flooder = join(*t);
    ASSERT_TRUE(te.wait_for(Kind::opened, 1));
    // Joined only after the first has opened at the table, because the table numbers its peers in
    // that order and the ids below rely on it.
    auto other = join(*t);
    ASSERT_TRUE(te.wait_for(Kind::opened, 2));
    const PeerId flood_id = 1, other_id = 2;  // in the order they opened
    Events fe(*flooder), oe(*other);
    ASSERT_TRUE(fe.wait_for(Kind::opened, 1));
    ASSERT_TRUE(oe.wait_for(Kind::opened, 1));

    // Taken before the first send, so the time measured covers all of the flood and the bound
    // below is not too tight.
    const auto start = Clock::now();
    for (int i = 0; i < 3000; ++i) flooder->send(1, encode(Key{1, i, 0x3920, false, false, 0}));
    // Gives the flood time to use up its burst, so the other peer's message arrives while the
    // flooder is being held back.
    std::this_thread::sleep_for(100ms);
    const auto sent = Clock::now();
    other->send(1, "the other's message");
    ASSERT_TRUE(te.wait([&](const auto&) { return !te.messages(other_id).empty(); }, 2000ms));
    const auto served = Clock::now();
    EXPECT_LT(served - sent, 1000ms) << "the other peer waited behind the flood";

    std::this_thread::sleep_for(300ms);
    te.wait([](const auto&) { return false; }, 0ms);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::size_t got = te.messages(flood_id).size();
    // After 0.5 s, for example, the bound is 20 + 100 * 0.5 + 2 = 72 messages; the 2 is slack for
    // rounding.
    EXPECT_LE(double(got), limits.burst + limits.per_second * seconds + 2) << seconds << " s";
    EXPECT_GE(got, std::size_t(limits.burst));  // held back, not dropped
    // In order, none lost.
    for (std::size_t i = 0; i < got; ++i)
        ASSERT_EQ(te.messages(flood_id)[i], encode(Key{1, int(i), 0x3920, false, false, 0}));
    EXPECT_EQ(te.find(Kind::closed, flood_id), nullptr);
}

TEST(NetTransport, OversizedAndBinaryMessagesCloseTheConnection) {
    auto t = table(quick_limits());
    ASSERT_TRUE(t);
    Limits big = quick_limits();
    // The joiner's own limit is raised, since with the usual one its send() would refuse the
    // message and the table would not be put to the test.
    big.max_message = 4 * kMaxMessage;
    auto j = join(*t, big);
    Events te(*t), je(*j);
    ASSERT_TRUE(je.wait_for(Kind::opened, 1));  // a message sent before it is dropped
    ASSERT_TRUE(te.wait_for(Kind::opened, 1));
    ASSERT_TRUE(j->send(1, std::string(kMaxMessage + 1, 'x')));
    ASSERT_TRUE(te.wait_for(Kind::closed, 1));
    EXPECT_EQ(te.find(Kind::closed, 1)->text, "sent a message over 65536 bytes");
    // The oversized message is not delivered, not even in part.
    EXPECT_TRUE(te.messages(1).empty());

    // A binary frame (by hand: FIN, opcode 2, masked, one byte).
    const int fd = raw_connect(t->port());
    EXPECT_EQ(raw_upgrade(fd).rfind("HTTP/1.1 101", 0), 0u);
    ASSERT_TRUE(te.wait_for(Kind::opened, 2));
    // The frame is masked, as the protocol demands of a client, so the opcode is the only thing
    // the table can object to.
    raw_send(fd, std::string("\x82\x81\x01\x02\x03\x04\x41", 7));
    ASSERT_TRUE(te.wait_for(Kind::closed, 2));
    EXPECT_EQ(te.find(Kind::closed, 2)->text, "sent a binary message");
    EXPECT_TRUE(raw_read_to_close(fd).closed);
    ::close(fd);
}

TEST(NetTransport, SilentPeersAreDropped) {
    const Limits limits = quick_limits();  // 400 ms
    auto t = table(limits);
    ASSERT_TRUE(t);
    Events te(*t);

    // A connection that never sends its request: closed at the handshake's limit.
    const int quiet = raw_connect(t->port());
    const Read q = raw_read_to_close(quiet);
    ::close(quiet);
    EXPECT_TRUE(q.closed);
    // A little under 400 ms is allowed for, because the clock starts only after the connect and is
    // cut to whole milliseconds.
    EXPECT_GE(q.after, 350ms);
    EXPECT_LT(q.after, 3000ms);

    // A WebSocket peer that answers nothing after its handshake: pinged at half the
    // silence, dropped at the silence.
    const int fd = raw_connect(t->port());
    EXPECT_EQ(raw_upgrade(fd).rfind("HTTP/1.1 101", 0), 0u);
    ASSERT_TRUE(te.wait_for(Kind::opened, 1));
    // The socket is read but nothing is written back, so the table's ping goes unanswered and ends
    // up in `r.bytes`.
    const Read r = raw_read_to_close(fd);
    ::close(fd);
    EXPECT_TRUE(r.closed);
    EXPECT_GE(r.after, 350ms);
    EXPECT_LT(r.after, 3000ms);
    ASSERT_GE(r.bytes.size(), 2u);
    // The length is given because the second byte is zero: built from the bare literal, the string
    // would stop in front of it.
    EXPECT_EQ(r.bytes.substr(0, 2), std::string("\x89\x00", 2));  // a ping, without data
    ASSERT_TRUE(te.wait_for(Kind::closed, 1));
    EXPECT_EQ(te.find(Kind::closed, 1)->text, "silent for 400 ms");
    EXPECT_EQ(te.count(Kind::opened), 1u);  // the first never opened

    // A table that never answers the handshake: the joiner gives up at its limit.
    const int mute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays 0, so bind() picks one and getsockname() below writes it back into `a`.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Nothing calls accept(): the kernel still completes the connection, so the joiner gets
    // through and then waits for an answer that does not come.
    ASSERT_EQ(::listen(mute, 4), 0);
    ASSERT_EQ(::getsockname(mute, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const auto start = Clock::now();
    auto j = connect({"127.0.0.1", ntohs(a.sin_port), "abc234"}, limits);
    Events je(*j);
    ASSERT_TRUE(je.wait_for(Kind::closed, 1));
    EXPECT_LT(Clock::now() - start, 3000ms);
    EXPECT_NE(je.find(Kind::closed, 1)->text.find("no WebSocket handshake"), std::string::npos)
        << je.find(Kind::closed, 1)->text;
    ::close(mute);
}

TEST(NetTransport, LiveButQuietPeersStay) {
    // A joiner that sends nothing but answers the pings (as a watcher does) is kept
    // past many silences.
    auto t = table(quick_limits());
    ASSERT_TRUE(t);
    auto j = join(*t);
    Events te(*t), je(*j);
    ASSERT_TRUE(te.wait_for(Kind::opened, 1));
    // Nearly four silences of 400 ms. Only the table's link is polled meanwhile, so the joiner's
    // link must answer the pings without its owner calling poll().
    te.wait([](const auto&) { return false; }, 1500ms);
    je.wait([](const auto&) { return false; }, 0ms);
    // The streamed text is evaluated only when the check fails, that is, when find() is not null.
    EXPECT_EQ(te.find(Kind::closed, 1), nullptr) << te.find(Kind::closed, 1)->text;
    EXPECT_EQ(je.find(Kind::closed, 1), nullptr) << je.find(Kind::closed, 1)->text;
}

TEST(NetTransport, PeerThatTakesNoDataIsDroppedWithoutHoldingTheTable) {
    Limits limits = quick_limits();
    // Room for four blocks of 60000 bytes, with the fifth going over, besides what the kernel's
    // own buffers take.
    limits.max_queued = 256 * 1024;
    auto t = table(limits);
    ASSERT_TRUE(t);
    Events te(*t);
    const int fd = raw_connect(t->port());
    // A small receive buffer fills quickly, so the data backs up into the table's queue instead of
    // the kernel.
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    EXPECT_EQ(raw_upgrade(fd).rfind("HTTP/1.1 101", 0), 0u);
    ASSERT_TRUE(te.wait_for(Kind::opened, 1));
    const std::string block(60000, 'x');
    const auto start = Clock::now();
    // The result of send() is not checked, as sends may fail once the peer has been dropped.
    for (int i = 0; i < 200; ++i) t->send(1, block);  // 12 MB that it never reads
    EXPECT_LT(Clock::now() - start, 500ms) << "sending waited on the peer";
    ASSERT_TRUE(te.wait_for(Kind::closed, 1, 3000ms));
    const std::string why = te.find(Kind::closed, 1)->text;
    // Which limit is met first, the queue's size or the time without progress, depends on how much
    // the kernel buffers, so either reason will do.
    EXPECT_TRUE(why.find("takes data too slowly") != std::string::npos ||
                why == "took no data for 400 ms")
        << why;
    ::close(fd);
}

TEST(NetTransport, ConnectionsPastTheLimitAreClosed) {
    Limits limits = quick_limits();
    limits.max_connections = 2;
    // The first two never send a request, so they must outlast the test on this limit to keep both
    // places taken. It also lies past the 1000 ms allowed below, so the third's close cannot be
    // its own handshake running out.
    limits.handshake = 2000ms;
    auto t = table(limits);
    ASSERT_TRUE(t);
    const int a = raw_connect(t->port()), b = raw_connect(t->port());
    // Lets the table accept the first two before the third arrives, since connect() returns
    // earlier than that.
    std::this_thread::sleep_for(100ms);
    const int c = raw_connect(t->port());
    const Read r = raw_read_to_close(c, 1500ms);
    EXPECT_TRUE(r.closed);
    EXPECT_LT(r.after, 1000ms);
    for (int fd : {a, b, c}) ::close(fd);
}

TEST(NetTransport, ServesTheListedFilesOfTheSiteOnly) {
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("TEST_TMPDIR");
    // The process id keeps the folders of runs at the same time apart.
    const fs::path site = fs::path(tmp ? tmp : "/tmp") / ("net-site-" + std::to_string(::getpid()));
    fs::create_directories(site);
    std::ofstream(site / "index.html") << "<p>the page</p>\n";
    std::ofstream(site / "page.js") << "start();\n";
    // Inside the folder but not among the files served, while outside.js lies next to the folder:
    // one tests the list, the other the way out by "..".
    std::ofstream(site / "secret.txt") << "not for the network\n";
    std::ofstream(site.parent_path() / "outside.js") << "outside\n";

    auto t = table(quick_limits(), Site{site.string()});
    ASSERT_TRUE(t);
    // The target is sent exactly as written; an HTTP client library might tidy "/../" away before
    // the table saw it.
    const auto get = [&](const std::string& target, const char* method = "GET") {
        return http_get(
            t->port(), std::string(method) + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    };
    const std::string js = get("/page.js");
    EXPECT_EQ(js.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << js;
    EXPECT_NE(js.find("Content-Type: text/javascript"), std::string::npos);
    // 9 is the length of the file's text with its newline, so the body ends exactly there.
    EXPECT_EQ(js.substr(js.size() - 9), "start();\n");
    // "/" stands for index.html, and the query after it does not change which file is served.
    const std::string index = get("/?join=x");
    EXPECT_EQ(index.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(index.find("<p>the page</p>"), std::string::npos);
    const std::string head = get("/index.html", "HEAD");
    EXPECT_EQ(head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(head.find("<p>"), std::string::npos);

    for (const char* target :
         {"/../outside.js", "/%2e%2e/outside.js", "/secret.txt", "/page.css", "//page.js",
          "/page.js/", "/./page.js", "http://127.0.0.1/page.js", "/index.html%00"}) {
        SCOPED_TRACE(target);
        const std::string r = get(target);
        // All get the same answer: another spelling of a listed file, as in "//page.js", is not
        // resolved to it, and /page.css is missing simply because this folder has none.
        EXPECT_EQ(r.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << r;
        EXPECT_EQ(r.find("outside"), std::string::npos);
        EXPECT_EQ(r.find("not for the network"), std::string::npos);
    }
    EXPECT_EQ(get("/", "POST").rfind("HTTP/1.1 405", 0), 0u);
    // Only a success is ruled out; how the table answers or drops a malformed request is left
    // open.
    EXPECT_EQ(http_get(t->port(), "garbage\r\n\r\n").find("200 OK"), std::string::npos);

    // A table without the site serves nothing.
    auto bare = table(quick_limits());
    EXPECT_EQ(http_get(bare->port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n").rfind("HTTP/1.1 404", 0),
              0u);
    fs::remove_all(site);
    fs::remove(site.parent_path() / "outside.js");
}

}  // namespace
