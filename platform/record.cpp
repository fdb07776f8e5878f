// Recorded runs: the header and hash lines, keys as script tokens, and the writer.
#include "platform/record.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "platform/keys.h"
#include "platform/output_file.h"

namespace plat {

namespace {

constexpr std::size_t kLineWidth = 100;  // key lines are wrapped near this width

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The words of a line, split at blanks.
std::vector<std::string_view> words(std::string_view line) {
    // The views point into `line`, so they last only as long as the text it was cut from.
    std::vector<std::string_view> w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        // Blanks at the end of the line leave `start` at its end, so they add no empty word.
        if (i > start) w.push_back(line.substr(start, i - start));
    }
    return w;
}

// Whether `line` is the directive `name`: the name, then a blank or the line's end.
bool is_directive(std::string_view line, std::string_view name) {
    // The name must end there, so "#hashes" is no "#hash". The size test comes first, so the index
    // stays inside the line.
    return line.substr(0, name.size()) == name &&
           (line.size() == name.size() || is_blank(line[name.size()]));
}

// Returns false in every case, so that a reader can refuse and return in one statement. The token
// is copied, as the views point into the caller's text.
bool fail(ScriptError* err, int line, std::string_view token, const char* what) {
    if (err) *err = {line, std::string(token), what};
    return false;
}

// Takes the words of a line already known to be a #record directive, so w[0] is there to be named
// in a refusal.
bool read_header(const std::vector<std::string_view>& w, int line, RecordHeader* h,
                 ScriptError* err) {
    if (w.size() < 2 || w[1] != "v1")
        return fail(err, line, w.size() < 2 ? w[0] : w[1], "a record header starts #record v1");
    bool program = false, adapter = false;
    for (std::size_t i = 2; i < w.size(); ++i) {
        // Only the first '=' splits, so a value may hold others. An empty name or value is
        // refused, which agrees with record_header_line leaving out empty fields.
        const std::size_t eq = w[i].find('=');
        if (eq == std::string_view::npos || eq == 0 || eq + 1 == w[i].size())
            return fail(err, line, w[i], "a header field is NAME=VALUE");
        const std::string_view name = w[i].substr(0, eq);
        const std::string value(w[i].substr(eq + 1));
        // A field given twice keeps its last value.
        std::string* field = name == "program"    ? &h->program
                             : name == "adapter"  ? &h->adapter
                             : name == "computer" ? &h->computer
                             : name == "level"    ? &h->level
                             : name == "seed"     ? &h->seed
                             : name == "version"  ? &h->version
                                                  : nullptr;
        if (!field) return fail(err, line, w[i], "unknown header field");
        *field = value;
        program = program || name == "program";
        adapter = adapter || name == "adapter";
    }
    if (!program || !adapter)
        return fail(err, line, w[0], "a record header names its program and adapter");
    return true;
}

bool read_hash(const std::vector<std::string_view>& w, int line, RecordLines* out,
               ScriptError* err) {
    if (w.size() != 3)
        return fail(err, line, w.size() > 3 ? w[3] : w[0], "a hash line is #hash N H");
    int n = 0;
    const auto [pn, en] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), n);
    // The end pointer must reach the end of the word, or "12x" would pass as 12. A number too
    // large for an int comes back as an error code, and n < 1 catches zero and negative numbers.
    if (en != std::errc() || pn != w[1].data() + w[1].size() || n < 1 || w[1][0] == '+')
        return fail(err, line, w[1], "a shot number is a whole number from 1");
    std::uint64_t h = 0;
    const auto [ph, eh] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), h, 16);
    // The length is tested apart because from_chars also takes fewer digits. Sixteen hex digits
    // fill 64 bits exactly, so the value cannot overflow.
    if (w[2].size() != 16 || eh != std::errc() || ph != w[2].data() + w[2].size())
        return fail(err, line, w[2], "a hash is 16 hex digits");
    if (!out->hashes.emplace(n, h).second) return fail(err, line, w[1], "a second hash for a shot");
    return true;
}

}  // namespace

std::string record_header_line(const RecordHeader& h) {
    std::string line = "#record v1";
    for (const auto& [name, value] :
         {std::pair<const char*, const std::string&>{"program", h.program},
          {"adapter", h.adapter},
          {"computer", h.computer},
          {"level", h.level},
          {"seed", h.seed},
          {"version", h.version}})
        if (!value.empty()) line += std::string(" ") + name + "=" + value;  // none is blank
    return line;
}

// Picks out the directives and passes over every other line, key lines included. It stops at the
// first error, and a text with no header is not refused here.
Result<RecordLines, ScriptError> read_record_lines(std::string_view text) {
    ScriptError error;
    ScriptError* err = &error;
    RecordLines out;
    int line = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        ++line;
        std::size_t end = text.find('\n', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(i, end - i);
        // Steps over the newline. After a last line without one, this lands past the end of the
        // text and ends the loop.
        i = end + 1;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (is_directive(l, "#record")) {
            const auto w = words(l);
            // This refuses a second header as well as a late one.
            if (line != 1) {
                fail(err, line, w[0], "the record header must be the first line");
                return error;
            }
            RecordHeader h;
            if (!read_header(w, line, &h, err)) return error;
            out.header = h;
        } else if (is_directive(l, "#hash")) {
            if (!read_hash(words(l), line, &out, err)) return error;
        }
    }
    return out;
}

// A busy key is wrapped in '!' and its time: the letter a with after_ms 250 becomes "!a@250".
std::string key_token(const ScriptKey& k) {
    std::string t;
    if (k.busy) t += '!';
    if (k.code >= key::ShiftF(1) && k.code <= key::ShiftF(10) && (k.code & 0xFF) == 0 &&
        k.shift != 0) {
        // A shifted function key: its name with S- reads back as its own code.
        t += "S-F" + std::to_string(((k.code - key::ShiftF(1)) >> 8) + 1);
    } else {
        if (k.shift != 0) t += "S-";
        const std::string_view name = key_name(k.code);
        // A plain function key code held with Shift cannot use its name, which would read back as
        // the shifted code. It goes out in hex instead, as in S-0x3D00 for F3.
        const bool shiftable_name =
            !(k.shift != 0 && k.code >= key::F1 && k.code <= key::F10);  // S-F3 is 0x5600
        const char c = static_cast<char>(k.code & 0xFF);
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!name.empty() && shiftable_name) {
            // A name wins over a letter or digit, and hex is left for codes that have neither.
            t += name;
        } else if (alnum && ascii_key(c) == k.code) {
            // The whole code has to match, not just its low byte: a keypad digit shares its
            // character with the main block's key but has another scan code.
            t += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(k.code));
            t += buf;
        }
    }
    if (k.busy) t += "@" + std::to_string(k.after_ms);
    return t;
}

Recorder::~Recorder() {
    close();
}

Result<> Recorder::open(const std::string& path, const RecordHeader& h) {
    close();
    path_ = path;
    // Cleared so that an older error is not reported as the reason; if it is still 0 after a
    // failure, EIO stands in.
    errno = 0;
    // "-" is standard output, as for the trace; so is any descriptor of the run's own.
    const int given = output_descriptor(path);
    // The stream gets a duplicate, so closing the record leaves the run's own descriptor open.
    f_ = given >= 0 ? ::fdopen(::dup(given), "w") : std::fopen(path.c_str(), "w");
    if (!f_) return write_failure("the record", path, errno != 0 ? errno : EIO);
    return write(record_header_line(h) + "\n");
}

void Recorder::key(const ScriptKey& k) {
    if (!f_) return;
    std::string t = key_token(k);
    // Equal keys in a row are counted, not repeated. Busy keys stay apart, as each carries its own
    // time.
    if (!k.busy && !pending_.empty() && pending_.back().first == t) {
        ++pending_.back().second;
        return;
    }
    pending_.emplace_back(std::move(t), 1);
}

// Empties the list as it builds the text, so a caller has to write what it gets. Three presses of
// a in a row come out as "a*3".
std::string Recorder::pending_lines() {
    std::string out, line;
    for (const auto& [t, n] : pending_) {
        const std::string word = n > 1 ? t + "*" + std::to_string(n) : t;
        // The 1 is the blank between words: a line of 95 takes a word of 4 to reach 100, while a
        // word of 5 starts a new line. A word is never split.
        if (!line.empty() && line.size() + 1 + word.size() > kLineWidth) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) out += line + "\n";
    pending_.clear();
    return out;
}

Result<> Recorder::shot(int n, std::uint64_t hash) {
    if (!f_) return {};
    char buf[40];
    // Zero padding gives the 16 digits read_hash insists on. The longest line, with an
    // 11-character number, takes 35 characters and its end mark, within the 40.
    std::snprintf(buf, sizeof buf, "#hash %d %016llx\n", n, static_cast<unsigned long long>(hash));
    // The keys held so far go ahead of the hash, so they stand in the record before the shot they
    // led to. A run of equal keys therefore starts a new count after each shot.
    return write(pending_lines() + buf);
}

Result<> Recorder::flush() {
    if (!f_ || pending_.empty()) return {};
    return write(pending_lines());
}

Result<> Recorder::close() {
    if (!f_) return {};
    Result<> r = flush();
    errno = 0;
    const bool closed = std::fclose(f_) == 0;
    f_ = nullptr;
    if (r && !closed) return write_failure("the record", path_, errno != 0 ? errno : EIO);
    return r;
}

// Needs an open stream. It flushes each time, so what was written does not wait in the stream's
// buffer for the next shot.
Result<> Recorder::write(const std::string& text) {
    errno = 0;
    const bool ok =
        std::fwrite(text.data(), 1, text.size(), f_) == text.size() && std::fflush(f_) == 0;
    if (ok) return {};
    // Kept before fclose, which may change errno.
    const int e = errno != 0 ? errno : EIO;
    std::fclose(f_);
    // With no stream, later calls to key, shot and flush do nothing and report no error, so a
    // failed write is refused once and the run can go on without its record.
    f_ = nullptr;
    pending_.clear();
    return write_failure("the record", path_, e);
}

}  // namespace plat
