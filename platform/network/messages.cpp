// The messages' JSON form: a flat object, every field a number, a string or a boolean.
#include "platform/network/messages.h"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace plat::net {

namespace {

using nlohmann::json;

// The names of the enumerations as they stand in the text, in their declared order.
constexpr std::array<std::string_view, 2> kRoles = {"play", "watch"};
// Both directions go by position: name_of indexes with the enumerator, and one_of's index is cast
// back to it. A reordering changes the meaning of messages.
constexpr std::array<std::string_view, 8> kReasons = {
    "protocol", "program", "version", "code", "full", "token", "seat_busy", "message"};
constexpr std::array<std::string_view, 2> kPauses = {"link", "left"};

// The enumerator is the index, with no bounds check, so every enumerator needs its entry in the
// array.
template <class E, std::size_t N>
std::string_view name_of(E e, const std::array<std::string_view, N>& names) {
    return names[static_cast<std::size_t>(e)];
}

// The text of "t" for each message. decode and read_fields compare against these same words, so a
// name changed here must change there too.
struct TypeName {
    std::string_view operator()(const Hello&) const { return "hello"; }
    std::string_view operator()(const Refuse&) const { return "refuse"; }
    std::string_view operator()(const Welcome&) const { return "welcome"; }
    std::string_view operator()(const RecordPart&) const { return "record"; }
    std::string_view operator()(const Key&) const { return "key"; }
    std::string_view operator()(const ShotHash&) const { return "hash"; }
    std::string_view operator()(const Presence&) const { return "presence"; }
    std::string_view operator()(const Pause&) const { return "pause"; }
    std::string_view operator()(const Resume&) const { return "resume"; }
    std::string_view operator()(const Takeover&) const { return "takeover"; }
    std::string_view operator()(const Forfeit&) const { return "forfeit"; }
    std::string_view operator()(const Leave&) const { return "leave"; }
    std::string_view operator()(const NewMatch&) const { return "new_match"; }
};

// Sixteen digits and the terminator fill the buffer. The zero padding matters, because the reader
// takes exactly 16 bytes: 255 becomes "00000000000000ff".
std::string hex16(std::uint64_t h) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// The fields of each message; "v" and "t" are added by encode().
struct Fields {
    // The object encode() is filling; the const operators can write to it because it is held by
    // reference.
    json& j;
    void operator()(const Hello& m) const {
        j["program"] = m.program;
        j["version"] = m.version;
        j["role"] = name_of(m.role, kRoles);
        j["code"] = m.code;
        // An empty token is left out rather than sent as "", which the reader would refuse as
        // shorter than one byte.
        if (!m.token.empty()) j["token"] = m.token;
    }
    void operator()(const Refuse& m) const {
        j["reason"] = name_of(m.reason, kReasons);
        j["program"] = m.program;
        j["version"] = m.version;
        j["peer_v"] = m.peer_protocol;
        j["peer_program"] = m.peer_program;
        j["peer_version"] = m.peer_version;
    }
    void operator()(const Welcome& m) const {
        j["seat"] = m.seat;
        // A watcher's welcome has no token, and read_fields refuses one that does.
        if (!m.token.empty()) j["token"] = m.token;
        j["parts"] = m.record_parts;
    }
    void operator()(const RecordPart& m) const {
        j["part"] = m.part;
        j["text"] = m.text;
    }
    void operator()(const Key& m) const {
        j["seat"] = m.seat;
        j["n"] = m.n;
        j["code"] = m.code;
        if (m.shift) j["shift"] = true;
        // The presence of "ms" is itself the busy flag, so it is written even when after_ms is 0.
        // A delay on a key that is not busy is not sent.
        if (m.busy) j["ms"] = m.after_ms;
        if (m.own) j["own"] = true;
    }
    void operator()(const ShotHash& m) const {
        j["seat"] = m.seat;
        j["shot"] = m.shot;
        j["hash"] = hex16(m.hash);
    }
    void operator()(const Presence& m) const { j["watchers"] = m.watchers; }
    void operator()(const Pause& m) const {
        j["seat"] = m.seat;
        j["reason"] = name_of(m.reason, kPauses);
        j["wait_ms"] = m.wait_ms;
    }
    void operator()(const Resume& m) const { j["seat"] = m.seat; }
    void operator()(const Takeover& m) const {
        j["seat"] = m.seat;
        j["level"] = m.level;
    }
    void operator()(const Forfeit& m) const { j["seat"] = m.seat; }
    void operator()(const Leave& m) const { j["seat"] = m.seat; }
    void operator()(const NewMatch& m) const { j["seat"] = m.seat; }
};

// The deepest nesting of arrays and objects in a text (strings passed over), counted
// before the parser sees it, so that no deep input reaches the parser or the value's
// destruction.
std::size_t nesting(std::string_view text) {
    // Brackets inside strings do not count: {"a":"[["} gives 1, while {"a":[1]} gives 2.
    std::size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            // The byte after a backslash is passed over, so an escaped quote does not end the
            // string and an escaped backslash does not escape the quote that follows it.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            // A stray closing bracket at depth 0 is ignored, which keeps the unsigned count from
            // wrapping; refusing such text is left to the parser.
            --depth;
        }
    }
    return deepest;
}

// Also the alphabet of message types and enumeration names, which is why the underscore of
// "seat_busy" and "new_match" must stay in it.
bool is_program_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
// Visible ASCII without the space. Bytes from 0x80 up fail whether char is signed (negative, so
// below the space) or unsigned.
bool is_version_char(char c) {
    return c > ' ' && c < 0x7f;
}
// Join codes and seat tokens are lower case on the wire; parse_join_address has already folded a
// typed code.
bool is_secret_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool is_record_char(char c) {
    return (c >= ' ' && c < 0x7f) || c == '\n' || c == '\t';
}
// Lower case only, as hex16 writes it.
bool is_hex_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Reads the fields of one message; the first fault is kept and every later read fails.
class Reader {
  public:
    // Keeps a reference, so the parsed value must outlive the reader.
    explicit Reader(const json& j) : j_(j) {}

    const std::optional<DecodeError>& error() const { return error_; }

    // Returns lo after any fault, so the result is in range and can be narrowed by the caller, but
    // it means something only if error() is still empty. hi must not be negative, because it is
    // compared as unsigned below.
    std::int64_t integer(const char* key, std::int64_t lo, std::int64_t hi) {
        const json* v = field(key);
        if (!v) return lo;
        // A number written with a fraction is refused even when it is whole, such as 3.0. fail()
        // returns nothing, so the comma supplies the value to return.
        if (!v->is_number_integer()) return fail(key, "is not a whole number"), lo;
        // A value past the signed range is an unsigned one: out of range as well.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(hi))
            return fail(key, out_of(lo, hi)), lo;
        // The value now fits the signed type: it is either stored as signed or an unsigned one no
        // greater than hi.
        const auto n = v->get<std::int64_t>();
        if (n < lo || n > hi) return fail(key, out_of(lo, hi)), lo;
        return n;
    }

    // A string of `min` to `max` bytes, each one `ok` takes.
    std::string text(const char* key, std::size_t min, std::size_t max, bool (*ok)(char)) {
        const json* v = field(key);
        if (!v) return {};
        return checked_text(key, *v, min, max, ok);
    }

    // A string that may be left out (then empty), or of `min` to `max` bytes.
    std::string optional_text(const char* key, std::size_t min, std::size_t max, bool (*ok)(char)) {
        // The lookup bypasses field(), since an absent key is no fault here; the check for an
        // earlier fault therefore has to be made by hand.
        if (error_) return {};
        const auto it = j_.find(key);
        if (it == j_.end()) return {};
        return checked_text(key, *it, min, max, ok);
    }

    // Absent means false. A present value must be a JSON boolean, so 0, 1 and null are refused.
    bool optional_flag(const char* key) {
        if (error_) return false;
        const auto it = j_.find(key);
        if (it == j_.end()) return false;
        if (!it->is_boolean()) return fail(key, "is not true or false"), false;
        return it->get<bool>();
    }

    // Looks only for the key and ignores any earlier fault; the value still has to be read and
    // checked.
    bool has(const char* key) const { return j_.contains(key); }

    // The position of the field's text in `names`. After a fault it is 0, the first enumerator, so
    // the caller's cast still gives a declared value.
    template <std::size_t N>
    std::size_t one_of(const char* key, const std::array<std::string_view, N>& names) {
        const std::string t = text(key, 1, 16, is_program_char);
        if (error_) return 0;
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == t) return i;
        std::string all;
        for (auto n : names) all += (all.empty() ? "" : ", ") + std::string(n);
        fail(key, "is not one of " + all);
        return 0;
    }

    // Seats are 1 and 2; 0 stands for a watcher and is accepted only where the caller asks for it.
    int seat(bool watcher_too) { return int(integer("seat", watcher_too ? 0 : 1, 2)); }

    // Later faults are dropped, so the message names the first field that went wrong in reading
    // order.
    void fail(const char* key, const std::string& why) {
        if (!error_) error_ = DecodeError{"field '" + std::string(key) + "' " + why};
    }

  private:
    // The one lookup for required fields. Null means either that the key is missing, which is
    // recorded here, or that an earlier read failed; the callers then return their default.
    const json* field(const char* key) {
        if (error_) return nullptr;
        const auto it = j_.find(key);
        if (it == j_.end()) {
            fail(key, "is missing");
            return nullptr;
        }
        return &*it;
    }

    std::string checked_text(const char* key, const json& v, std::size_t min, std::size_t max,
                             bool (*ok)(char)) {
        if (!v.is_string()) return fail(key, "is not a string"), std::string();
        // The type check above must come first: get_ref throws on a value that is not a string.
        const auto& s = v.get_ref<const std::string&>();
        // Lengths are in bytes of the decoded string, after JSON escapes are resolved.
        if (s.size() < min || s.size() > max)
            return fail(key, "is not " + std::to_string(min) + " to " + std::to_string(max) +
                                 " bytes long"),
                   std::string();
        for (char c : s)
            if (!ok(c)) return fail(key, "holds a byte it may not hold"), std::string();
        return s;
    }

    static std::string out_of(std::int64_t lo, std::int64_t hi) {
        return "is not from " + std::to_string(lo) + " to " + std::to_string(hi);
    }

    const json& j_;
    std::optional<DecodeError> error_;
};

// The protocol was already read by decode(), which lets a hello of any version through so that
// admit() can answer it with a reason.
Hello read_hello(Reader& r, int protocol) {
    Hello m;
    m.protocol = protocol;
    m.program = r.text("program", 1, kMaxProgramName, is_program_char);
    m.version = r.text("version", 1, kMaxVersion, is_version_char);
    m.role = Role(r.one_of("role", kRoles));
    m.code = r.text("code", 1, 16, is_secret_char);
    m.token = r.optional_text("token", 1, 64, is_secret_char);
    return m;
}

Refuse read_refuse(Reader& r, int protocol) {
    Refuse m;
    m.protocol = protocol;
    m.reason = RefuseReason(r.one_of("reason", kReasons));
    m.program = r.text("program", 1, kMaxProgramName, is_program_char);
    m.version = r.text("version", 1, kMaxVersion, is_version_char);
    // What the table read of the hello: nothing, where the hello could not be read.
    m.peer_protocol = int(r.integer("peer_v", 0, kMaxCount));
    // The peer's name and version may be empty, unlike the table's own, because refuse_unread()
    // leaves them blank.
    m.peer_program = r.text("peer_program", 0, kMaxProgramName, is_program_char);
    m.peer_version = r.text("peer_version", 0, kMaxVersion, is_version_char);
    return m;
}

// Nothing is returned only for an unknown type. A faulty field still returns a message, filled
// with defaults, so the caller must look at the reader's error before using it.
std::optional<Message> read_fields(std::string_view type, Reader& r) {
    if (type == "welcome") {
        Welcome m;
        m.seat = r.seat(true);
        m.token = r.optional_text("token", 1, 64, is_secret_char);
        m.record_parts = std::int32_t(r.integer("parts", 0, kMaxCount));
        // Seat and token go together: seat 0 must come without a token, seats 1 and 2 with one.
        if (m.seat == 0 && !m.token.empty()) r.fail("token", "is given to a watcher");
        if (m.seat != 0 && m.token.empty() && !r.error()) r.fail("token", "is missing");
        return m;
    }
    if (type == "record") {
        RecordPart m;
        m.part = std::int32_t(r.integer("part", 0, kMaxCount));
        m.text = r.text("text", 0, kMaxRecordPart, is_record_char);
        return m;
    }
    if (type == "key") {
        Key m;
        m.seat = r.seat(false);
        m.n = std::int32_t(r.integer("n", 0, kMaxCount));
        m.code = std::uint16_t(r.integer("code", 0, 0xffff));
        m.shift = r.optional_flag("shift");
        // No "ms" means a key that is not busy; "ms": 0 means a busy one without delay.
        m.busy = r.has("ms");
        if (m.busy) m.after_ms = std::int32_t(r.integer("ms", 0, kMaxWaitMs));
        m.own = r.optional_flag("own");
        return m;
    }
    if (type == "hash") {
        ShotHash m;
        // Unlike the other messages about a seat, a hash may name seat 0.
        m.seat = r.seat(true);
        m.shot = std::int32_t(r.integer("shot", 0, kMaxCount));
        const std::string h = r.text("hash", 16, 16, is_hex_char);
        // After a fault h is empty and stoull would throw. Otherwise it is exactly 16 hex digits,
        // which always fit in 64 bits.
        if (!r.error()) m.hash = std::stoull(h, nullptr, 16);
        return m;
    }
    if (type == "presence") return Presence{std::int32_t(r.integer("watchers", 0, kMaxCount))};
    if (type == "pause") {
        Pause m;
        m.seat = r.seat(false);
        m.reason = PauseReason(r.one_of("reason", kPauses));
        m.wait_ms = std::int32_t(r.integer("wait_ms", 0, kMaxWaitMs));
        return m;
    }
    if (type == "resume") return Resume{r.seat(false)};
    if (type == "takeover") {
        Takeover m;
        m.seat = r.seat(false);
        m.level = int(r.integer("level", 1, kTopLevel));
        return m;
    }
    if (type == "forfeit") return Forfeit{r.seat(false)};
    if (type == "leave") return Leave{r.seat(false)};
    if (type == "new_match") return NewMatch{r.seat(false)};
    return std::nullopt;
}

DecodeError error(std::string why) {
    return DecodeError{std::move(why)};
}

}  // namespace

std::string_view type_name(const Message& m) {
    return std::visit(TypeName{}, m);
}

std::string encode(const Message& m) {
    json j = json::object();
    int v = kProtocol;
    // These two carry their own protocol number, which may differ from kProtocol; they are the
    // messages that decode() reads across versions.
    if (const auto* h = std::get_if<Hello>(&m)) v = h->protocol;
    if (const auto* r = std::get_if<Refuse>(&m)) v = r->protocol;
    j["v"] = v;
    j["t"] = type_name(m);
    std::visit(Fields{j}, m);
    // Any byte past ASCII is escaped, so the text is ASCII whatever a field holds.
    return j.dump(-1, ' ', true, json::error_handler_t::replace);
}

// The cheap checks on size and nesting run before the parser. Fields that no reader asks for are
// ignored, not refused.
Result<Message, DecodeError> decode(std::string_view text) {
    if (text.size() > kMaxMessage)
        return error("over " + std::to_string(kMaxMessage) + " bytes (" +
                     std::to_string(text.size()) + ")");
    if (text.empty()) return error("empty");
    // Depth 1 lets through a flat array such as [1] as well; the is_object() test below turns that
    // away.
    if (nesting(text) > 1) return error("not one flat object (nested arrays or objects)");
    // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return error("not JSON");
    if (!j.is_object()) return error("not an object");

    Reader r(j);
    // Version and type are read first because they decide how the rest is read.
    const int v = int(r.integer("v", 1, kMaxCount));
    const std::string type = r.text("t", 1, 16, is_program_char);
    if (r.error()) return *r.error();

    std::optional<Message> m;
    // hello and refuse are read whatever the version, so that two programs of different protocols
    // can still tell each other why they do not fit. For any other type the version is compared
    // before the fields are touched.
    if (type == "hello") {
        m = read_hello(r, v);
    } else if (type == "refuse") {
        m = read_refuse(r, v);
    } else if (v != kProtocol) {
        return error("protocol version " + std::to_string(v) + ", this program speaks " +
                     std::to_string(kProtocol));
    } else {
        m = read_fields(type, r);
        if (!m) return error("unknown type '" + type + "'");
    }
    // Completes the reader's sentence, for example "a key whose field 'n' is missing".
    if (r.error()) return error("a " + type + " whose " + r.error()->why);
    return std::move(*m);
}

// Cuts the record into parts of at most kMaxRecordPart bytes, numbered from 0. Joined in order
// they give the record back byte for byte; an empty record gives no parts.
std::vector<RecordPart> record_parts(std::string_view record) {
    std::vector<RecordPart> parts;
    while (!record.empty()) {
        std::size_t n = std::min(record.size(), kMaxRecordPart);
        if (n < record.size()) {
            // Cuts after the last newline among the first n bytes. With a limit of 10, "aaaa" and
            // a newline followed by eight more bytes splits into 5 and 8. A line longer than the
            // limit has no newline to find and is cut at the limit, so each pass removes at least
            // one byte.
            const auto end = record.rfind('\n', n - 1);
            if (end != std::string_view::npos) n = end + 1;
        }
        parts.push_back({std::int32_t(parts.size()), std::string(record.substr(0, n))});
        record.remove_prefix(n);
    }
    return parts;
}

// The sentence as read by the refused side: program and version belong to the table, and the peer
// fields to the program printing it. kWhy is indexed by the reason and must keep the order of
// kReasons.
std::string refuse_line(const Refuse& r) {
    static constexpr std::array<std::string_view, 8> kWhy = {
        "another protocol version",       "another program",
        "another version of the program", "the join code is not the table's",
        "both seats are taken",           "the seat token is not one of the table's",
        "that seat is still taken",       "it could not read the hello"};
    // Blank names print as "?", so a hello that could not be read ends in "this runs ? ? (protocol
    // 0)".
    auto side = [](std::string_view program, std::string_view version, int protocol) {
        return (program.empty() ? std::string("?") : shown(program, 16)) + " " +
               (version.empty() ? std::string("?") : shown(version, 32)) + " (protocol " +
               std::to_string(protocol) + ")";
    };
    return "refused by the table: " + std::string(kWhy[std::size_t(r.reason)]) + "; it runs " +
           side(r.program, r.version, r.protocol) + ", this runs " +
           side(r.peer_program, r.peer_version, r.peer_protocol);
}

}  // namespace plat::net
