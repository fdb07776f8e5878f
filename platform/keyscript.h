// Key scripts: the keys a headless run types, with their timing marks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct ScriptKey {
    std::uint16_t code = 0;
    std::uint8_t shift = 0;   // shift byte while the key is read (bit 1 with S-)
    bool busy = false;        // '!': pressed while the program is busy
    std::int64_t after_ms = 0;  // '@MS': seen from MS after the previous key was taken
};

struct ScriptError {
    int line = 0;             // 1-based line of the offending token
    std::string token;
    std::string what;
};

// Parse a whole script. On failure returns nothing and fills `err`.
std::optional<std::vector<ScriptKey>> parse_keyscript(std::string_view text, ScriptError* err);

}  // namespace plat
