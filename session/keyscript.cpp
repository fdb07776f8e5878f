// The key script reader: quoted text, key names, hex codes and single characters,
// with the Shift, repeat, busy and delay marks.
#include "session/keyscript.h"

#include <charconv>
#include <cstring>

#include "platform/keys.h"

namespace session {

namespace {

// With Shift, F1 to F10 read as codes of their own, as the keyboard gives them.
std::uint16_t shifted_function_key(std::uint16_t code) {
    for (int n = 1; n <= 10; ++n)
        if (code == plat::key::F(n)) return plat::key::ShiftF(n);
    return code;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_printable(char c) {
    return c >= 0x20 && c <= 0x7E;
}
bool is_alpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_alnum(char c) {
    return is_alpha(c) || is_digit(c);
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A character that is a key token by itself.
bool is_char_key(char c) {
    return is_printable(c) && c != ' ' && c != '"' && c != '#';
}

int find_name(std::string_view w) {
    for (const plat::NamedKey& k : plat::kNamedKeys)
        if (w == k.name) return k.code;
    return -1;
}

// A whole number of decimal digits at the front of `s`, removed from it; -1 when
// there are none or the number is out of range.
long long take_number(std::string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && is_digit(s[n])) ++n;
    if (n == 0) return -1;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + n, v);
    if (ec != std::errc() || p != s.data() + n) return -1;
    s.remove_prefix(n);
    return v;
}

// A key token: ['~'] ['!'] ['S-'] KEY ['*'N] ['@'MS]. False with the reason when it is bad.
bool key_token(std::string_view tok, ScriptKey* out, long long* count, const char** what) {
    ScriptKey k;
    long long repeat = 1;
    const auto bad = [&](const char* why) {
        *what = why;
        return false;
    };
    if (tok.size() == 1) {
        if (!is_char_key(tok[0])) return bad("not a key");
        k.code = plat::ascii_key(tok[0]);
        *out = k;
        *count = 1;
        return true;
    }
    std::string_view s = tok;
    if (s[0] == '~') {
        k.computer = true;
        s.remove_prefix(1);
    }
    if (s.size() > 1 && s[0] == '!') {
        k.busy = true;
        s.remove_prefix(1);
    }
    if (s.size() > 2 && s.substr(0, 2) == "S-") {
        k.shift = plat::kLeftShift;
        s.remove_prefix(2);
    }
    if (s.empty() || (s.size() == 2 && s == "S-")) return bad("prefix without a key");
    if (s[0] == '"') return bad("quoted text takes no marks");
    if (s.size() >= 2 && s[0] == '0' && s[1] == 'x') {
        s.remove_prefix(2);
        std::size_t n = 0;
        while (n < s.size() && is_alnum(s[n])) ++n;
        if (n != 4 || !is_hex(s[0]) || !is_hex(s[1]) || !is_hex(s[2]) || !is_hex(s[3]))
            return bad("a key code is 0x and four hex digits");
        unsigned v = 0;
        std::from_chars(s.data(), s.data() + 4, v, 16);
        k.code = static_cast<std::uint16_t>(v);
        s.remove_prefix(4);
    } else if (is_alpha(s[0])) {
        std::size_t n = 0;
        while (n < s.size() && is_alnum(s[n])) ++n;
        const int named = find_name(s.substr(0, n));
        if (named >= 0)
            k.code = k.shift != 0 ? shifted_function_key(static_cast<std::uint16_t>(named))
                                  : static_cast<std::uint16_t>(named);
        else if (n == 1)
            k.code = plat::ascii_key(s[0]);
        else
            return bad("unknown key name");
        s.remove_prefix(n);
    } else if (is_char_key(s[0])) {
        k.code = plat::ascii_key(s[0]);
        s.remove_prefix(1);
    } else {
        return bad("not a key");
    }
    if (!s.empty() && s[0] == '*') {
        s.remove_prefix(1);
        repeat = take_number(s);
        if (repeat < 1 || repeat > kMaxRepeat)
            return bad("a repeat count is a number from 1 to 10000");
    }
    if (!s.empty() && s[0] == '@') {
        if (!k.busy) return bad("@MS only after !");
        s.remove_prefix(1);
        k.after_ms = take_number(s);
        if (k.after_ms < 0) return bad("a delay is a number of milliseconds");
    }
    if (!s.empty()) return bad("unexpected characters after the key");
    *out = k;
    *count = repeat;
    return true;
}

// White space and comments from text[i] on; `line` counts the line ends passed.
void skip_blank(std::string_view text, std::size_t& i, int& line) {
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (is_space(c)) {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else {
            break;
        }
    }
}

// The end of the key token that starts at text[i].
std::size_t token_end(std::string_view text, std::size_t i) {
    while (i < text.size() && !is_space(text[i]) && text[i] != '#') ++i;
    return i;
}

// The next character of a quoted text found sound, from text[i] (past the opening
// quote or a character): false at the closing quote. `i` moves past what was read.
bool quoted_char(std::string_view text, std::size_t& i, char* c) {
    if (text[i] == '"') {
        ++i;
        return false;
    }
    if (text[i] == '\\') ++i;
    *c = text[i++];
    return true;
}

// The whole script, token by token: every error, and the number of keys.
struct Checker {
    std::string_view text;
    ScriptError err;
    std::uint64_t keys = 0;

    bool fail(int line, std::string_view token, const char* what) {
        err = {line, std::string(token), what};
        return false;
    }

    // `"text"` from text[i] (the opening quote); `i` ends past the closing quote.
    bool quoted(std::size_t& i, int line) {
        const std::size_t start = i++;
        std::uint64_t typed = 0;
        while (true) {
            if (i >= text.size() || text[i] == '\n') {
                std::string_view tok = text.substr(start, i - start);
                if (!tok.empty() && tok.back() == '\r') tok.remove_suffix(1);
                return fail(line, tok, "unterminated quote");
            }
            const char c = text[i];
            if (c == '"') break;
            if (c == '\\') {
                if (i + 1 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\')) {
                    return fail(line, text.substr(start, token_end(text, i + 1) - start),
                                "bad escape");
                }
                ++i;
            } else if (!is_printable(c)) {
                std::size_t end = i;
                while (end < text.size() && text[end] != '\n' && text[end] != '"') ++end;
                return fail(line, text.substr(start, end - start),
                            "non-printable character in quotes");
            }
            ++typed;
            ++i;
        }
        ++i;  // the closing quote
        if (i < text.size() && !is_space(text[i]) && text[i] != '#')
            return fail(line, text.substr(start, token_end(text, i) - start),
                        "quoted text takes no marks");
        keys += typed;
        return true;
    }

    bool run() {
        int line = 1;
        std::size_t i = 0;
        while (true) {
            skip_blank(text, i, line);
            if (i >= text.size()) return true;
            if (text[i] == '"') {
                if (!quoted(i, line)) return false;
            } else {
                const std::size_t start = i;
                i = token_end(text, i);
                const std::string_view tok = text.substr(start, i - start);
                ScriptKey k;
                long long count = 0;
                const char* what = nullptr;
                if (!key_token(tok, &k, &count, &what)) return fail(line, tok, what);
                keys += static_cast<std::uint64_t>(count);
            }
            if (keys > kMaxScriptKeys)
                return fail(0, {},
                            "more than 100000000 keys in all, the most a key script may give");
        }
    }
};

}  // namespace

std::string_view key_name(std::uint16_t code) {
    for (const plat::NamedKey& k : plat::kNamedKeys)
        if (k.code == code) return k.name;
    return {};
}

KeyScript::KeyScript(std::vector<ScriptKey> keys)
    : list_(std::make_shared<const std::vector<ScriptKey>>(std::move(keys))),
      size_(list_->size()) {}

plat::Result<KeyScript, ScriptError> KeyScript::parse(std::string text) {
    if (text.size() > kMaxScriptBytes)
        return ScriptError{0, {}, "longer than 64 MiB, the most a key script may be"};
    if (std::string_view(text).starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    Checker c{text, {}, 0};
    if (!c.run()) return std::move(c.err);
    KeyScript s;
    s.size_ = c.keys;
    s.text_ = std::make_shared<const std::string>(std::move(text));
    return s;
}

KeyScript::Reader KeyScript::reader() const {
    Reader r;
    r.text_ = text_;
    r.list_ = list_;
    if (list_) {
        if (!list_->empty()) {
            r.key_ = list_->front();
            r.left_ = 1;
            r.at_ = 1;
        }
    } else if (text_) {
        r.next_token();
    }
    return r;
}

void KeyScript::Reader::pop() {
    if (left_ > 1) {
        --left_;
        return;
    }
    left_ = 0;
    if (list_) {
        if (at_ < list_->size()) {
            key_ = (*list_)[at_++];
            left_ = 1;
        }
        return;
    }
    next_token();
}

// The next key from the text: the next character of the quoted text being read, or the
// first key of the next token. The text was checked whole: every token in it is sound.
void KeyScript::Reader::next_token() {
    const std::string_view text = *text_;
    while (true) {
        if (quote_ != 0) {
            char c = 0;
            if (quoted_char(text, quote_, &c)) {
                key_ = {plat::ascii_key(c), 0, false, 0};
                left_ = 1;
                return;
            }
            at_ = quote_;
            quote_ = 0;
        }
        int line = 0;
        skip_blank(text, at_, line);
        if (at_ >= text.size()) {
            left_ = 0;
            return;
        }
        if (text[at_] == '"') {
            quote_ = at_ + 1;
            continue;
        }
        const std::size_t start = at_;
        at_ = token_end(text, at_);
        long long count = 0;
        const char* what = nullptr;
        key_token(text.substr(start, at_ - start), &key_, &count, &what);
        left_ = static_cast<std::uint32_t>(count);
        return;
    }
}

plat::Refusal script_refusal(std::string_view name, const ScriptError& err) {
    if (err.line == 0) return plat::usage_refusal(plat::shown(name) + ": " + err.what);
    return plat::usage_refusal(plat::shown(name) + ":" + std::to_string(err.line) + ": bad key '" +
                               plat::shown(err.token, 40) + "': " + err.what);
}

plat::Result<std::vector<ScriptKey>, ScriptError> parse_keyscript(std::string_view text) {
    auto script = KeyScript::parse(std::string(text));
    if (!script) return script.refusal();
    std::vector<ScriptKey> keys;
    for (auto r = script->reader(); !r.done(); r.pop()) keys.push_back(r.peek());
    return keys;
}

}  // namespace session
