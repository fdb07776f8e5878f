// The trace file: JSON Lines, kept in memory and written out in whole lines only.
//
// Lines are written by our own small serializer rather than by json::dump(): the
// library's float printer sometimes gives a longer decimal than the shortest one that
// reads back (20.025366 comes out as 20.025366000000002), and a trace must show the
// game's float values in their shortest form.
#include "session/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/output_file.h"
#include "platform/signals.h"
#include "session/decimal.h"

namespace session {

namespace {

using json = nlohmann::json;

// A double in its shortest round-trip form; a whole number keeps ".0" so that it
// still reads as a float.
void emit_double(double d, std::string& out) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    const std::string s = shortest_decimal(d);
    out += s;
    if (s.find_first_of(".e") == std::string::npos) out += ".0";
}

// A string as JSON writes it. Plain printable ASCII with nothing to escape, which is
// every key and nearly every string of the game's events, is copied as it is; anything
// else goes through the library, which escapes it.
void emit_string(const std::string& s, std::string& out) {
    for (const char c : s) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
            out += json(s).dump(-1, ' ', false, json::error_handler_t::replace);
            return;
        }
    }
    out += '"';
    out += s;
    out += '"';
}

template <typename T>
void emit_integer(T v, std::string& out) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

void emit(const json& j, std::string& out) {
    switch (j.type()) {
        case json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (!first) out += ',';
                first = false;
                emit_string(it.key(), out);
                out += ':';
                emit(it.value(), out);
            }
            out += '}';
            break;
        }
        case json::value_t::array: {
            out += '[';
            bool first = true;
            for (const json& v : j) {
                if (!first) out += ',';
                first = false;
                emit(v, out);
            }
            out += ']';
            break;
        }
        case json::value_t::number_float:
            emit_double(j.get<double>(), out);
            break;
        case json::value_t::number_integer:
            emit_integer(j.get<std::int64_t>(), out);
            break;
        case json::value_t::number_unsigned:
            emit_integer(j.get<std::uint64_t>(), out);
            break;
        case json::value_t::boolean:
            out += j.get<bool>() ? "true" : "false";
            break;
        case json::value_t::string:
            emit_string(j.get_ref<const std::string&>(), out);
            break;
        default:
            out += j.dump(-1, ' ', false, json::error_handler_t::replace);
            break;
    }
}

constexpr std::size_t kFlushBytes = 64 * 1024;
constexpr auto kStale = std::chrono::milliseconds(50);

// A file cut back to `size` bytes, to take out a line that was written only in part.
void cut_back(int fd, std::int64_t size) {
    if (::ftruncate(fd, size) != 0) {
        // Nothing more can be done: the write's own error is the one reported.
    }
}

}  // namespace

Trace::~Trace() {
    if (fd_ < 0) return;
    try {
        flush();
    } catch (const plat::Refusal&) {
        return;  // the file is already closed
    }
    if (own_) ::close(fd_);
}

plat::Result<> Trace::open(const std::string& path) {
    if (fd_ >= 0 && own_) ::close(fd_);
    fd_ = -1;
    kept_.clear();
    path_ = path;
    // Standard output, or another descriptor of the run's own, is written where it stands.
    plat::Result<plat::LineOutput> out = plat::open_line_output("the trace", path);
    if (!out) return out.refusal();
    fd_ = out->fd;
    own_ = out->own;
    whole_ = out->whole;
    return {};
}

void Trace::write(const nlohmann::json& event) {
    if (fd_ < 0) return;
    if (kept_.empty()) kept_since_ = std::chrono::steady_clock::now();
    emit(event, kept_);
    kept_ += '\n';
    const auto ev = event.find("ev");
    if (kept_.size() >= kFlushBytes || (ev != event.end() && *ev == "rest")) flush();
}

void Trace::flush() {
    if (fd_ < 0 || kept_.empty()) return;
    std::size_t done = 0;
    if (const int error = plat::write_all(fd_, kept_, &done); error != 0) {
        // A line cut short is taken back out of the file.
        if (whole_ >= 0) {
            const std::size_t nl = done == 0 ? std::string::npos : kept_.rfind('\n', done - 1);
            const std::size_t whole = nl == std::string::npos ? 0 : nl + 1;
            cut_back(fd_, whole_ + static_cast<std::int64_t>(whole));
        }
        throw fail(error);
    }
    if (whole_ >= 0) whole_ += static_cast<std::int64_t>(kept_.size());
    kept_.clear();
}

void Trace::flush_if_stale() {
    if (!kept_.empty() && std::chrono::steady_clock::now() - kept_since_ >= kStale) flush();
}

plat::Result<> Trace::close() {
    if (fd_ < 0) return {};
    try {
        flush();
    } catch (const plat::Refusal& r) {
        return r;
    }
    const int fd = fd_;
    fd_ = -1;
    if (own_ && ::close(fd) != 0) return plat::write_failure("the trace", path_, errno);
    return {};
}

// The trace stops at its first plat::failure: the file is closed, and nothing more is written.
plat::Refusal Trace::fail(int error) {
    if (own_) ::close(fd_);
    fd_ = -1;
    kept_.clear();
    return plat::write_failure("the trace", path_, error);
}

// The shortest decimal of the float, read back as a double: the double nearest to a
// decimal of at most nine digits has that decimal as its own shortest form, so the
// trace prints it again.
//
// A reader that takes the decimal as a double and rounds that to a float must get the
// same float as one that reads a float. The shortest decimal of +-7.038531e-26 lies so
// close to the half-way point to the next float up that its double rounds there; such
// a float gets the shortest decimal of more digits that reads back both ways.
nlohmann::json Trace::number(float f) {
    if (!std::isfinite(f)) return static_cast<double>(f);
    for (int digits = 0; digits <= 9; ++digits) {
        // 0: the shortest form; then 1 to 9 significant digits.
        const std::string text = digits == 0 ? shortest_decimal(f) : general_decimal(f, digits);
        double d = 0;
        float back = 0;
        if (!read_decimal(text, &d) || !read_decimal(text, &back)) continue;
        if (static_cast<float>(d) == f && back == f) return d;
    }
    return static_cast<double>(f);  // its exact value reads back both ways
}

}  // namespace session
