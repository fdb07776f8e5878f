// The trace file: JSON Lines, each line flushed as soon as it is written, so that a
// run that crashes or is killed still leaves whole lines behind.
//
// Lines are written by our own small serializer rather than by json::dump(): the
// library's float printer sometimes gives a longer decimal than the shortest one that
// reads back (20.025366 comes out as 20.025366000000002), and a trace must show the
// game's float values in their shortest form.
#include "platform/trace.h"

#include <charconv>
#include <cmath>

namespace plat {

namespace {

using json = nlohmann::json;

// A double in its shortest round-trip form; a whole number keeps ".0" so that it
// still reads as a float.
void emit_double(double d, std::string& out) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    const std::string s(buf, end);
    out += s;
    if (s.find_first_of(".e") == std::string::npos) out += ".0";
}

void emit(const json& j, std::string& out) {
    switch (j.type()) {
        case json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (!first) out += ',';
                first = false;
                out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace);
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
        default:
            out += j.dump(-1, ' ', false, json::error_handler_t::replace);
            break;
    }
}

}  // namespace

Trace::~Trace() {
    close();
}

bool Trace::open(const std::string& path) {
    close();
    f_ = std::fopen(path.c_str(), "w");
    return f_ != nullptr;
}

void Trace::write(const nlohmann::json& event) {
    if (!f_) return;
    std::string line;
    emit(event, line);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f_);
    std::fflush(f_);
}

void Trace::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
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
    char buf[64];
    for (int digits = 0; digits <= 9; ++digits) {
        // 0: the shortest form; then 1 to 9 significant digits.
        const auto [end, ec] = digits == 0 ? std::to_chars(buf, buf + sizeof buf, f)
                                           : std::to_chars(buf, buf + sizeof buf, f,
                                                           std::chars_format::general, digits);
        if (ec != std::errc()) break;
        double d = 0;
        float back = 0;
        std::from_chars(buf, end, d);
        std::from_chars(buf, end, back);
        if (static_cast<float>(d) == f && back == f) return d;
    }
    return static_cast<double>(f);  // its exact value reads back both ways
}

}  // namespace plat
