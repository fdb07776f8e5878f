// Network play's messages, addresses, secrets and admission, without a socket.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "computer/search.h"
#include "platform/network/address.h"
#include "platform/network/admission.h"
#include "platform/network/messages.h"
#include "platform/network/secrets.h"

namespace {

using namespace plat::net;

// A takeover asks for any level the computer has.
static_assert(kTopLevel == computer::kLevels);

// One message of each type, with values at the edges of their ranges.
std::vector<Message> every_message() {
    // Two tests walk this list, the round trip and the truncation test, so a value added here is
    // tried by both. Each must be one that decode accepts: the Welcome for seat 0 has an empty
    // token, for instance, because decode refuses a token given to a watcher. Fields that encode
    // leaves out at their default need a second value here that is not the default, or their
    // writing goes untested.
    return {
        Hello{kProtocol, "qorin3", "1.0.0", Role::play, "abc234", ""},
        Hello{kProtocol, "dorva", "1.2.3-rc1", Role::play, "k7m9", "tokentokentokentokentoken2"},
        Hello{kProtocol, "qorin3", "1.0.0", Role::watch, "abc234", ""},
        Refuse{RefuseReason::version, kProtocol, "qorin3", "1.0.1", 1, "qorin3", "1.0.0"},
        Refuse{RefuseReason::message, kProtocol, "dorva", "1.0.0", 0, "", ""},
        Welcome{1, "abcdefghijkmnpqrstuvwxyz23", 0},
        Welcome{2, "zz", kMaxCount},
        Welcome{0, "", 3},
        RecordPart{0, "#record v1 program=qorin3\n\"120\"\nEnter\n!Esc@500\n#hash 1 00ff\n"},
        RecordPart{kMaxCount, std::string(kMaxRecordPart, 'x')},
        Key{1, 0, 0x1c0d, false, false, 0},
        Key{2, kMaxCount, 0xffff, true, true, kMaxWaitMs},
        Key{2, 7, 0x4b00, false, true, 0},
        Key{1, 9, 0x4800, true, false, 0, true},
        ShotHash{0, 0, 0},
        ShotHash{2, 501, 0xffffffffffffffffull},
        Presence{0},
        Presence{kMaxCount},
        Pause{1, PauseReason::link, 30000},
        Pause{2, PauseReason::left, 0},
        Resume{2},
        Takeover{1, 5},
        Takeover{2, 11},
        Forfeit{2},
        Leave{1},
        NewMatch{2},
    };
}

// Encodes each value, decodes the text and compares the result with the value it came from. A new
// field therefore has to be written, read back and taken into the comparison; if the comparison
// passed over it, a loss on the way would not show here.
TEST(NetMessages, EveryMessageReadsBackAsItself) {
    for (const Message& m : every_message()) {
        const std::string text = encode(m);
        // The trace is cut because one of the texts carries a record part of kMaxRecordPart bytes,
        // which would bury the failure message.
        SCOPED_TRACE(text.substr(0, 200));
        EXPECT_LE(text.size(), kMaxMessage);
        // The first record part holds newlines of its own. Inside a JSON string they must travel
        // as the two characters \n, so that no raw newline byte appears in the text.
        EXPECT_EQ(text.find('\n'), std::string::npos);
        const auto back = decode(text);
        // This has to be an ASSERT: the next check dereferences the result, which holds a message
        // only when decode succeeded.
        ASSERT_TRUE(back.ok()) << back.refusal().why;
        EXPECT_TRUE(*back == m);
        // Looks for the type with no space after the colon, so it also holds encode to compact
        // JSON.
        EXPECT_NE(text.find("\"t\":\"" + std::string(type_name(m)) + "\""), std::string::npos);
    }
}

// The wire form as HACKING.md states it, written out by hand.
TEST(NetMessages, WireFormAsDocumented) {
    // The members stand in alphabetical order, not in the order of the struct, and the key code is
    // written in decimal: 0x4b00 is 75 * 256 = 19200.
    EXPECT_EQ(encode(Key{2, 7, 0x4b00, false, true, 500}),
              R"({"code":19200,"ms":500,"n":7,"seat":2,"t":"key","v":1})");
    // A wait of 0 is left out of the text altogether, so decode has to take a missing ms as 0 for
    // the round trip to hold. A shift that is set is written as true.
    EXPECT_EQ(encode(Key{1, 0, 0x0d, true, false, 0}),
              R"({"code":13,"n":0,"seat":1,"shift":true,"t":"key","v":1})");
    // 0x0f09 is 15 * 256 + 9 = 3849. The last value of the Key comes out as own, which the two
    // keys above leave unset and which is then not written.
    EXPECT_EQ(encode(Key{2, 8, 0x0f09, false, false, 0, true}),
              R"({"code":3849,"n":8,"own":true,"seat":2,"t":"key","v":1})");
    // The hash is a string of exactly 16 lower-case hex digits, leading zeros included. As a JSON
    // number it could lose its low bits in a reader that uses doubles, which are exact only up to
    // 53 bits.
    EXPECT_EQ(encode(ShotHash{1, 3, 0x00ff00ff00ff00ffull}),
              R"({"hash":"00ff00ff00ff00ff","seat":1,"shot":3,"t":"hash","v":1})");
    // The empty token is left out rather than written as an empty string.
    EXPECT_EQ(
        encode(Hello{kProtocol, "qorin3", "1.0.0", Role::watch, "abc234", ""}),
        R"({"code":"abc234","program":"qorin3","role":"watch","t":"hello","v":1,"version":"1.0.0"})");
}

// Every way a text is not a message, and the reason given.
TEST(NetMessages, RefusedWithTheReason) {
    // The valid front of a key message without its opening brace. Cases add the brace and an
    // ending, so that the version, type, seat and number are already right and the refusal can
    // only come from what is added.
    const std::string key = R"("v":1,"t":"key","seat":1,"n":0)";
    struct Case {
        std::string text, why;
    };
    // The cases also fix the order of the checks. 65537 spaces are refused for their size, not as
    // bad JSON; 40000 brackets are within the size limit and are refused as nested; and a version
    // 2 key without its number is refused for the version, not for the missing field. Numbers at
    // the ends of the 64-bit range must be refused as out of range: 18446744073709551615 must not
    // wrap to -1 or be cut to fit.
    const std::vector<Case> cases = {
        {"", "empty"},
        {"hello", "not JSON"},
        {"[1,2]", "not an object"},
        {"17", "not an object"},
        {"{" + key + R"(,"code":13)", "not JSON"},      // truncated
        {"{" + key + R"(,"code":13}})", "not JSON"},    // a byte too many
        {"{" + key + R"(,"code":13} {})", "not JSON"},  // two values
        {"{" + key + ",\"code\":13}\x01", "not JSON"},  // a control byte after
        {std::string(kMaxMessage + 1, ' '), "over 65536 bytes (65537)"},
        {R"({"v":1,"t":{"x":1}})", "nested"},
        {R"({"v":1,"t":"key","a":[]})", "nested"},
        {std::string(20000, '[') + std::string(20000, ']'), "nested"},
        {R"({"t":"key"})", "field 'v' is missing"},
        {R"({"v":1})", "field 't' is missing"},
        {R"({"v":0,"t":"key"})", "field 'v' is not from 1 to 2147483647"},
        {R"({"v":1.5,"t":"key"})", "field 'v' is not a whole number"},
        {R"({"v":"1","t":"key"})", "field 'v' is not a whole number"},
        {R"({"v":1,"t":7})", "field 't' is not a string"},
        {R"({"v":2,"t":"key","seat":1})", "protocol version 2, this program speaks 1"},
        {R"({"v":1,"t":"shoot"})", "unknown type 'shoot'"},
        {R"({"v":1,"t":"key"})", "a key whose field 'seat' is missing"},
        {"{" + key + "}", "a key whose field 'code' is missing"},
        {R"({"v":1,"t":"key","seat":3,"n":0,"code":1})", "field 'seat' is not from 1 to 2"},
        {R"({"v":1,"t":"key","seat":0,"n":0,"code":1})", "field 'seat' is not from 1 to 2"},
        {"{" + key + R"(,"code":65536})", "field 'code' is not from 0 to 65535"},
        {"{" + key + R"(,"code":-1})", "field 'code' is not from 0 to 65535"},
        {"{" + key + R"(,"code":1e3})", "field 'code' is not a whole number"},
        {R"({"v":1,"t":"key","seat":1,"n":18446744073709551615,"code":1})",
         "field 'n' is not from 0 to 2147483647"},
        {R"({"v":1,"t":"key","seat":1,"n":-9223372036854775808,"code":1})",
         "field 'n' is not from 0 to 2147483647"},
        {"{" + key + R"(,"code":1,"ms":"5"})", "field 'ms' is not a whole number"},
        {"{" + key + R"(,"code":1,"ms":2147483648})", "field 'ms' is not from 0 to 2147483647"},
        {"{" + key + R"(,"code":1,"shift":1})", "field 'shift' is not true or false"},
        {R"({"v":1,"t":"hash","seat":1,"shot":1,"hash":"00ff"})",
         "field 'hash' is not 16 to 16 bytes long"},
        {R"({"v":1,"t":"hash","seat":1,"shot":1,"hash":"00FF00FF00FF00FF"})",
         "field 'hash' holds a byte it may not hold"},
        {R"({"v":1,"t":"record","part":0,"text":"a\u0001b"})",
         "field 'text' holds a byte it may not hold"},
        {R"({"v":1,"t":"record","part":0,"text":")" + std::string(kMaxRecordPart + 1, 'x') + "\"}",
         "field 'text' is not 0 to 32768 bytes long"},
        {R"({"v":1,"t":"record","part":0,"text":"\u00e9"})",
         "field 'text' holds a byte it may not hold"},
        {"{\"v\":1,\"t\":\"record\",\"part\":0,\"text\":\"\xff\"}", "not JSON"},  // not UTF-8
        {R"({"v":1,"t":"hello","program":"qorin3","version":"1.0.0","role":"sit","code":"a"})",
         "a hello whose field 'role' is not one of play, watch"},
        {R"({"v":1,"t":"hello","program":"Qorin3","version":"1.0.0","role":"play","code":"a"})",
         "field 'program' holds a byte it may not hold"},
        {R"({"v":1,"t":"hello","program":"qorin3","version":"1 0","role":"play","code":"a"})",
         "field 'version' holds a byte it may not hold"},
        {R"({"v":1,"t":"hello","program":"qorin3","version":"1","role":"play","code":"../x"})",
         "field 'code' holds a byte it may not hold"},
        {R"({"v":1,"t":"hello","program":"qorin3","version":"1","role":"play","code":""})",
         "field 'code' is not 1 to 16 bytes long"},
        {R"({"v":1,"t":"welcome","seat":1,"parts":0})", "a welcome whose field 'token' is missing"},
        {R"({"v":1,"t":"welcome","seat":0,"token":"ab","parts":0})",
         "field 'token' is given to a watcher"},
        {R"({"v":1,"t":"takeover","seat":1,"level":12})", "field 'level' is not from 1 to 11"},
        {R"({"v":1,"t":"takeover","seat":1,"level":0})", "field 'level' is not from 1 to 11"},
        {R"({"v":1,"t":"pause","seat":1,"reason":"nap","wait_ms":0})",
         "field 'reason' is not one of link, left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        const auto r = decode(c.text);
        ASSERT_FALSE(r.ok());
        // The expected reason is searched for as a part of the whole sentence, so a case may leave
        // out the words before it, such as the name of the message type.
        EXPECT_NE(r.refusal().why.find(c.why), std::string::npos) << r.refusal().why;
    }
}

// A message cut anywhere short of its end is no message.
TEST(NetMessages, EveryTruncationRefused) {
    // A JSON object is complete only at its closing brace, so no shorter piece of it parses. This
    // also requires encode to end at the brace: with a newline or space after it, the text cut by
    // one byte would still be a whole message.
    for (const Message& m : every_message()) {
        const std::string text = encode(m);
        // Decoding each of some 32800 prefixes, 16 KB long on average, would mean reading over 500
        // MB.
        if (text.size() > 1000) continue;  // the long record part: its cuts are all alike
        // The bound leaves out the full length, which is a valid message, and the start at 0 takes
        // in the empty text, which has a reason of its own.
        for (std::size_t n = 0; n < text.size(); ++n) {
            const auto r = decode(std::string_view(text).substr(0, n));
            ASSERT_FALSE(r.ok()) << text.substr(0, n);
            EXPECT_EQ(r.refusal().why, n == 0 ? "empty" : "not JSON");
        }
    }
}

// A hello or refusal of another protocol version is still read, so that both sides can
// say which versions they run; unknown fields are passed over.
TEST(NetMessages, HelloAndRefusalOfAnyVersion) {
    const auto h = decode(
        R"({"v":7,"t":"hello","program":"qorin3","version":"9.0","role":"play","code":"ab","new":[1]})");
    ASSERT_FALSE(h.ok());  // a nested field is refused before anything else
    // The same hello with a plain number as the unknown field. Now nothing is nested, and neither
    // the version 7 nor the extra field stops it from being read.
    const auto h2 = decode(
        R"({"v":7,"t":"hello","program":"qorin3","version":"9.0","role":"play","code":"ab","new":1})");
    ASSERT_TRUE(h2.ok()) << h2.refusal().why;
    // The version sent is kept in the message, not replaced by this program's own, so that
    // admission can compare it and name it in a refusal.
    EXPECT_EQ(std::get<Hello>(*h2).protocol, 7);
    // The peer fields describe the side that was refused, which is the reader of this message.
    // That is why refuse_line puts them after "this runs" and the sender's own after "it runs".
    const auto r = decode(
        R"({"v":3,"t":"refuse","reason":"protocol","program":"qorin3","version":"2.0","peer_v":1,"peer_program":"qorin3","peer_version":"1.0.0"})");
    ASSERT_TRUE(r.ok()) << r.refusal().why;
    EXPECT_EQ(refuse_line(std::get<Refuse>(*r)),
              "refused by the table: another protocol version; it runs qorin3 2.0 (protocol 3), "
              "this runs qorin3 1.0.0 (protocol 1)");
}

TEST(NetMessages, RefuseLineNamesBothVersions) {
    EXPECT_EQ(
        refuse_line(Refuse{RefuseReason::version, 1, "qorin3", "1.0.1", 1, "qorin3", "1.0.0"}),
        "refused by the table: another version of the program; it runs qorin3 1.0.1 "
        "(protocol 1), this runs qorin3 1.0.0 (protocol 1)");
    // When the hello could not be read, the table knows nothing about the other side. Its empty
    // program and version are shown as question marks and its protocol as 0.
    EXPECT_EQ(refuse_line(Refuse{RefuseReason::message, 1, "dorva", "1.0.0", 0, "", ""}),
              "refused by the table: it could not read the hello; it runs dorva 1.0.0 "
              "(protocol 1), this runs ? ? (protocol 0)");
    // Bytes that are not printable stand escaped, whatever built the refusal.
    EXPECT_EQ(refuse_line(Refuse{RefuseReason::full, 1, "a\nb", "1", 1, "x", "y"}).find('\n'),
              std::string::npos);
}

TEST(NetMessages, RecordInParts) {
    // 3000 lines of 40 bytes: 120,000 bytes, parts of whole lines (819 lines fit in one).
    std::string record;
    for (int i = 0; i < 3000; ++i) {
        std::string line = "Right*" + std::to_string(i);
        // The longest text, Right*2999, has 10 characters, so the resize only pads and never cuts.
        // With the newline each line is 40 bytes.
        line.resize(39, ' ');
        record += line + "\n";
    }
    auto parts = record_parts(record);
    // 819 lines take 32760 of a part's 32768 bytes, and the 8 left over cannot hold another line.
    // Three such parts carry 2457 lines; the fourth has the other 543, which is 21720 bytes.
    ASSERT_EQ(parts.size(), 4u);
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].part, int(i));
        EXPECT_LE(parts[i].text.size(), kMaxRecordPart);
        EXPECT_EQ(parts[i].text.back(), '\n');
        EXPECT_EQ(parts[i].text.size(), i < 3 ? 819u * 40 : 3000u * 40 - 3 * 819 * 40);
        // Each newline grows to two bytes in JSON, so a full part of 819 lines comes to 33579
        // bytes plus its other fields, still within kMaxMessage.
        EXPECT_TRUE(decode(encode(parts[i])).ok());
        joined += parts[i].text;
    }
    // Joining the parts in order must give back the record byte for byte, with nothing added or
    // dropped at the cuts.
    EXPECT_EQ(joined, record);

    // A line longer than a part is cut where the part is full; a record without a last
    // newline keeps its end; nothing is no part at all.
    const std::string long_line = std::string(kMaxRecordPart + 10, 'x') + "\nEnter";
    parts = record_parts(long_line);
    // The second part holds what is left over: 10 bytes of the long line, its newline and the 5
    // bytes of Enter, 16 in all.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].text.size(), kMaxRecordPart);
    EXPECT_EQ(parts[0].text + parts[1].text, long_line);
    EXPECT_TRUE(record_parts("").empty());
}

TEST(NetSecrets, DrawnFromTheWholeAlphabet) {
    std::set<std::string> tokens;
    std::set<char> seen;
    // The alphabet's 32 characters give 5 bits each, so a token of 130 bits has 26 of them. With
    // the 6 of a join code each round draws 32 characters, and 200 rounds make the 6400 counted on
    // below.
    for (int i = 0; i < 200; ++i) {
        const auto code = new_join_code();
        const auto token = new_seat_token();
        // Either call may come back without a value, and the lines below dereference both.
        ASSERT_TRUE(code && token);
        ASSERT_EQ(code->size(), kJoinCodeLength);
        ASSERT_EQ(token->size(), kSeatTokenLength);
        for (char c : *code + *token) {
            ASSERT_NE(kSecretAlphabet.find(c), std::string_view::npos) << c;
            seen.insert(c);
        }
        tokens.insert(*token);
    }
    EXPECT_EQ(tokens.size(), 200u);  // 130 bits each: no two alike
    // 6400 characters of 32: each is there (a missing one has odds of about 1e-87).
    EXPECT_EQ(seen.size(), kSecretAlphabet.size());
}

TEST(NetSecrets, SameSecret) {
    EXPECT_TRUE(same_secret("abc234", "abc234"));
    // The differences sit in the last character, then the first, then in the length alone. A
    // comparison over only the shared length would wrongly accept the shorter and the longer one.
    EXPECT_FALSE(same_secret("abc235", "abc234"));
    EXPECT_FALSE(same_secret("bbc234", "abc234"));
    EXPECT_FALSE(same_secret("abc23", "abc234"));
    EXPECT_FALSE(same_secret("abc2345", "abc234"));
    // Here the function departs from plain equality: two empty strings are equal and still do not
    // match.
    EXPECT_FALSE(same_secret("", ""));  // no secret kept matches nothing
    EXPECT_FALSE(same_secret("x", ""));
}

TEST(NetAddress, Listen) {
    struct Case {
        std::string text, host;
        int port;  // -1: refused
    };
    // A port alone leaves the host empty, and port 0 is allowed, unlike in a join address. An IPv6
    // address needs its brackets: in ::1:80 nothing tells where the address ends and the port
    // begins, so it is refused. The brackets are not part of the host that comes back.
    const std::vector<Case> cases = {
        {"8080", "", 8080},
        {"0", "", 0},
        {"65535", "", 65535},
        {"127.0.0.1:0", "127.0.0.1", 0},
        {"[::1]:9000", "::1", 9000},
        {"localhost:80", "localhost", 80},
        {"", "", -1},
        {"65536", "", -1},
        {"abc", "", -1},
        {":80", "", -1},
        {"1.2.3.4:", "", -1},
        {"[::1]", "", -1},
        {"x y:80", "", -1},
        {"-1", "", -1},
        {"::1:80", "", -1},
        {"123456", "", -1},
        {"[]:80", "", -1},
        {"[::1]x:80", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = parse_listen_address(c.text);
        if (c.port < 0) {
            ASSERT_FALSE(a.ok());
            // Whatever was wrong with the text, the refusal shows the expected form, and its
            // status is the one for wrong usage.
            EXPECT_NE(a.refusal().line.find("[ADDRESS:]PORT"), std::string::npos);
            EXPECT_EQ(a.refusal().status, plat::kStatusUsage);
            continue;
        }
        ASSERT_TRUE(a.ok()) << a.refusal().line;
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
    }
}

TEST(NetAddress, Join) {
    struct Case {
        std::string text, host;
        int port;  // -1: refused
        std::string code;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1:8080/AbC234", "127.0.0.1", 8080, "abc234"},
        {"ws://example.org/k7", "example.org", 80, "k7"},
        {"ws://example.org:9/k7", "example.org", 9, "k7"},
        {"ws://[::1]:9/abc", "::1", 9, "abc"},
        {"[fe80::1]:65535/z", "fe80::1", 65535, "z"},
        {"host:80", "", -1, ""},
        {"host/abc", "", -1, ""},
        {"host:0/abc", "", -1, ""},
        {"host:99999/abc", "", -1, ""},
        {"host:1/ab-c", "", -1, ""},
        {"host:1/../x", "", -1, ""},
        {"host:1/" + std::string(17, 'a'), "", -1, ""},
        {"host:1/", "", -1, ""},
        {":1/abc", "", -1, ""},
        {"ws:///abc", "", -1, ""},
        {"http://host:1/abc", "", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = parse_join_address(c.text);
        if (c.port < 0) {
            ASSERT_FALSE(a.ok());
            EXPECT_NE(a.refusal().line.find("HOST:PORT/CODE"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(a.ok()) << a.refusal().line;
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(a->code, c.code);
        // What a host prints is what a joiner types.
        const auto again = parse_join_address(join_address_text(*a));
        // Parsing takes off the scheme and the brackets, so the printed text has to be rebuilt
        // from host, port and code alone. The host ::1 with port 9 is the hard case, as the host
        // has colons of its own.
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again->host, a->host);
        EXPECT_EQ(again->port, a->port);
        EXPECT_EQ(again->code, a->code);
    }
    const auto wss = parse_join_address("wss://host:443/abc");
    ASSERT_FALSE(wss.ok());
    EXPECT_NE(wss.refusal().line.find("wss://"), std::string::npos);
}

TEST(NetAdmission, Table) {
    // The three tables differ in the tokens given out and in which seats are connected. Here seat
    // 2 has no token yet and is free. In the dropped table it has a token but no connection: it is
    // kept for the holder of that token, and a newcomer is told the table is full.
    Table host{"qorin3", "1.0.0", "abc234", {"hosttoken", ""}, {true, false}};
    Table full{"qorin3", "1.0.0", "abc234", {"hosttoken", "seat2token"}, {true, true}};
    Table dropped{"qorin3", "1.0.0", "abc234", {"hosttoken", "seat2token"}, {true, false}};
    const Hello play{kProtocol, "qorin3", "1.0.0", Role::play, "abc234", ""};
    // Each case changes a copy of a hello that would be admitted, so a refusal is due to the
    // fields the case names and to its table.
    auto with = [&](auto change) {
        Hello h = play;
        change(h);
        return h;
    };
    struct Case {
        const char* name;
        const Table& table;
        Hello hello;
        int seat;  // -1: refused
        // Left at its default where a seat is given, since the loop reads it only for refusals.
        RefuseReason why;
        std::string token;
    };
    const std::vector<Case> cases = {
        {"free seat", host, play, 2, {}, "fresh"},
        {"watcher", host, with([](Hello& h) { h.role = Role::watch; }), 0, {}, ""},
        {"watcher at a full table", full, with([](Hello& h) { h.role = Role::watch; }), 0, {}, ""},
        {"third player", full, play, -1, RefuseReason::full, ""},
        {"newcomer at a dropped seat", dropped, play, -1, RefuseReason::full, ""},
        {"rejoin", dropped, with([](Hello& h) { h.token = "seat2token"; }), 2, {}, "seat2token"},
        {"rejoin a held seat", full, with([](Hello& h) { h.token = "seat2token"; }), -1,
         RefuseReason::seat_busy, ""},
        {"unknown token", dropped, with([](Hello& h) { h.token = "seat2tokem"; }), -1,
         RefuseReason::token, ""},
        {"wrong code", host, with([](Hello& h) { h.code = "abc235"; }), -1, RefuseReason::code, ""},
        {"wrong code, watching", host, with([](Hello& h) {
             h.code = "x";
             h.role = Role::watch;
         }),
         -1, RefuseReason::code, ""},
        {"protocol", host, with([](Hello& h) { h.protocol = 2; }), -1, RefuseReason::protocol, ""},
        {"program", host, with([](Hello& h) { h.program = "dorva"; }), -1, RefuseReason::program,
         ""},
        {"version", host, with([](Hello& h) { h.version = "1.0.1"; }), -1, RefuseReason::version,
         ""},
        // The versions come first: a table of another version says so, not "wrong code".
        {"version and code", host, with([](Hello& h) {
             h.version = "0.9";
             h.code = "zzz";
         }),
         -1, RefuseReason::version, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument is the token to hand to a new player. It comes back only when a free
        // seat is taken: a player who rejoins keeps the token he sent, and a watcher gets seat 0
        // and no token, even at a full table.
        const auto a = admit(c.table, c.hello, "fresh");
        if (c.seat < 0) {
            ASSERT_TRUE(std::holds_alternative<Refuse>(a));
            const auto& r = std::get<Refuse>(a);
            EXPECT_EQ(r.reason, c.why);
            // A refusal carries both sides' versions, the table's own and the one from the hello,
            // because refuse_line prints the two together. All three tables run 1.0.0, so one
            // constant serves for them.
            EXPECT_EQ(r.version, "1.0.0");
            EXPECT_EQ(r.peer_version, c.hello.version);
            EXPECT_EQ(r.peer_protocol, c.hello.protocol);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Welcome>(a));
        EXPECT_EQ(std::get<Welcome>(a).seat, c.seat);
        EXPECT_EQ(std::get<Welcome>(a).token, c.token);
    }
}

}  // namespace
