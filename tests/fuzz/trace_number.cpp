// The trace's form of a float, for any bit patterns: every 4 bytes of the input (up
// to 16 floats) are one float, written as an array into one trace line. The line must
// be valid JSON; a finite float must come out as a JSON number whose decimal reads back
// as the same float (as a float, and as a double then rounded to a float), with a point
// or an exponent, and no longer than the shortest decimal that reads back the same both
// ways (measured in characters: 123456792.0 is as short as 123456790.0, and exact);
// NaN and the infinities, which JSON has no number for, come out as null.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "session/trace.h"
#include "tests/fuzz/check.h"

namespace {

const std::string& scratch_path() {
    static const std::string path = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path();
        return (dir / ("trace_fuzz_" + std::to_string(::getpid()) + ".jsonl")).string();
    }();
    return path;
}

std::string hex(float f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", std::bit_cast<std::uint32_t>(f));
    return buf;
}

bool reads_as(const std::string& decimal, float f) {
    return std::bit_cast<std::uint32_t>(std::strtof(decimal.c_str(), nullptr)) ==
           std::bit_cast<std::uint32_t>(f);
}

// Read as a double, then rounded to a float, as a JSON reader does.
bool reads_via_double_as(const std::string& decimal, float f) {
    const float back = static_cast<float>(std::strtod(decimal.c_str(), nullptr));
    return std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(f);
}

// The characters of the decimal c * 10^e (c > 0, without its sign) written the shorter
// way: plain (digits, with a point or trailing zeros as needed) or with an exponent
// of at least two digits ("1.5e+08").
std::size_t written_length(long long c, int e) {
    while (c % 10 == 0) c /= 10, ++e;
    const int k = static_cast<int>(std::to_string(c).size());
    const std::size_t plain = e >= 0 ? k + e : -e < k ? k + 1 : 2 - e;
    const int x = std::abs(e + k - 1);
    const std::size_t exp_digits = x >= 100 ? 3 : 2;
    const std::size_t with_exponent = k + (k > 1 ? 1 : 0) + 2 + exp_digits;
    return std::min(plain, with_exponent);
}

// The length of the shortest decimal that reads back as f both ways (f finite, not
// zero), without its sign. For each count k of significant digits, the k-digit decimals that
// read back as f lie in one interval around f, so it is enough to try the nearest one
// and its neighbours.
std::size_t shortest_length(float f) {
    const double a = std::fabs(static_cast<double>(f));
    std::size_t best = SIZE_MAX;
    for (int k = 1; k <= 9 && best == SIZE_MAX; ++k) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", k - 1, a);
        const char* e = std::strchr(buf, 'e');
        const int exp = std::atoi(e + 1) - (k - 1);
        std::string mant(buf, static_cast<std::size_t>(e - buf));
        mant.erase(std::remove(mant.begin(), mant.end(), '.'), mant.end());
        const long long m = std::atoll(mant.c_str());
        for (long long c : {m - 1, m, m + 1}) {
            const std::string cand =
                (f < 0 ? "-" : "") + std::to_string(c) + "e" + std::to_string(exp);
            if (c > 0 && reads_as(cand, f) && reads_via_double_as(cand, f))
                best = std::min(best, written_length(c, exp));
        }
    }
    return best;
}

// The printed decimal is no longer than the shortest one; a whole number's ".0",
// there only to keep it a float, does not count.
bool shortest(const std::string& decimal, float f) {
    if (f == 0) return decimal == "0.0" || decimal == "-0.0";
    std::string body = decimal;
    if (!body.empty() && body[0] == '-') body.erase(0, 1);
    if (body.find('e') == std::string::npos && body.size() > 2 &&
        body.compare(body.size() - 2, 2, ".0") == 0)
        body.resize(body.size() - 2);
    return body.size() <= shortest_length(f);
}

void check_value(float f, const std::string& text, const nlohmann::json& parsed) {
    if (!std::isfinite(f)) {
        FUZZ_CHECK(text == "null" && parsed.is_null(), hex(f) + " came out as " + text);
        return;
    }
    FUZZ_CHECK(parsed.is_number_float(), hex(f) + " came out as " + text);
    FUZZ_CHECK(text.find_first_of(".e") != std::string::npos, hex(f) + ": " + text);
    FUZZ_CHECK(reads_as(text, f), hex(f) + ": " + text + " reads back otherwise");
    FUZZ_CHECK(reads_via_double_as(text, f),
               hex(f) + ": " + text + " read as a double is " +
                   hex(static_cast<float>(std::strtod(text.c_str(), nullptr))));
    FUZZ_CHECK(std::bit_cast<std::uint64_t>(parsed.get<double>()) ==
                   std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)),
               hex(f) + ": " + text + " parsed otherwise");
    FUZZ_CHECK(shortest(text, f), hex(f) + ": " + text + " is not the shortest");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Up to 16 floats a line: more only makes each run slower.
    std::vector<float> values;
    for (std::size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        std::uint32_t bits;
        std::memcpy(&bits, data + i, 4);
        values.push_back(std::bit_cast<float>(bits));
    }
    if (values.empty()) return 0;

    nlohmann::json arr = nlohmann::json::array();
    for (float f : values) arr.push_back(session::Trace::number(f));
    {
        session::Trace t;
        FUZZ_CHECK(t.open(scratch_path()), scratch_path());
        t.write({{"v", arr}});
    }
    std::ifstream in(scratch_path(), std::ios::binary);
    std::string line;
    FUZZ_CHECK(std::getline(in, line) && in.peek() == EOF, "not one line");
    std::remove(scratch_path().c_str());

    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& e) {
        FUZZ_CHECK(false, line + ": " + e.what());
    }
    const std::string head = "{\"v\":[";
    FUZZ_CHECK(line.compare(0, head.size(), head) == 0 && line.size() >= head.size() + 2 &&
                   line.compare(line.size() - 2, 2, "]}") == 0,
               line);
    FUZZ_CHECK(parsed["v"].size() == values.size(), line);
    std::size_t at = head.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::size_t end = line.find_first_of(",]", at);
        check_value(values[i], line.substr(at, end - at), parsed["v"][i]);
        at = end + 1;
    }
    return 0;
}
