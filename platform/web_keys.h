// The page's keyboard: a browser KeyboardEvent turned into the BIOS key code the
// window gives for the same press. Keys that give their code by place are named by the
// event's `code`; printable characters come from the event's `key`, the character the
// user's layout typed, with the code of that character on a US keyboard's main block.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc_keys.h"

namespace plat::web {

// The modifiers of a press, as the page tracks them.
struct EventMods {
    bool left_shift = false, right_shift = false;
    bool ctrl = false;
    bool left_alt = false;
};

struct WebKey {
    std::uint16_t code = 0;  // BIOS code, 0 when the press gives none
    std::uint8_t shift = 0;  // the shift byte at the press
    // The press is one of the game's keys (a code, with no Ctrl or Alt held): the
    // browser's own action for it (scrolling, find, help, going back) is prevented.
    bool game_key = false;
};

// `code` and `key` as in KeyboardEvent.code and KeyboardEvent.key.
PcKey pc_key_of_code(std::string_view code);
WebKey map_key_event(std::string_view code, std::string_view key, EventMods mods);

}  // namespace plat::web
