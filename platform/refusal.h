// The one way the programs say no: a refusal is a single line saying what was not
// taken and why, and the exit status the run ends with because of it. A call that
// may refuse returns a Result: its value when it went through, the refusal when not.
// A write that fails deep inside the run, where nothing can be returned, throws its
// Refusal, and the run ends with it at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace plat {

// Exit statuses: 0 a normal end, 1 a run that could not go on (a file that cannot be
// read or written, a refused adapter), 2 a command line, option value or key script
// that is not taken. A signal ends the run with 128 plus its number.
constexpr int kStatusFailed = 1;
constexpr int kStatusUsage = 2;
constexpr int kStatusSignal = 128;

struct Refusal {
    std::string line;  // one line: no newline, printable, short enough for a terminal
    int status = kStatusFailed;
    std::string screen;  // where the game shows it on the text screen: the message there
};

// A value, or the refusal that stands in its place. Result<> carries no value. A reader
// whose refusal says more than a line (where in its input the fault is) gives its own
// kind as E, which its caller turns into a Refusal.
template <class T = std::monostate, class E = Refusal>
class Result {
  public:
    Result() requires std::is_same_v<T, std::monostate>
    = default;
    Result(T value) : v_(std::move(value)) {}  // NOLINT: a value converts
    Result(E r) : v_(std::move(r)) {}          // NOLINT: so does a refusal

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(v_); }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    const E& refusal() const { return std::get<1>(v_); }

  private:
    std::variant<T, E> v_;
};

// A refusal with the usage status (a command line or input not taken).
inline Refusal usage_refusal(std::string line) {
    return {std::move(line), kStatusUsage, {}};
}
// A refusal with the failure status (the run could not go on).
inline Refusal failure(std::string line) {
    return {std::move(line), kStatusFailed, {}};
}

// Bytes from outside (a path, a token of a key script) as they may stand in a line:
// printable text as it is, every other byte as \xHH and a backslash as \\; past `max`
// bytes the rest is cut and "..." stands in its place.
std::string shown(std::string_view bytes, std::size_t max = 200);

// "cannot write WHAT 'PATH': REASON", the reason from the system's error number;
// status 1, or 128 plus the signal's number for a write a signal cut short (EINTR).
Refusal write_failure(std::string_view what, std::string_view path, int error);

// A message of several lines (a text screen's) as one line: every run of white space
// one blank, none at the ends.
std::string one_line(std::string_view text);

// The refusal as one line on standard error, after the program's name.
void print_refusal(std::string_view program, const Refusal& r);

}  // namespace plat
