// The keymap shared by every control: 18 command keys and 16 movement keys, each
// compared as a whole 16-bit BIOS key code (scan code and character together).
#include "controls/keymap.h"

#include "platform/keys.h"

namespace controls {

namespace k = plat::key;
using plat::ascii_key;

int command_or_move(core::i16* x, core::i16* y, std::uint16_t ch, core::i16 step) {
    switch (ch) {
        case k::Esc:
            return QUIT;
        case ascii_key('d'):
        case ascii_key('D'):
        case k::PgDn:  // also keypad 3
            return AIM;
        case ascii_key('s'):
        case ascii_key('S'):
        case k::PgUp:  // also keypad 9
            return SPIN;
        case k::Enter:
        case k::Tab:
            return SHOOT;
        case ascii_key('f'):
        case ascii_key('F'):
        case k::Home:  // also keypad 7
            return FORCE;
        case ascii_key('r'):
        case ascii_key('R'):
        case k::Del:  // also keypad .
            return RESET;
        case ascii_key('g'):
        case ascii_key('G'):
        case k::Ins:  // also keypad 0
            return MASSE;

        case k::Left:  // also keypad 4
        case k::kPad[4].digit:
        case ascii_key('j'):
        case ascii_key('J'):
            *x = core::wrap16(static_cast<core::i64>(*x) - step);
            return 0;
        case k::Right:  // also keypad 6
        case k::kPad[6].digit:
        case ascii_key('l'):
        case ascii_key('L'):
            *x = core::wrap16(static_cast<core::i64>(*x) + step);
            return 0;
        case k::Up:  // also keypad 8
        case k::kPad[8].digit:
        case ascii_key('i'):
        case ascii_key('I'):
            *y = core::wrap16(static_cast<core::i64>(*y) - step);
            return 0;
        case k::Down:  // also keypad 2
        case k::kPad[2].digit:
        case ascii_key('k'):
        case ascii_key('K'):
            *y = core::wrap16(static_cast<core::i64>(*y) + step);
            return 0;
        default:
            return 0;
    }
}

}  // namespace controls
