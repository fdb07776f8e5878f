// The decoder of network play's messages on any bytes, and the address readers on the
// same text. A message it takes must encode within the size and decode back as itself,
// its encoding the one canonical form; a refusal must say why in a line without control
// bytes. An address taken must be printed in a form that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/network/address.h"
#include "platform/network/messages.h"
#include "tests/fuzz/check.h"

namespace {

// Printable ASCII only: the decoder's reasons and the encoded messages.
bool printable_line(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c >= 0x7f) return false;
    return !s.empty();
}

// No control byte (a refusal line may show UTF-8 that it was given).
bool one_line(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return !s.empty();
}

void check_addresses(std::string_view text) {
    using namespace plat::net;
    if (text.size() > 400) return;
    const auto join = parse_join_address(text);
    if (join.ok()) {
        const std::string printed = join_address_text(*join);
        const auto again = parse_join_address(printed);
        FUZZ_CHECK(again.ok(), printed);
        FUZZ_CHECK(
            again->host == join->host && again->port == join->port && again->code == join->code,
            printed);
        FUZZ_CHECK(join->port != 0, printed);
    } else {
        FUZZ_CHECK(one_line(join.refusal().line), join.refusal().line);
    }
    const auto at = parse_listen_address(text);
    if (!at.ok()) FUZZ_CHECK(one_line(at.refusal().line), at.refusal().line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plat::net;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto m = decode(text);
    if (!m.ok()) {
        const std::string& why = m.refusal().why;
        FUZZ_CHECK(printable_line(why), why);
        FUZZ_CHECK(why.size() <= 200, why);
        if (size > kMaxMessage) FUZZ_CHECK(why.rfind("over ", 0) == 0, why);
    } else {
        FUZZ_CHECK(size <= kMaxMessage, std::to_string(size));
        const std::string once = encode(*m);
        FUZZ_CHECK(once.size() <= kMaxMessage, std::to_string(once.size()));
        FUZZ_CHECK(printable_line(once), once.substr(0, 200));
        const auto back = decode(once);
        FUZZ_CHECK(back.ok(), back.ok() ? std::string() : back.refusal().why);
        FUZZ_CHECK(*back == *m, once.substr(0, 200));
        FUZZ_CHECK(encode(*back) == once, once.substr(0, 200));
        if (const auto* r = std::get_if<Refuse>(&*m)) {
            const std::string line = refuse_line(*r);
            FUZZ_CHECK(one_line(line), line);
        }
    }
    check_addresses(text);
    return 0;
}
