// One match on several machines: the table's admission and relay, the joiner's stream,
// the remote seats' keys, and the hashes compared after every shot.
#include "app/net_match.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <variant>

#include "core/state_hash.h"
#include "platform/keys.h"
#include "platform/network/secrets.h"
#include "platform/signals.h"
#include "session/input.h"

namespace app {

namespace net = plat::net;
using session::Console;

namespace {

constexpr std::size_t kLineWidth = 100;  // the record's key lines are wrapped near this
constexpr int kCloseWaitMs = 1000;       // the goodbyes' time to leave at the run's end
// A connection that has said no hello by then is closed: one that answers its pings and
// says nothing would hold one of the table's connections for good.
constexpr auto kHelloTime = std::chrono::seconds(10);

// A key as the message carries it (a Shift held reads back as 2, as in a record).
net::Key key_message(const session::ScriptKey& k, int seat, std::int32_t n) {
    net::Key m;
    m.seat = seat;
    m.n = n;
    m.code = k.code;
    m.shift = k.shift != 0;
    m.busy = k.busy;
    m.after_ms = k.busy ? static_cast<std::int32_t>(k.after_ms) : 0;
    m.own = k.computer;
    return m;
}

session::ScriptKey script_key(const net::Key& m) {
    return {m.code, static_cast<std::uint8_t>(m.shift ? 2 : 0), m.busy, m.busy ? m.after_ms : 0,
            m.own};
}

std::string player_name(int seat) {
    return "player " + std::to_string(seat + 1);
}

}  // namespace

// --- the key sources ---

std::optional<plat::KeyRead> RemoteKeys::next_key(Console& io) {
    // This screen's replay or figures at the other's turn: its keys are the keyboard's.
    if (match_.in_local_action()) return match_.run()->local.next_key(io);
    if (match_.at_win_display()) return match_.win_key(io);
    return match_.remote_key(io, seat_);
}

std::optional<bool> RemoteKeys::key_waiting(Console& io) {
    if (match_.in_local_action()) return match_.run()->local.key_waiting(io);
    if (match_.at_win_display()) return match_.win_waiting(io);
    return match_.remote_waiting(io, seat_);
}

std::optional<plat::KeyRead> OwnKeys::next_key(Console& io) {
    if (match_.in_local_action()) return local_.next_key(io);
    if (auto k = match_.handed_key(io)) return k;
    if (match_.at_win_display()) return match_.win_key(io);
    while (true) {
        if (match_.new_match_due()) {
            const plat::KeyRead r{plat::ascii_key('R'), 0};
            io.take_key(r);
            return r;
        }
        const std::optional<plat::KeyRead> k = local_.next_key(io);
        // Taken as neither key nor record: the seat asks for a new match.
        if (k && match_.asks_new_match(k->code)) {
            match_.ask_new_match(session::seat_at_turn(*match_.run()));
            continue;
        }
        return k;
    }
}

std::optional<bool> OwnKeys::key_waiting(Console& io) {
    if (!match_.in_local_action() && match_.at_win_display()) return match_.win_waiting(io);
    match_.own_key_test();
    return local_.key_waiting(io);
}

// --- the match ---

NetMatch::NetMatch(std::unique_ptr<net::Link> link, Setup setup)
    : link_(std::move(link)), setup_(std::move(setup)) {
    table_.program = setup_.program;
    table_.version = setup_.version;
    table_.code = setup_.code;
    for (int s = 0; s < 2; ++s)
        if (setup_.own[static_cast<std::size_t>(s)]) {
            // A seat this machine plays is held for good; its token is never given.
            table_.tokens[static_cast<std::size_t>(s)] = net::new_seat_token().value_or("-");
            table_.held[static_cast<std::size_t>(s)] = true;
        }
    if (setup_.side == Side::table) log_line(setup_.header);
}

NetMatch::~NetMatch() {
    // Goodbyes: a player leaves the match, the table closes it; each connection is closed
    // once what was queued for it is sent, and the link waits a moment for that.
    try {
        std::vector<net::PeerId> open;
        if (stopped_) {
            // stop() has closed them with its line: what was queued before (the shot's
            // hash that differs) still goes, so that every side names that shot.
            if (setup_.side == Side::table)
                for (const auto& [id, peer] : peers_) open.push_back(id);
            else
                open.push_back(1);
        } else if (setup_.side == Side::table) {
            for (int s = 0; s < 2; ++s)
                if (setup_.own[static_cast<std::size_t>(s)]) send_all(net::Leave{s + 1});
            for (const auto& [id, peer] : peers_) open.push_back(id);
        } else if (!closed_) {
            if (setup_.side == Side::player && welcome_seat_ > 0)
                link_->send(1, net::encode(net::Leave{welcome_seat_}));
            open.push_back(1);
        }
        if (!stopped_)
            for (const net::PeerId id : open) link_->close(id, "the match is over here");
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseWaitMs);
        std::size_t left = open.size();
        while (left > 0 && std::chrono::steady_clock::now() < until) {
            for (const net::LinkEvent& e : link_->poll())
                if (e.kind == net::LinkEvent::Kind::closed && left > 0) --left;
            if (left == 0) break;
            net::wait_for(*link_, 20);
        }
    } catch (...) {
        // The run is over: nobody is left to tell.
    }
}

plat::Result<session::RecordHeader> NetMatch::join(const net::Hello& hello, int ms) {
    hello_ = hello;
    if (const std::optional<std::string> why = await_welcome(ms)) return plat::failure(*why);
    if (!header_) return plat::failure("the table handed over a record without its header");
    return *header_;
}

std::optional<std::string> NetMatch::await_welcome(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool sent = false;
    while (true) {
        for (const net::LinkEvent& e : link_->poll()) {
            if (e.kind == net::LinkEvent::Kind::opened) {
                link_->send(1, net::encode(hello_));
                sent = true;
            } else if (e.kind == net::LinkEvent::Kind::message) {
                on_message(e.peer, e.text);
            } else {
                closed_ = e.text;
            }
        }
        if (refused_) return refused_;
        if (handed_record_) return std::nullopt;
        if (closed_) return sent ? "the table closed the connection: " + *closed_ : *closed_;
        if (std::chrono::steady_clock::now() >= until)
            return "the table did not answer within " + std::to_string(ms / 1000) + " s";
        net::wait_for(*link_, 50);
        plat::throw_if_interrupted();
    }
}

// A joiner whose link broke: the table again, with the seat's token, until the wait is
// over. The record it hands over is the match up to where the table is: what this side
// has read of it is passed over, the rest taken as the table's keys, and what this side
// sent after it (keys, hashes) is sent again.
void NetMatch::rejoin(Console& io) {
    const std::string why = closed_.value_or("");
    // A table that closes the connection itself means it (the match stopped or over); a
    // link that broke is tried again.
    const bool closed_by_table = why.rfind("closed by the peer", 0) == 0;
    if (!reconnect_ || token_.empty() || setup_.side != Side::player || closed_by_table)
        gone(-1, why);
    say("the link to the table broke (" + why + "); joining it again");
    // The connections tried meanwhile are read here alone, not where a wake-up comes.
    struct Trying {
        bool& on;
        explicit Trying(bool& flag) : on(flag) { on = true; }
        ~Trying() { on = false; }
        Trying(const Trying&) = delete;
        Trying& operator=(const Trying&) = delete;
    } trying(rejoining_link_);
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(setup_.drop_wait_ms);
    hello_.token = token_;
    while (true) {
        link_.reset();
        link_ = reconnect_();
        if (wake_) link_->set_wake(wake_);
        closed_.reset();
        refused_.reset();
        refuse_reason_.reset();
        welcome_seat_ = -1;
        parts_wanted_ = -1;
        parts_got_ = 0;
        record_.clear();
        handed_record_ = false;
        rejoining_ = true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        const std::optional<std::string> failed =
            await_welcome(static_cast<int>(std::max<std::int64_t>(left, 1)));
        rejoining_ = false;
        if (!failed) break;
        // The table may not have seen the broken link yet: its seat is still held.
        const bool retry = !refuse_reason_ || *refuse_reason_ == net::RefuseReason::seat_busy;
        if (!retry || std::chrono::steady_clock::now() >= until) gone(-1, *failed);
        // A moment before the next try, the window kept alive.
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (std::chrono::steady_clock::now() < next) {
            link_->poll();  // what the connection that failed still says goes
            net::wait_for(*link_, 15);
            if (setup_.virtual_time)
                plat::throw_if_interrupted();
            else
                io.wait_keys_dropped(0, true);
        }
    }
    // What the table has not read yet, from the first key or hash past its record, in the
    // order it was sent (a key it still holds from before is passed over there).
    std::size_t from = sent_.size();
    for (std::size_t i = 0; i < sent_.size() && from == sent_.size(); ++i) {
        if (const auto* k = std::get_if<net::Key>(&sent_[i]); k && k->n >= record_keys_) from = i;
        if (const auto* h = std::get_if<net::ShotHash>(&sent_[i]); h && h->shot > record_shot_)
            from = i;
    }
    for (std::size_t i = from; i < sent_.size(); ++i) link_->send(1, net::encode(sent_[i]));
    say("back at the table");
}

void NetMatch::say(const std::string& line) {
    std::fprintf(stderr, "%s%s\n", setup_.line_prefix.c_str(), line.c_str());
    if (run_) run_->io.notice(line);
}

// The table waits for a seat whose player has gone (his link broke, or he left), until
// he is back (true) or the wait is over.
bool NetMatch::await_seat(Console& io, int seat) {
    const auto s = static_cast<std::size_t>(seat);
    const int wait = setup_.drop_wait_ms;
    say(player_name(seat) + (left_[s] ? " has left" : "'s link broke") +
        ": the match waits up to " + std::to_string(wait / 1000) + " s for them");
    send_all(
        net::Pause{seat + 1, left_[s] ? net::PauseReason::left : net::PauseReason::link, wait});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    while (seat_peer_[s] == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            say(player_name(seat) + " did not come back within " + std::to_string(wait / 1000) +
                " s");
            return false;
        }
        wait_link(io);
        pump();
    }
    send_all(net::Resume{seat + 1});
    say(player_name(seat) + " is back");
    return true;
}

// The drop rule at the table: the computer takes the seat (true: ask the seat again), or
// the match ends as won by the other player. Either is one line of the record, said to
// every joiner where it stands among the keys.
bool NetMatch::drop(Console& io, int seat) {
    const auto s = static_cast<std::size_t>(seat);
    const bool takeover =
        setup_.drop_to_computer && run_ && run_->where.place != core::Place::handicap_entry;
    if (takeover) {
        const std::string line = "#takeover seat=" + std::to_string(seat + 1) +
                                 " level=" + std::to_string(setup_.drop_level);
        if (plat::Result<> r = io.record.note(line); !r) throw r.refusal();
        log_line(line);
        send_all(net::Takeover{seat + 1, setup_.drop_level});
        say(player_name(seat) + "'s seat goes to the computer, at level " +
            std::to_string(setup_.drop_level));
        setup_.own[s] = true;
        table_.held[s] = true;
        run_->seats[s].keys = own_keys_.get();
        show_address();
        if (on_takeover) on_takeover(seat, setup_.drop_level);
        return true;
    }
    const std::string line = "#forfeit seat=" + std::to_string(seat + 1);
    if (plat::Result<> r = io.record.note(line); !r) throw r.refusal();
    log_line(line);
    send_all(net::Forfeit{seat + 1});
    say(player_name(1 - seat) + " wins the match: " + player_name(seat) + " has gone");
    if (on_forfeit) on_forfeit(seat);
    throw plat::Quit{};
}

void NetMatch::table_said(Console& io, const Item& item) {
    const int seat = item.seat;
    if (item.kind == Item::Kind::takeover) {
        const std::string line =
            "#takeover seat=" + std::to_string(seat + 1) + " level=" + std::to_string(item.level);
        if (plat::Result<> r = io.record.note(line); !r) throw r.refusal();
        say(player_name(seat) + "'s seat goes to the computer, at level " +
            std::to_string(item.level));
        return;
    }
    if (plat::Result<> r = io.record.note("#forfeit seat=" + std::to_string(seat + 1)); !r)
        throw r.refusal();
    say(player_name(1 - seat) + " wins the match: " + player_name(seat) + " has gone");
    if (on_forfeit) on_forfeit(seat);
    throw plat::Quit{};
}

// A seat's player is gone (left, or his link broke) or the table is: the match waits for
// him, joins again, or goes by the drop rule. True when the seat is this machine's now.
bool NetMatch::check_gone(Console& io, int seat) {
    const auto s = static_cast<std::size_t>(seat);
    if (setup_.side == Side::table) {
        // Before its player first comes, a seat is simply waited for.
        if (seat_peer_[s] != 0 || !joined_once_[s] || setup_.own[s]) return setup_.own[s];
        // A match already won (its win display waits for a key) stays as it was won.
        if (run_ && run_->m.win == 1) {
            say(player_name(seat) + " has gone; the match was over: the run ends here");
            throw plat::Quit{};
        }
        if (await_seat(io, seat)) return false;
        return drop(io, seat);
    }
    if (closed_) rejoin(io);
    return false;
}

void NetMatch::seat_run(session::Run& g) {
    run_ = &g;
    own_keys_ = std::make_unique<OwnKeys>(*this, g.local);
    for (int s = 0; s < 2; ++s)
        g.seats[static_cast<std::size_t>(s)].keys =
            setup_.own[static_cast<std::size_t>(s)]
                ? static_cast<session::KeySource*>(own_keys_.get())
                : static_cast<session::KeySource*>(&remote_[s]);
    g.io.key_read = [this](const session::ScriptKey& k) { own_key(k); };
    g.io.screen_only = [this](std::uint16_t code) {
        if (leaves(code)) throw plat::Quit{};  // before it is recorded or sent
        return screen_only(code);
    };
    // While the other's keys come: a player not at turn asks for a new match with R, and
    // anyone's F3, Shift+F3 or F5 shows this screen its replay or figures at once.
    g.io.key_dropped = [this](plat::KeyRead k) {
        if (!in_shot_control() || in_local_action()) return;
        const int turn = session::seat_at_turn(*run_);
        if (screen_key(k.code) && k.code != plat::key::F12 &&
            !setup_.own[static_cast<std::size_t>(turn)] && run_->hooks &&
            run_->hooks->takes_key(*run_, k.code)) {
            run_->hooks->run_key(*run_, k.code);  // NetHooks: on this screen alone
            return;
        }
        if (!reset_key(k.code)) return;
        const int other = 1 - turn;
        if (!setup_.own[static_cast<std::size_t>(1 - other)] &&
            setup_.own[static_cast<std::size_t>(other)])
            ask_new_match(other);
    };
    g.io.woken = [this] { own_key_test(); };
    show_address();
}

void NetMatch::wake_with(std::function<void()> wake) {
    wake_ = std::move(wake);
    link_->set_wake(wake_);
}

LinkWakesRun::LinkWakesRun(NetMatch& match, Console& io) : match_(match) {
    plat::Platform& machine = io.machine();
    match_.wake_with([&machine] { machine.wake(); });
}

void NetMatch::own_key_test() {
    if (!setup_.virtual_time && !rejoining_link_) pump();
}

void NetMatch::show_address() {
    if (setup_.side != Side::table || setup_.join_address.empty() || !run_) return;
    bool free = false;
    for (std::size_t s = 0; s < 2; ++s) free = free || (!setup_.own[s] && seat_peer_[s] == 0);
    const std::string text = free ? "join with --join " + setup_.join_address
                                  : "watch with --watch " + setup_.join_address;
    if (text == address_shown_) return;
    address_shown_ = text;
    run_->io.standing_note(text);
}

std::deque<NetMatch::Item>& NetMatch::queue_of(int seat) {
    return setup_.side == Side::table ? queues_[static_cast<std::size_t>(seat)] : stream_;
}

// Waits until the link has something (or a moment has passed), the window kept alive.
void NetMatch::wait_link(Console& io) {
    if (setup_.virtual_time) {
        net::wait_for(*link_, 200);
        plat::throw_if_interrupted();
    } else {
        net::wait_for(*link_, 15);
        io.wait_keys_dropped(0, true);
    }
}

session::ScriptKey NetMatch::taken(Item item) {
    if (item.seat < 0 && handed_ > 0) --handed_;
    ++keys_;
    if (setup_.side == Side::table) {
        log_key(item.key);
        relay(item.key, item.seat);
    }
    return item.key;
}

void NetMatch::relay(const session::ScriptKey& k, int seat) {
    // The key that ends the win display goes back to its sender too: it counts.
    const net::PeerId origin =
        at_win_display() ? net::PeerId{0} : seat_peer_[static_cast<std::size_t>(seat)];
    send_all(key_message(k, seat + 1, keys_ - 1), origin);
}

plat::KeyRead NetMatch::remote_key(Console& io, int seat) {
    std::deque<Item>& q = queue_of(seat);
    while (true) {
        pump();
        // A key sent again after a broken link, already read, goes.
        while (!q.empty() &&
               (q.front().kind != Item::Kind::key || (q.front().n >= 0 && q.front().n < keys_))) {
            const Item item = q.front();
            q.pop_front();
            if (item.said()) table_said(io, item);
        }
        if (!q.empty()) {
            const session::ScriptKey k = taken(q.front());
            q.pop_front();
            io.take_key(k);
            return {k.code, k.shift};
        }
        if (check_gone(io, seat)) {
            // The computer has the seat now: its keys, typed, else this machine's.
            session::Seat& now = run_->seats[static_cast<std::size_t>(seat)];
            if (const auto k = now.typed.next_key(io)) return *k;
            return own_keys_->next_key(io).value();
        }
        wait_link(io);
    }
}

bool NetMatch::remote_waiting(Console& io, int seat) {
    std::deque<Item>& q = queue_of(seat);
    pump();
    if (!q.empty() && q.front().kind == Item::Kind::key) {
        const Item& front = q.front();
        return front.key.busy && front.key.after_ms <= io.waited();
    }
    return false;
}

bool NetMatch::at_win_display() const {
    return run_ && run_->where.place == core::Place::win_display;
}

bool NetMatch::win_waiting(Console& io) {
    const int turn = session::seat_at_turn(*run_);
    const bool plays = setup_.own[0] || setup_.own[1];
    while (true) {
        pump();
        // Its time not yet come: a key of the other side read there later than now.
        bool pending = false;
        // The shot's hash has been taken: what is left of it goes, and keys sent again.
        const auto front_key = [&](std::deque<Item>& q) {
            while (!q.empty() && (q.front().kind != Item::Kind::key ||
                                  (q.front().n >= 0 && q.front().n < keys_))) {
                const Item item = q.front();
                q.pop_front();
                if (item.said()) table_said(io, item);
            }
            if (q.empty()) return false;
            if (!q.front().key.busy || q.front().key.after_ms <= io.waited()) return true;
            pending = true;
            return false;
        };
        if (setup_.side == Side::table) {
            if (plays && run_->local.key_waiting(io).value_or(false)) {
                win_from_ = -1;
                return true;
            }
            for (int s = 0; s < 2; ++s)
                if (!setup_.own[static_cast<std::size_t>(s)] &&
                    front_key(queues_[static_cast<std::size_t>(s)])) {
                    win_from_ = s;
                    return true;
                }
        } else {
            if (front_key(stream_)) {
                win_from_ = 2;
                return true;
            }
            if (setup_.side == Side::player && !win_sent_ && !pending &&
                run_->local.key_waiting(io).value_or(false)) {
                // The joiner's key goes to the table, which says which key counts.
                const auto waited = io.waited();
                win_sending_ = true;
                const plat::KeyRead read = run_->local.next_key(io).value();
                win_sending_ = false;
                session::ScriptKey k{read.code, read.shift, true};
                k.after_ms = waited;
                const net::Key m = key_message(k, welcome_seat_, keys_);
                sent_.push_back(m);
                link_->send(1, net::encode(m));
                win_sent_ = true;
                continue;
            }
        }
        if (pending) return false;  // its time comes as the display blinks
        if (win_sent_) {
            if (closed_) rejoin(io);
            wait_link(io);
            continue;
        }
        if (!setup_.virtual_time) return false;
        // A headless run whose own player won, or whose script has a key to come as the
        // display blinks, blinks on; one whose opponent won waits on the link for the key
        // that ends it (its clock costs nothing meanwhile).
        const session::ScriptSource* script = io.script();
        if (setup_.own[static_cast<std::size_t>(turn)] || (plays && script && script->next_busy()))
            return false;
        if (check_gone(io, turn)) return false;  // the computer's seat now
        wait_link(io);
    }
}

plat::KeyRead NetMatch::win_key(Console& io) {
    while (!win_waiting(io)) {
        io.wait(20);
    }
    win_sent_ = false;
    if (win_from_ < 0) return run_->local.next_key(io).value();
    std::deque<Item>& q = win_from_ == 2 ? stream_ : queues_[static_cast<std::size_t>(win_from_)];
    const session::ScriptKey k = taken(q.front());
    q.pop_front();
    io.take_key(k);
    return {k.code, k.shift};
}

std::optional<plat::KeyRead> NetMatch::handed_key(Console& io) {
    while (handed_ > 0) {
        if (stream_.empty()) {
            handed_ = 0;
            break;
        }
        Item item = stream_.front();
        stream_.pop_front();
        if (item.said()) table_said(io, item);
        if (item.kind != Item::Kind::key) continue;
        const session::ScriptKey k = taken(item);
        io.take_key(k);
        return plat::KeyRead{k.code, k.shift};
    }
    return std::nullopt;
}

void NetMatch::own_key(const session::ScriptKey& k) {
    const int seat = run_ ? session::seat_at_turn(*run_) : 0;
    // The handicap entry's key is of the player whose handicap is typed.
    int of = run_ && run_->where.place == core::Place::handicap_entry ? run_->where.player : seat;
    // The win display's key is of this machine's player, whoever won.
    if (at_win_display() && !setup_.own[static_cast<std::size_t>(of)]) of = 1 - of;
    ++keys_;
    if (setup_.side == Side::table) {
        log_key(k);
        send_all(key_message(k, of + 1, keys_ - 1));
    } else if (setup_.side == Side::player) {
        const net::Key m = key_message(k, of + 1, keys_ - 1);
        sent_.push_back(m);
        link_->send(1, net::encode(m));
    }
    pump();
}

// A joiner's Esc leaves the match (the table goes on to its drop rule): it is neither
// sent nor recorded, so that it never ends the table's run. One read while the balls roll
// is passed over by the game, as on one machine; in the replay or the figures it is
// theirs.
bool NetMatch::leaves(std::uint16_t code) const {
    return code == plat::key::Esc && setup_.side == Side::player && !in_local_action() &&
           !(run_ && run_->where.place == core::Place::rolling);
}

bool NetMatch::screen_key(std::uint16_t code) {
    return code == plat::key::F3 || code == plat::key::ShiftF3 || code == plat::key::F(5) ||
           code == plat::key::F12;
}

bool NetMatch::reset_key(std::uint16_t code) {
    return code == plat::ascii_key('r') || code == plat::ascii_key('R') || code == plat::key::Del;
}

bool NetMatch::in_shot_control() const {
    if (!run_) return false;
    const core::Place at = run_->where.place;
    return at == core::Place::aiming || at == core::Place::force || at == core::Place::spin ||
           at == core::Place::masse;
}

bool NetMatch::asked_live(int seat) const {
    const auto& at = asked_[static_cast<std::size_t>(seat)];
    return at && setup_.clock() - *at <= std::chrono::milliseconds(kNewMatchMs);
}

bool NetMatch::asks_new_match(std::uint16_t code) const {
    if (!reset_key(code) || !in_shot_control() || in_local_action()) return false;
    const int other = 1 - session::seat_at_turn(*run_);
    return !setup_.own[static_cast<std::size_t>(other)] && !asked_live(other);
}

bool NetMatch::new_match_due() const {
    if (!in_shot_control()) return false;
    const int turn = session::seat_at_turn(*run_);
    return setup_.own[static_cast<std::size_t>(turn)] && asked_live(turn) && asked_live(1 - turn);
}

// This machine's player asks for a new match: the others are told, and the asker's
// screen says what it waits for.
void NetMatch::ask_new_match(int seat) {
    asked_[static_cast<std::size_t>(seat)] = setup_.clock();
    if (setup_.side == Side::table)
        send_all(net::NewMatch{seat + 1});
    else if (setup_.side == Side::player)
        link_->send(1, net::encode(net::NewMatch{seat + 1}));
    say("a new match once " + player_name(1 - seat) + " also presses R within " +
        std::to_string(kNewMatchMs / 1000) + " s");
}

void NetMatch::heard_new_match(int seat) {
    asked_[static_cast<std::size_t>(seat)] = setup_.clock();
    say(player_name(seat) + " asks for a new match: R within " +
        std::to_string(kNewMatchMs / 1000) + " s agrees");
}

bool NetMatch::screen_only(std::uint16_t code) const {
    if (in_local_action() || win_sending_ || asks_new_match(code)) return true;
    return screen_key(code) && !(run_ && run_->where.place == core::Place::win_display);
}

void NetMatch::shot_judged(Console& io, int seat, int n) {
    if (setup_.own[static_cast<std::size_t>(seat)]) return;
    std::deque<Item>& q = queue_of(seat);
    while (true) {
        pump();
        while (!q.empty()) {
            Item item = q.front();
            q.pop_front();
            if (item.said()) {
                table_said(io, item);
                continue;
            }
            if (item.kind == Item::Kind::hash) {
                if (item.shot == n) return;
                continue;
            }
            if (item.n >= 0 && item.n < keys_) continue;  // sent again, already read
            if (!item.key.busy)
                stop("shot " + std::to_string(n) + ": " + player_name(seat) +
                     "'s keys go on before the shot's end");
            // A key of the rolling balls that came after this machine's roll: in the record
            // where it was read.
            io.take_key(taken(item));
        }
        // The computer has the seat: what its player typed of this shot is all there is.
        if (check_gone(io, seat)) return;
        wait_link(io);
    }
}

void NetMatch::shot_hash(Console& io, int n, std::uint64_t hash) {
    if (setup_.side == Side::table) {
        int seat = 0;
        for (int s = 0; s < 2; ++s)
            if (setup_.own[static_cast<std::size_t>(s)]) seat = s + 1;
        log_line("#hash " + std::to_string(n) + " " + core::hash_text(hash));
        send_all(net::ShotHash{seat, n, hash});
    } else if (setup_.side == Side::player) {
        const net::ShotHash m{welcome_seat_, n, hash};
        sent_.push_back(m);
        link_->send(1, net::encode(m));
    }
    mine_[n] = hash;
    const auto range = theirs_.equal_range(n);
    std::vector<std::pair<std::uint64_t, std::string>> found;
    for (auto it = range.first; it != range.second; ++it) found.push_back(it->second);
    theirs_.erase(n);
    for (const auto& [h, who] : found) compare(n, h, who);
    // Hashes far behind are of no more use.
    while (!mine_.empty() && mine_.begin()->first + 1000 < n) mine_.erase(mine_.begin());
    wait_hashes(io, n);
}

// Whether every player that can send a hash of `shot` has: at the table each remote
// seat's player while his link holds, at a joiner the table. A watcher sends none.
bool NetMatch::hashes_in(std::int32_t shot) const {
    if (setup_.side == Side::watcher) return true;
    if (setup_.side == Side::player) return closed_.has_value() || table_hashed_ >= shot;
    for (std::size_t s = 0; s < 2; ++s)
        if (!setup_.own[s] && seat_peer_[s] != 0 && !left_[s] && hashed_by_[s] < shot) return false;
    return true;
}

// The others' hashes of the shot, waited for with the window kept alive and the keys
// typed meanwhile kept for the next shot: they come about as soon as this machine's own,
// every side playing the same shot at the same pace.
void NetMatch::wait_hashes(Console& io, std::int32_t shot) {
    while (true) {
        pump();
        if (hashes_in(shot)) return;
        net::wait_for(*link_, setup_.virtual_time ? 200 : 15);
        plat::throw_if_interrupted();
        if (!setup_.virtual_time) io.machine().wait(0);
    }
}

void NetMatch::compare(std::int32_t shot, std::uint64_t h, const std::string& whose) {
    const auto it = mine_.find(shot);
    if (it == mine_.end()) {
        theirs_.emplace(shot, std::make_pair(h, whose));
        return;
    }
    if (it->second == h) return;
    stop("shot " + std::to_string(shot) + " differs between the machines: state hash " +
         core::hash_text(it->second) + " here, " + core::hash_text(h) + " at " + whose);
}

// --- the link's events ---

void NetMatch::pump() {
    for (const net::LinkEvent& e : link_->poll()) {
        switch (e.kind) {
            case net::LinkEvent::Kind::opened:
                if (setup_.side == Side::table)
                    peers_[e.peer] = Peer{false, 0, std::chrono::steady_clock::now()};
                break;
            case net::LinkEvent::Kind::message:
                on_message(e.peer, e.text);
                break;
            case net::LinkEvent::Kind::closed:
                on_closed(e.peer, e.text);
                break;
        }
    }
    if (setup_.side != Side::table) return;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = peers_.begin(); it != peers_.end();) {
        if (!it->second.hello && now - it->second.opened >= kHelloTime) {
            link_->close(it->first, "sent no hello within 10 s");
            it = peers_.erase(it);
        } else {
            ++it;
        }
    }
}

void NetMatch::on_message(net::PeerId id, const std::string& text) {
    const auto m = net::decode(text);
    if (setup_.side != Side::table) {
        if (!m) {
            closed_ = "the table sent what this program does not read: " + m.refusal().why;
            link_->close(1, m.refusal().why);
            return;
        }
        joiner_message(*m);
        return;
    }
    const auto it = peers_.find(id);
    if (it == peers_.end()) return;
    Peer& peer = it->second;
    if (!peer.hello) {
        net::Refuse refuse;
        if (!m || !std::holds_alternative<net::Hello>(*m)) {
            refuse = net::refuse_unread(table_);
        } else {
            const std::string fresh = net::new_seat_token().value_or("");
            const auto answer = net::admit(table_, std::get<net::Hello>(*m), fresh);
            if (const auto* w = std::get_if<net::Welcome>(&answer)) {
                net::Welcome welcome = *w;
                const std::string so_far = log_ + (line_.empty() ? "" : line_ + "\n");
                const std::vector<net::RecordPart> parts = net::record_parts(so_far);
                welcome.record_parts = static_cast<std::int32_t>(parts.size());
                peer.hello = true;
                peer.seat = welcome.seat;
                if (welcome.seat > 0) {
                    const auto s = static_cast<std::size_t>(welcome.seat - 1);
                    table_.tokens[s] = welcome.token;
                    table_.held[s] = true;
                    seat_peer_[s] = id;
                    joined_once_[s] = true;
                    left_[s] = false;
                }
                link_->send(id, net::encode(welcome));
                for (const net::RecordPart& p : parts) link_->send(id, net::encode(p));
                const std::string who = welcome.seat > 0
                                            ? player_name(welcome.seat - 1) + " has joined"
                                            : "a watcher has joined";
                std::fprintf(stderr, "%s%s\n", setup_.line_prefix.c_str(), who.c_str());
                if (run_) run_->io.notice(who);
                if (welcome.seat == 0) tell_presence();
                show_address();
                return;
            }
            refuse = std::get<net::Refuse>(answer);
        }
        link_->send(id, net::encode(refuse));
        link_->close(id, net::refuse_line(refuse));
        peers_.erase(it);
        return;
    }
    if (!m) {
        link_->close(id, "sent what the table does not read: " + m.refusal().why);
        return;
    }
    if (peer.seat == 0) {
        // A watcher's presence is its connection: it sends nothing.
        link_->close(id, "a watcher sends nothing");
        return;
    }
    table_message(id, peer, *m);
}

void NetMatch::table_message(net::PeerId id, Peer& peer, const net::Message& m) {
    const int seat = peer.seat - 1;
    if (const auto* k = std::get_if<net::Key>(&m)) {
        if (k->seat != peer.seat) {
            link_->close(id, "sent a key for the other seat");
            return;
        }
        // A player's replay and figures are his screen's alone: such a key goes no
        // further.
        if (screen_key(k->code) && !k->busy) return;
        // Nor does a player's Esc (a joiner leaves by `leave`): it never ends this run.
        if (k->code == plat::key::Esc && !k->busy) return;
        Item item;
        item.key = script_key(*k);
        item.seat = seat;
        item.n = k->n;
        queues_[static_cast<std::size_t>(seat)].push_back(item);
    } else if (const auto* h = std::get_if<net::ShotHash>(&m)) {
        Item item;
        item.kind = Item::Kind::hash;
        item.shot = h->shot;
        item.value = h->hash;
        item.seat = seat;
        queues_[static_cast<std::size_t>(seat)].push_back(item);
        auto& last = hashed_by_[static_cast<std::size_t>(seat)];
        last = std::max(last, h->shot);
        compare(h->shot, h->hash, player_name(seat) + "'s machine");
    } else if (std::holds_alternative<net::Leave>(m)) {
        left_[static_cast<std::size_t>(seat)] = true;
        send_all(net::Leave{peer.seat}, id);
    } else if (const auto* r = std::get_if<net::NewMatch>(&m)) {
        if (r->seat != peer.seat) {
            link_->close(id, "asked for a new match for the other seat");
            return;
        }
        heard_new_match(seat);
        send_all(*r, id);
    }
}

void NetMatch::joiner_message(const net::Message& m) {
    if (const auto* r = std::get_if<net::Refuse>(&m)) {
        refused_ = net::refuse_line(*r);
        refuse_reason_ = r->reason;
    } else if (const auto* w = std::get_if<net::Welcome>(&m)) {
        if (!w->token.empty()) keep_token(w->token);
        welcome_seat_ = w->seat;
        parts_wanted_ = w->record_parts;
        if (parts_wanted_ == 0) hand_record("");
    } else if (const auto* p = std::get_if<net::RecordPart>(&m)) {
        if (handed_record_ || p->part != parts_got_) {
            closed_ = "the table sent the record out of order";
            return;
        }
        record_ += p->text;
        if (++parts_got_ == parts_wanted_) hand_record(record_);
    } else if (const auto* k = std::get_if<net::Key>(&m)) {
        Item item;
        item.key = script_key(*k);
        item.seat = k->seat - 1;
        stream_.push_back(item);
    } else if (const auto* h = std::get_if<net::ShotHash>(&m)) {
        Item item;
        item.kind = Item::Kind::hash;
        item.shot = h->shot;
        item.value = h->hash;
        stream_.push_back(item);
        table_hashed_ = std::max(table_hashed_, h->shot);
        compare(h->shot, h->hash, "the table");
    } else if (const auto* p = std::get_if<net::Presence>(&m)) {
        // On this screen only: who watches is no part of the match.
        if (run_)
            run_->io.notice(p->watchers == 0   ? std::string("no one watching")
                            : p->watchers == 1 ? std::string("1 watching")
                                               : std::to_string(p->watchers) + " watching");
    } else if (const auto* l = std::get_if<net::Leave>(&m)) {
        left_[static_cast<std::size_t>(l->seat - 1)] = true;
        say(player_name(l->seat - 1) + " left the match");
    } else if (const auto* r = std::get_if<net::NewMatch>(&m)) {
        if (!setup_.own[static_cast<std::size_t>(r->seat - 1)]) heard_new_match(r->seat - 1);
    } else if (const auto* t = std::get_if<net::Takeover>(&m)) {
        Item item;
        item.kind = Item::Kind::takeover;
        item.seat = t->seat - 1;
        item.level = t->level;
        stream_.push_back(item);
    } else if (const auto* f = std::get_if<net::Forfeit>(&m)) {
        Item item;
        item.kind = Item::Kind::forfeit;
        item.seat = f->seat - 1;
        stream_.push_back(item);
    }
}

// The record so far: its header, and its keys and hashes before the live ones.
void NetMatch::keep_token(const std::string& token) {
    token_ = token;
    if (setup_.token_file.empty()) return;
    const int fd =
        ::open(setup_.token_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string line = token + "\n";
    const bool written =
        fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0) ::close(fd);
    if (!written) say("cannot keep the seat's token in '" + plat::shown(setup_.token_file) + "'");
}

void NetMatch::hand_record(const std::string& text) {
    handed_record_ = true;
    // Coming back, this side has read the first keys_ keys of the match already.
    std::int32_t skip = rejoining_ ? keys_ : 0;
    stream_.clear();
    handed_ = 0;
    record_keys_ = 0;
    record_shot_ = -1;
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            first = false;
            const auto lines = session::read_record_lines(line + "\n");
            if (lines && lines->header) header_ = *lines->header;
            continue;
        }
        if (line.rfind("#hash ", 0) == 0) {
            const auto lines = session::read_record_lines(line + "\n");
            if (!lines || lines->hashes.size() != 1) {
                refused_ = "the table handed over a record line this program does not read";
                return;
            }
            Item item;
            item.kind = Item::Kind::hash;
            item.shot = lines->hashes.begin()->first;
            item.value = lines->hashes.begin()->second;
            record_shot_ = item.shot;
            table_hashed_ = std::max(table_hashed_, item.shot);
            if (skip > 0) continue;  // the end of a shot this side has played
            stream_.push_back(item);
            compare(item.shot, item.value, "the record handed over");
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const auto keys = session::parse_keyscript(line);
        if (!keys) {
            refused_ = "the table handed over a record line this program does not read";
            return;
        }
        for (const session::ScriptKey& k : *keys) {
            ++record_keys_;
            if (skip > 0) {
                --skip;
                continue;
            }
            Item item;
            item.key = k;
            item.seat = -1;
            stream_.push_back(item);
            ++handed_;
        }
    }
}

void NetMatch::on_closed(net::PeerId id, const std::string& why) {
    if (setup_.side != Side::table) {
        if (!closed_) closed_ = why;
        return;
    }
    const auto it = peers_.find(id);
    if (it == peers_.end()) return;
    if (it->second.seat > 0) {
        const auto s = static_cast<std::size_t>(it->second.seat - 1);
        if (seat_peer_[s] == id) {
            seat_peer_[s] = 0;
            table_.held[s] = false;
            show_address();
        }
    }
    const bool watcher = it->second.hello && it->second.seat == 0;
    peers_.erase(it);
    if (watcher) tell_presence();
}

void NetMatch::tell_presence() {
    std::int32_t watchers = 0;
    for (const auto& [id, peer] : peers_) watchers += peer.hello && peer.seat == 0 ? 1 : 0;
    send_all(net::Presence{watchers});
}

void NetMatch::send_all(const net::Message& m, net::PeerId except) {
    const std::string text = net::encode(m);
    for (const auto& [id, peer] : peers_)
        if (peer.hello && id != except) link_->send(id, text);
}

void NetMatch::log_key(const session::ScriptKey& k) {
    const std::string t = session::key_token(k);
    if (!line_.empty() && line_.size() + 1 + t.size() > kLineWidth) {
        log_ += line_ + "\n";
        line_.clear();
    }
    if (!line_.empty()) line_ += ' ';
    line_ += t;
}

void NetMatch::log_line(const std::string& line) {
    if (!line_.empty()) {
        log_ += line_ + "\n";
        line_.clear();
    }
    log_ += line + "\n";
}

void NetMatch::gone(int seat, const std::string& why) {
    const std::string line =
        seat >= 0 ? player_name(seat) + " " + why : "the table is gone: " + why;
    std::fprintf(stderr, "%s%s\n", setup_.line_prefix.c_str(), line.c_str());
    if (run_) run_->io.notice(line);
    throw plat::Quit{};
}

void NetMatch::stop(const std::string& line) {
    if (setup_.side == Side::table)
        for (const auto& [id, peer] : peers_) link_->close(id, line);
    else
        link_->close(1, line);
    closed_ = line;
    stopped_ = true;
    throw plat::Stop{plat::failure(line)};
}

// --- the hooks ---

int NetHooks::run_key(session::Run& g, std::uint16_t ch) {
    if (!NetMatch::screen_key(ch)) return next_.run_key(g, ch);
    // The replay and the figures on this screen alone, the key that ends them with them.
    struct Local {
        NetMatch& m;
        explicit Local(NetMatch& match) : m(match) { m.local_action(true); }
        ~Local() { m.local_action(false); }
        Local(const Local&) = delete;
        Local& operator=(const Local&) = delete;
    } local(match_);
    return next_.run_key(g, ch);
}

void NetHooks::shot_judged(session::Run& g, const core::Verdict& v,
                           std::span<const core::ShotEvent> events) {
    match_.shot_judged(g.io, g.where.player, g.shots);
    next_.shot_judged(g, v, events);
    if (v.win) hash(g);
}

void NetHooks::shot_ended(session::Run& g) {
    // The shot's hash line in this side's record first, so that a record that stops at a
    // shot whose hashes differ holds its own hash of it.
    next_.shot_ended(g);
    hash(g);
}

void NetHooks::hash(session::Run& g) {
    if (hashed_ == g.shots) return;
    hashed_ = g.shots;
    match_.shot_hash(g.io, g.shots, core::state_hash(g.b, g.m, g.m.finish, g.shots));
}

}  // namespace app
