// The trace file: JSON Lines, each line flushed as soon as it is written, so that a
// run that crashes or is killed still leaves whole lines behind.
#include "platform/trace.h"

#include <charconv>

namespace plat {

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
    const std::string line = event.dump() + '\n';
    std::fwrite(line.data(), 1, line.size(), f_);
    std::fflush(f_);
}

void Trace::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

// The shortest decimal of the float, read back as a double: the double nearest to
// a decimal of at most nine digits prints as that decimal again.
nlohmann::json Trace::number(float f) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    double d = static_cast<double>(f);
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return d;
}

}  // namespace plat
