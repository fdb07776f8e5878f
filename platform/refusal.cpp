// Refusals as lines: outside bytes made safe to print, and the line on standard error.
#include "platform/refusal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/signals.h"

namespace plat {

namespace {

// The length of a well-formed UTF-8 sequence at s[i] whose character is printable
// (not a C1 control, a line or paragraph separator or a direction mark); 0 otherwise.
std::size_t printable_utf8(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    std::size_t n = 0;
    char32_t cp = 0;
    // C0 and C1 could only begin overlong forms and nothing above F4 begins a character, so these
    // lead bytes are refused here along with stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is refused before b(k) could read past it.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    // The smallest character that needs n bytes, indexed by n. E0 80 AF decodes to 0x2F, below
    // 0x800, and so is refused as overlong.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp < 0xA0 || cp == 0x2028 || cp == 0x2029 || (cp >= 0x200E && cp <= 0x200F) ||
        (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF)
        return 0;
    return n;
}

}  // namespace

std::string shown(std::string_view bytes, std::size_t max) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    std::size_t i = 0;
    // The limit counts input bytes, not printed ones: an escaped byte takes four characters, and a
    // sequence begun before the limit is still copied whole, so i may end up to three past it.
    for (; i < bytes.size() && i < max;) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Doubling the backslash keeps a typed \x1b apart from the escape written for the byte
        // 0x1B.
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (const std::size_t n = printable_utf8(bytes, i); n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        ++i;
    }
    if (i < bytes.size()) out += "...";
    return out;
}

Refusal write_failure(std::string_view what, std::string_view path, int error) {
    Refusal r = failure("cannot write " + std::string(what) + " '" + shown(path) +
                        "': " + std::strerror(error));
    // A write a signal cut short ends the run as the signal does.
    if (error == EINTR && caught_signal() != 0) r.status = kStatusSignal + caught_signal();
    return r;
}

std::string one_line(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            // White space is only remembered here and written before the next visible character,
            // so none appears at either end: " a \n b " becomes "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

void print_refusal(std::string_view program, const Refusal& r) {
    if (r.line.empty()) return;
    // The precision bounds the name, since a string_view need not end in a null byte.
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 r.line.c_str());
    std::fflush(stderr);
}

}  // namespace plat
