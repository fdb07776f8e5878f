// One match on several machines over a network link (plat::net::Link): the table (the
// host, or a table served for two remote seats) and the ones who join it (a player, a
// watcher). No state is sent: the keys of the player at turn go to the others as they
// are read, with the record's marks (a busy key's wait, the game's own keys), and after
// each shot every side's state hash; a hash that differs stops the match. The table
// keeps the match's record so far and hands it to whoever joins, who plays it through
// before going on live. The link is opened by the caller, so that any transport serves.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/network/admission.h"
#include "platform/network/messages.h"
#include "platform/network/transport.h"
#include "session/keyscript.h"
#include "session/record.h"
#include "session/run.h"
#include "session/seat.h"

namespace app {

class NetMatch;

// A seat whose keys another machine types: its keys wait on the link.
class RemoteKeys final : public session::KeySource {
  public:
    RemoteKeys(NetMatch& match, int seat) : match_(match), seat_(seat) {}
    std::optional<plat::KeyRead> next_key(session::Console& io) override;
    std::optional<bool> key_waiting(session::Console& io) override;

  private:
    NetMatch& match_;
    int seat_;
};

// This machine's seat in a match with others: the local keyboard's keys, once the record
// a joiner was handed has given its own.
class OwnKeys final : public session::KeySource {
  public:
    OwnKeys(NetMatch& match, session::LocalKeys& local) : match_(match), local_(local) {}
    std::optional<plat::KeyRead> next_key(session::Console& io) override;
    std::optional<bool> key_waiting(session::Console& io) override;

  private:
    NetMatch& match_;
    session::LocalKeys& local_;
};

class NetMatch {
  public:
    enum class Side { table, player, watcher };
    struct Setup {
        Side side = Side::table;
        // The seat (0 or 1) this machine plays; none for a watcher or a served table. The
        // computer's seat at a host's table counts as its own.
        std::array<bool, 2> own{};
        std::string program, version;
        std::string code;           // the table's join code (the table)
        std::string header;         // the record's header line (the table)
        bool virtual_time = false;  // headless: a wait on the link costs no time
        std::string line_prefix;    // how lines said on standard error begin
        // How long the match waits for a player whose link broke (the table), or tries
        // the table again (a joiner).
        int drop_wait_ms = 60000;
        // The table's drop rule, once the wait for a gone player is over: the match ends
        // as won by the other, or the computer takes the seat at `drop_level`.
        bool drop_to_computer = false;
        int drop_level = 3;
        std::string token_file;  // a joiner's: where the seat's token is kept
        // The table's: the address it is joined by (HOST:PORT/CODE), kept in the window's
        // title.
        std::string join_address;
        // The clock a request for a new match is timed by.
        std::function<std::chrono::steady_clock::time_point()> clock = [] {
            return std::chrono::steady_clock::now();
        };
    };

    NetMatch(std::unique_ptr<plat::net::Link> link, Setup setup);
    ~NetMatch();
    NetMatch(const NetMatch&) = delete;
    NetMatch& operator=(const NetMatch&) = delete;

    // A joiner: waits (at most `ms`) for the table's welcome and the record so far. The
    // record's header, or why there is none (refused, no table, a record not read).
    plat::Result<session::RecordHeader> join(const plat::net::Hello& hello, int ms);
    int seat() const { return welcome_seat_; }  // the joiner's seat: 1, 2; 0 watching
    // How a joiner whose link broke reaches the table again.
    void set_reconnect(std::function<std::unique_ptr<plat::net::Link>()> f) {
        reconnect_ = std::move(f);
    }
    // What the run does by the drop rule (the table's, or as the table says it): the match
    // ends as won by the other seat than `seat`; the computer takes `seat` at `level` (and
    // types now, when the seat is at turn in a shot control).
    std::function<void(int seat)> on_forfeit;
    std::function<void(int seat, int level)> on_takeover;
    // The refusal's reason when join() was refused.
    std::optional<plat::net::RefuseReason> refuse_reason() const { return refuse_reason_; }
    // The joiner plays seat `seat` (0 or 1).
    void play_seat(int seat) { setup_.own[static_cast<std::size_t>(seat)] = true; }
    // The seats this machine plays (the computer's at a host's table among them).
    const std::array<bool, 2>& own() const { return setup_.own; }

    // The run's seats take their keys from the link where another machine types them.
    void seat_run(session::Run& g);
    session::Run* run() const { return run_; }

    // --- the key sources ---
    plat::KeyRead remote_key(session::Console& io, int seat);
    bool remote_waiting(session::Console& io, int seat);
    // R (new match) needs both seats: a player's R in a shot control, while the other
    // seat is another machine's player who has not asked within kNewMatchMs, is a request
    // (neither the key nor recorded); the second within the time is the key itself, of
    // the seat at turn, in the stream where its machine reads it.
    static constexpr int kNewMatchMs = 10000;
    static bool reset_key(std::uint16_t code);
    bool asks_new_match(std::uint16_t code) const;
    void ask_new_match(int seat);
    // The other seat's request has come while this machine's own stands: its seat at
    // turn types the R at its next shot control.
    bool new_match_due() const;
    void new_match_began() { asked_ = {}; }
    // The win display: either seat's key ends it, the first the table reads. A joiner's
    // key is sent to the table, and the one the table took comes back in its stream.
    bool win_waiting(session::Console& io);
    plat::KeyRead win_key(session::Console& io);
    bool at_win_display() const;
    // The record handed over still holds a key of this machine's seat: it is taken.
    std::optional<plat::KeyRead> handed_key(session::Console& io);
    // A key read from this machine's seat: to the others.
    void own_key(const session::ScriptKey& k);
    // F3, Shift+F3 and F5 (and F12, which never reaches the game): a player's, or a
    // watcher's, for his own screen alone, wherever the game takes them (not at the win
    // display, which any key ends for every side).
    static bool screen_key(std::uint16_t code);
    bool screen_only(std::uint16_t code) const;
    // A key this joiner's player reads now leaves the match (Esc, but while the balls roll).
    bool leaves(std::uint16_t code) const;
    // A key of this screen's own is at work (the replay, the figures): the keys it reads
    // are the local keyboard's, for this screen alone.
    void local_action(bool on) { local_action_ += on ? 1 : -1; }
    bool in_local_action() const { return local_action_ > 0; }

    // --- the shots ---
    // Shot `n` of seat `seat` has been judged: a remote shooter's busy keys, up to its
    // hash, are read into the record first.
    void shot_judged(session::Console& io, int seat, int n);
    // The state hash at rest after shot `n`: sent, and compared with the others'. The
    // match goes on once every player's hash of it has come (or his link is gone), so
    // that a shot whose hashes differ is the last one any side plays.
    void shot_hash(session::Console& io, int n, std::uint64_t hash);

    // The link's events, without waiting.
    void pump();
    // The window: the link's events wake the run's waits for a key, where they are handled
    // (a hello answered, a watcher handed the record, a leave seen) without a key read;
    // `wake` (nullptr: no more) is called from the link's thread. Headless runs wait on
    // the link alone, where their keys ask for it.
    void wake_with(std::function<void()> wake);
    // A key test of this machine's seat (its balls rolling, its win display): in the
    // window the link's events are handled there too.
    void own_key_test();

  private:
    struct Item {
        // A key; the shooter's hash of `shot`; a takeover or a forfeit the table said.
        enum class Kind { key, hash, takeover, forfeit };
        Kind kind = Kind::key;
        bool said() const { return kind == Kind::takeover || kind == Kind::forfeit; }
        int level = 0;  // a takeover's
        session::ScriptKey key;
        std::int32_t n = -1;  // the key's number in the match, as its sender counted
        int seat = 0;         // the key's seat (0 or 1); -1 from the record handed over
        std::int32_t shot = 0;
        std::uint64_t value = 0;
    };
    struct Peer {
        bool hello = false;                            // its hello is taken
        int seat = 0;                                  // 1 or 2 a player, 0 a watcher
        std::chrono::steady_clock::time_point opened;  // when its connection opened
    };

    void wait_link(session::Console& io);
    // The window's title between notices: the address to join by while a seat is free,
    // the one to watch by once none is.
    void show_address();
    std::optional<std::string> await_welcome(int ms);
    void rejoin(session::Console& io);
    // True when the seat is played again (its player back, or the computer).
    bool check_gone(session::Console& io, int seat);
    bool await_seat(session::Console& io, int seat);
    bool drop(session::Console& io, int seat);
    // A takeover or a forfeit the table said, where it stands among the keys: applied.
    void table_said(session::Console& io, const Item& item);
    void say(const std::string& line);
    void keep_token(const std::string& token);
    void on_message(plat::net::PeerId id, const std::string& text);
    void on_closed(plat::net::PeerId id, const std::string& why);
    void table_message(plat::net::PeerId id, Peer& peer, const plat::net::Message& m);
    void joiner_message(const plat::net::Message& m);
    void hand_record(const std::string& text);
    void compare(std::int32_t shot, std::uint64_t theirs, const std::string& whose);
    bool hashes_in(std::int32_t shot) const;
    void wait_hashes(session::Console& io, std::int32_t shot);
    void send_all(const plat::net::Message& m, plat::net::PeerId except = 0);
    // The table: every side is told how many watch.
    void tell_presence();
    void log_key(const session::ScriptKey& k);
    void log_line(const std::string& line);
    [[noreturn]] void gone(int seat, const std::string& why);
    [[noreturn]] void stop(const std::string& line);
    std::deque<Item>& queue_of(int seat);
    session::ScriptKey taken(Item item);
    void relay(const session::ScriptKey& k, int seat);

    std::unique_ptr<plat::net::Link> link_;
    Setup setup_;
    plat::net::Table table_;
    std::map<plat::net::PeerId, Peer> peers_;
    std::array<plat::net::PeerId, 2> seat_peer_{};  // the connection that holds a seat
    // A joiner's stream from the table (keys of the seats it does not play, the table's
    // hashes), the record handed over first; at the table each remote seat's own.
    std::array<std::deque<Item>, 2> queues_;
    std::deque<Item> stream_;
    std::size_t handed_ = 0;                      // keys of the record handed over not yet taken
    std::int32_t keys_ = 0;                       // keys of the match read so far (every seat's)
    std::map<std::int32_t, std::uint64_t> mine_;  // this side's hashes not yet compared
    std::multimap<std::int32_t, std::pair<std::uint64_t, std::string>> theirs_;
    // The last shot whose hash each remote player sent (the table), or the table sent.
    std::array<std::int32_t, 2> hashed_by_{-1, -1};
    std::int32_t table_hashed_ = -1;
    std::string log_;   // the record so far (the table), for whoever joins
    std::string line_;  // its key line being made
    // A joiner: what the table said.
    int welcome_seat_ = -1;
    std::int32_t parts_wanted_ = -1, parts_got_ = 0;
    std::string record_;
    bool handed_record_ = false;
    std::optional<session::RecordHeader> header_;
    std::optional<std::string> closed_;  // the table's link is gone, and why
    bool stopped_ = false;               // stop() has closed the connections with its line
    std::optional<std::string> refused_;
    std::optional<plat::net::RefuseReason> refuse_reason_;
    plat::net::Hello hello_;
    std::string token_;
    std::function<std::unique_ptr<plat::net::Link>()> reconnect_;
    bool rejoining_ = false;
    std::int32_t record_keys_ = 0;   // keys of the record last handed over
    std::int32_t record_shot_ = -1;  // its last hash's shot
    // A joiner's own keys and hashes as it sent them, in order, for sending again after a
    // broken link.
    std::vector<plat::net::Message> sent_;
    std::array<bool, 2> joined_once_{};  // the table: a player has taken the seat
    std::array<bool, 2> left_{};         // a player has left the match
    RemoteKeys remote_[2] = {RemoteKeys(*this, 0), RemoteKeys(*this, 1)};
    std::unique_ptr<OwnKeys> own_keys_;
    session::Run* run_ = nullptr;
    int local_action_ = 0;
    // When each seat's request for a new match was made, or heard, here.
    std::array<std::optional<std::chrono::steady_clock::time_point>, 2> asked_{};
    bool asked_live(int seat) const;
    bool in_shot_control() const;
    void heard_new_match(int seat);
    // The win display: where the key that ends it was found (-1 this machine's keyboard,
    // 0 or 1 a remote seat's queue, 2 a joiner's stream), and whether a joiner has sent
    // its key (it waits for the table's then, and sends no other).
    int win_from_ = -1;
    bool win_sent_ = false;
    bool win_sending_ = false;
    std::function<void()> wake_;   // what the link calls when it has something (the window)
    bool rejoining_link_ = false;  // a joiner tries the table again: its events wait
    std::string address_shown_;
};

// While it is held, the link wakes the run's machine (the window's waits for a key end
// for its events); it goes before the machine does.
class LinkWakesRun {
  public:
    LinkWakesRun(NetMatch& match, session::Console& io);
    ~LinkWakesRun() { match_.wake_with(nullptr); }
    LinkWakesRun(const LinkWakesRun&) = delete;
    LinkWakesRun& operator=(const LinkWakesRun&) = delete;

  private:
    NetMatch& match_;
};

// The run's hooks with the match's around them: a remote shooter's keys taken up to its
// hash before the shot's hash is written; every shot's hash sent and compared.
class NetHooks final : public session::RunHooks {
  public:
    NetHooks(session::RunHooks& next, NetMatch& match) : next_(next), match_(match) {}
    bool takes_key(const session::Run& g, std::uint16_t ch) const override {
        return next_.takes_key(g, ch);
    }
    int run_key(session::Run& g, std::uint16_t ch) override;
    void shot_begins(session::Run& g) override { next_.shot_begins(g); }
    void shot_judged(session::Run& g, const core::Verdict& v,
                     std::span<const core::ShotEvent> events) override;
    void shot_ended(session::Run& g) override;
    void match_begins(session::Run& g) override {
        match_.new_match_began();
        next_.match_begins(g);
    }
    void balls_set(session::Run& g) override { next_.balls_set(g); }

  private:
    void hash(session::Run& g);
    session::RunHooks& next_;
    NetMatch& match_;
    int hashed_ = 0;
};

}  // namespace app
