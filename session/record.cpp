// Recorded runs: the header and hash lines, keys as script tokens, and the writer.
#include "session/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "platform/keys.h"
#include "platform/output_file.h"
#include "platform/signals.h"

namespace session {

namespace {

constexpr std::size_t kLineWidth = 100;  // key lines are wrapped near this width

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The words of a line, split at blanks.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) w.push_back(line.substr(start, i - start));
    }
    return w;
}

bool blank_line(std::string_view line) {
    for (const char c : line)
        if (!is_blank(c)) return false;
    return true;
}

bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

// A record format's tag: v and a number.
bool is_version_tag(std::string_view w) {
    if (w.size() < 2 || w[0] != 'v') return false;
    for (const char c : w.substr(1))
        if (!is_decimal_digit(c)) return false;
    return true;
}

// Whether `line` is the directive `name`: the name, then a blank or the line's end.
bool is_directive(std::string_view line, std::string_view name) {
    return line.substr(0, name.size()) == name &&
           (line.size() == name.size() || is_blank(line[name.size()]));
}

bool fail(session::ScriptError* err, int line, std::string_view token, const char* what) {
    if (err) *err = {line, std::string(token), what};
    return false;
}

bool read_header(const std::vector<std::string_view>& w, int line, RecordHeader* h,
                 session::ScriptError* err) {
    if (w[1] != "v1" && w[1] != "v2")
        return fail(err, line, w[1], "a record header starts #record v1 or #record v2");
    h->format = w[1][1] - '0';
    bool program = false, adapter = false;
    for (std::size_t i = 2; i < w.size(); ++i) {
        const std::size_t eq = w[i].find('=');
        if (eq == std::string_view::npos || eq == 0 || eq + 1 == w[i].size())
            return fail(err, line, w[i], "a header field is NAME=VALUE");
        const std::string_view name = w[i].substr(0, eq);
        const std::string value(w[i].substr(eq + 1));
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
               session::ScriptError* err) {
    if (w.size() != 3)
        return fail(err, line, w.size() > 3 ? w[3] : w[0], "a hash line is #hash N H");
    int n = 0;
    const auto [pn, en] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), n);
    if (en != std::errc() || pn != w[1].data() + w[1].size() || n < 1 || w[1][0] == '+')
        return fail(err, line, w[1], "a shot number is a whole number from 1");
    std::uint64_t h = 0;
    const auto [ph, eh] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), h, 16);
    if (w[2].size() != 16 || eh != std::errc() || ph != w[2].data() + w[2].size())
        return fail(err, line, w[2], "a hash is 16 hex digits");
    if (!out->hashes.emplace(n, h).second) return fail(err, line, w[1], "a second hash for a shot");
    return true;
}

}  // namespace

std::string record_header_line(const RecordHeader& h) {
    std::string line = "#record v" + std::to_string(h.format);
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

plat::Result<RecordLines, session::ScriptError> read_record_lines(std::string_view text) {
    session::ScriptError error;
    session::ScriptError* err = &error;
    RecordLines out;
    const std::size_t bom =
        text.starts_with(session::kByteOrderMark) ? session::kByteOrderMark.size() : 0;
    out.whole = text.size();
    text.remove_prefix(bom);
    int line = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        ++line;
        std::size_t end = text.find('\n', i);
        const bool ended = end != std::string_view::npos;
        if (!ended) end = text.size();
        std::string_view l = text.substr(i, end - i);
        if (!ended && out.header && !blank_line(l)) {
            // A record's line without its line end was cut short: it is not read.
            out.cut_line = line;
            out.whole = bom + i;
            break;
        }
        i = end + 1;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        // Only a line that begins with # can be a header or a hash: the key lines of a
        // long script are passed over without being split into words.
        if (l.empty() || l[0] != '#') continue;
        const auto w = words(l);
        if (is_directive(l, "#record") && w.size() >= 2 && is_version_tag(w[1])) {
            if (line != 1) {
                fail(err, line, w[0], "the record header must be the first line");
                return error;
            }
            RecordHeader h;
            if (!read_header(w, line, &h, err)) return error;
            out.header = h;
        } else if (is_directive(l, "#hash") && w.size() >= 2 && is_decimal_digit(w[1][0])) {
            if (!read_hash(w, line, &out, err)) return error;
        }
    }
    return out;
}

std::vector<std::string> record_notes(std::string_view name, const RecordLines& lines,
                                      std::string_view version) {
    std::vector<std::string> notes;
    if (lines.cut_line > 0)
        notes.push_back(plat::shown(name) + ": line " + std::to_string(lines.cut_line) +
                        " is cut short: the record plays up to line " +
                        std::to_string(lines.cut_line - 1));
    if (lines.header && !lines.header->version.empty() && lines.header->version != version)
        notes.push_back(plat::shown(name) + " was recorded by version " +
                        plat::shown(lines.header->version, 40) + ", this is version " +
                        std::string(version) + ": it plays on while its shots match their hashes");
    return notes;
}

std::string key_token(const session::ScriptKey& k) {
    std::string t;
    if (k.computer) t += '~';
    if (k.busy) t += '!';
    if (k.code >= plat::key::ShiftF(1) && k.code <= plat::key::ShiftF(10) && (k.code & 0xFF) == 0 &&
        k.shift != 0) {
        // A shifted function key: its name with S- reads back as its own code.
        t += "S-F" + std::to_string(((k.code - plat::key::ShiftF(1)) >> 8) + 1);
    } else {
        if (k.shift != 0) t += "S-";
        const std::string_view name = session::key_name(k.code);
        const bool shiftable_name = !(k.shift != 0 && k.code >= plat::key::F1 &&
                                      k.code <= plat::key::F10);  // S-F3 is 0x5600
        const char c = static_cast<char>(k.code & 0xFF);
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!name.empty() && shiftable_name) {
            t += name;
        } else if (alnum && plat::ascii_key(c) == k.code) {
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

plat::Result<> Recorder::open(const std::string& path, const RecordHeader& h) {
    close();
    path_ = path;
    // "-" is standard output, as for the trace; so is any descriptor of the run's own,
    // written where it stands.
    plat::Result<plat::LineOutput> out = plat::open_line_output("the record", path);
    if (!out) return out.refusal();
    fd_ = out->fd;
    own_ = out->own;
    whole_ = out->whole;
    kept_ = record_header_line(h) + "\n";
    return write_kept();
}

plat::Result<> Recorder::key(const session::ScriptKey& k) {
    if (fd_ < 0) return {};
    std::string t = key_token(k);
    if (!k.busy && repeats_ > 0 && repeats_ < session::kMaxRepeat && t == last_) {
        ++repeats_;
        return {};
    }
    end_word();
    last_ = std::move(t);
    repeats_ = 1;
    if (kept_.size() >= kKeepBytes) return write_kept();
    return {};
}

// The last token, with its count, onto the line being made; a line that would grow past
// the width goes to the kept lines first.
void Recorder::end_word() {
    if (repeats_ == 0) return;
    const std::string word = repeats_ > 1 ? last_ + "*" + std::to_string(repeats_) : last_;
    if (!line_.empty() && line_.size() + 1 + word.size() > kLineWidth) {
        kept_ += line_;
        kept_ += '\n';
        line_.clear();
    }
    if (!line_.empty()) line_ += ' ';
    line_ += word;
    last_.clear();
    repeats_ = 0;
}

void Recorder::end_line() {
    end_word();
    if (line_.empty()) return;
    kept_ += line_;
    kept_ += '\n';
    line_.clear();
}

plat::Result<> Recorder::shot(int n, std::uint64_t hash) {
    if (fd_ < 0) return {};
    end_line();
    char buf[40];
    std::snprintf(buf, sizeof buf, "#hash %d %016llx\n", n, static_cast<unsigned long long>(hash));
    kept_ += buf;
    return write_kept();
}

plat::Result<> Recorder::stats(const std::string& fields) {
    if (fd_ < 0) return {};
    end_line();
    kept_ += "#stats " + fields + "\n";
    return write_kept();
}

plat::Result<> Recorder::note(const std::string& line) {
    if (fd_ < 0) return {};
    end_line();
    kept_ += line + "\n";
    return write_kept();
}

plat::Result<> Recorder::flush() {
    if (fd_ < 0) return {};
    end_line();
    if (kept_.empty()) return {};
    return write_kept();
}

plat::Result<> Recorder::close() {
    if (fd_ < 0) return {};
    plat::Result<> r = flush();
    if (fd_ < 0) return r;  // the write failed and closed the file
    const int fd = fd_;
    fd_ = -1;
    if (own_ && ::close(fd) != 0) return plat::write_failure("the record", path_, errno);
    return r;
}

// The kept lines to the file. A write that fails cuts the file back to the whole lines
// that reached it, and the record stops there: the file is closed and nothing more is
// kept.
plat::Result<> Recorder::write_kept() {
    std::size_t done = 0;
    if (const int error = plat::write_all(fd_, kept_, &done); error != 0) {
        if (whole_ >= 0) {
            const std::size_t nl = done == 0 ? std::string::npos : kept_.rfind('\n', done - 1);
            const std::size_t whole = nl == std::string::npos ? 0 : nl + 1;
            if (::ftruncate(fd_, whole_ + static_cast<std::int64_t>(whole)) != 0) {
                // Nothing more can be done: the write's own error is the one reported.
            }
        }
        if (own_) ::close(fd_);
        fd_ = -1;
        kept_.clear();
        line_.clear();
        last_.clear();
        repeats_ = 0;
        return plat::write_failure("the record", path_, error);
    }
    if (whole_ >= 0) whole_ += static_cast<std::int64_t>(kept_.size());
    kept_.clear();
    return {};
}

}  // namespace session
