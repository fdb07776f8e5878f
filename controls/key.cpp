// The keymap shared by every control: 18 command keys and 16 movement keys, each
// compared as a whole 16-bit BIOS key code (scan code and character together).
#include "controls/key.h"

namespace controls {

int key(core::i16* x, core::i16* y, std::uint16_t ch, core::i16 step) {
    switch (ch) {
        case 0x011B:  // Esc
            return QUIT;
        case 0x2064:  // d
        case 0x2044:  // D
        case 0x5100:  // PgDn, keypad 3
            return AIM;
        case 0x1F73:  // s
        case 0x1F53:  // S
        case 0x4900:  // PgUp, keypad 9
            return SPIN;
        case 0x1C0D:  // Enter
        case 0x0F09:  // Tab
            return SHOOT;
        case 0x2166:  // f
        case 0x2146:  // F
        case 0x4700:  // Home, keypad 7
            return FORCE;
        case 0x1372:  // r
        case 0x1352:  // R
        case 0x5300:  // Del, keypad .
            return RESET;
        case 0x2267:  // g
        case 0x2247:  // G
        case 0x5200:  // Ins, keypad 0
            return MASSE;

        case 0x4B00:  // Left, keypad 4
        case 0x4B34:  // keypad 4 with Num Lock
        case 0x246A:  // j
        case 0x244A:  // J
            *x = core::wrap16(static_cast<core::i64>(*x) - step);
            return 0;
        case 0x4D00:  // Right, keypad 6
        case 0x4D36:  // keypad 6 with Num Lock
        case 0x266C:  // l
        case 0x264C:  // L
            *x = core::wrap16(static_cast<core::i64>(*x) + step);
            return 0;
        case 0x4800:  // Up, keypad 8
        case 0x4838:  // keypad 8 with Num Lock
        case 0x1769:  // i
        case 0x1749:  // I
            *y = core::wrap16(static_cast<core::i64>(*y) - step);
            return 0;
        case 0x5000:  // Down, keypad 2
        case 0x5032:  // keypad 2 with Num Lock
        case 0x256B:  // k
        case 0x254B:  // K
            *y = core::wrap16(static_cast<core::i64>(*y) + step);
            return 0;
        default:
            return 0;
    }
}

}  // namespace controls
