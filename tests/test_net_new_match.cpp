// R (new match) in network play needs both seats: the rule that tells a request from
// the key, on a table whose link is a fake one that hands it a joiner's messages.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/net_match.h"
#include "platform/keys.h"
#include "platform/network/messages.h"
#include "programs/qorin3/qorin3.h"
#include "session/input.h"
#include "session/run.h"
#include "tests/support/rig.h"

namespace {

namespace net = plat::net;
using Clock = std::chrono::steady_clock;

class FakeLink final : public net::Link {
  public:
    std::vector<net::LinkEvent> in;
    std::vector<std::pair<net::PeerId, std::string>> sent, closed;
    std::vector<net::LinkEvent> poll() override { return std::exchange(in, {}); }
    bool send(net::PeerId peer, std::string message) override {
        sent.emplace_back(peer, std::move(message));
        return true;
    }
    void close(net::PeerId peer, std::string reason) override {
        in.push_back({net::LinkEvent::Kind::closed, peer, reason});
        closed.emplace_back(peer, std::move(reason));
    }
    int wake_fd() const override { return -1; }
    std::uint16_t port() const override { return 0; }
};

constexpr std::uint16_t kR = plat::ascii_key('R');

// A qorin3 table whose player 1 is this machine's, at his turn in the aiming control,
// with player 2's joiner admitted on peer 1 (unless player 2 is the computer's).
struct Table {
    explicit Table(bool computer_in_seat_2) {
        app::NetMatch::Setup setup;
        setup.side = app::NetMatch::Side::table;
        setup.own = {true, computer_in_seat_2};
        setup.program = "qorin3";
        setup.version = "1.0.0";
        setup.code = "abcdef";
        setup.header = "#record v2 program=qorin3";
        setup.virtual_time = true;
        setup.clock = [this] { return now; };
        auto fake = std::make_unique<FakeLink>();
        link = fake.get();
        match = std::make_unique<app::NetMatch>(std::move(fake), std::move(setup));
        match->seat_run(g);
        g.where.place = core::Place::aiming;
        if (computer_in_seat_2) return;
        net::Hello hello;
        hello.program = "qorin3";
        hello.version = "1.0.0";
        hello.code = "abcdef";
        link->in = {{net::LinkEvent::Kind::opened, 1, "127.0.0.1"},
                    {net::LinkEvent::Kind::message, 1, net::encode(hello)}};
        match->pump();
    }
    void from_joiner(const net::Message& m) {
        link->in = {{net::LinkEvent::Kind::message, 1, net::encode(m)}};
        match->pump();
    }
    bool sent(const net::Message& m) const {
        for (const auto& [peer, text] : link->sent)
            if (text == net::encode(m)) return true;
        return false;
    }

    Clock::time_point now{};
    qorin3::Rules rules;
    session::Console io{rig::headless(), *plat::find_adapter("vga")};
    session::Run g{io, qorin3::program(), rules};
    FakeLink* link = nullptr;
    std::unique_ptr<app::NetMatch> match;
};

TEST(NetNewMatch, RAgainstTheComputerIsTheKeyAtOnce) {
    Table t(true);
    EXPECT_FALSE(t.match->asks_new_match(kR));
}

TEST(NetNewMatch, TheFirstRIsARequestTheSecondWithinTenSecondsTheKey) {
    Table t(false);
    ASSERT_EQ(session::seat_at_turn(t.g), 0);
    // R, r and Del in a shot control ask; other keys, and R while the balls roll, do not.
    for (const std::uint16_t code : {kR, plat::ascii_key('r'), plat::key::Del})
        EXPECT_TRUE(t.match->asks_new_match(code)) << code;
    EXPECT_FALSE(t.match->asks_new_match(plat::ascii_key('x')));
    t.g.where.place = core::Place::rolling;
    EXPECT_FALSE(t.match->asks_new_match(kR));
    t.g.where.place = core::Place::aiming;

    // Player 1 asks: the joiner is told.
    t.match->ask_new_match(0);
    EXPECT_TRUE(t.sent(net::NewMatch{1}));
    EXPECT_FALSE(t.match->new_match_due());
    // Player 2's request 10 s later: both stand, so player 1's machine types the R.
    t.now += std::chrono::milliseconds(app::NetMatch::kNewMatchMs);
    t.from_joiner(net::NewMatch{2});
    EXPECT_TRUE(t.link->closed.empty());
    EXPECT_TRUE(t.match->new_match_due());
    EXPECT_FALSE(t.match->asks_new_match(kR));  // an R now is the key itself
    // The new match begins: the requests are gone.
    t.match->new_match_began();
    EXPECT_FALSE(t.match->new_match_due());
    EXPECT_TRUE(t.match->asks_new_match(kR));
}

TEST(NetNewMatch, ARequestTimesOutAfterTenSeconds) {
    Table t(false);
    t.from_joiner(net::NewMatch{2});
    t.now += std::chrono::milliseconds(app::NetMatch::kNewMatchMs);
    EXPECT_FALSE(t.match->asks_new_match(kR));
    t.now += std::chrono::milliseconds(1);
    EXPECT_TRUE(t.match->asks_new_match(kR));  // alone again: a request
    // Player 1's own request, older than 10 s, no longer meets player 2's.
    t.match->ask_new_match(0);
    t.now += std::chrono::milliseconds(app::NetMatch::kNewMatchMs + 1);
    t.from_joiner(net::NewMatch{2});
    EXPECT_FALSE(t.match->new_match_due());
}

TEST(NetNewMatch, ARequestForTheOtherSeatClosesTheConnection) {
    Table t(false);
    t.from_joiner(net::NewMatch{1});
    ASSERT_EQ(t.link->closed.size(), 1u);
    EXPECT_EQ(t.link->closed[0].second, "asked for a new match for the other seat");
    EXPECT_TRUE(t.match->asks_new_match(kR));
}

}  // namespace
