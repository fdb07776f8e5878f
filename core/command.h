// The command codes: what the key that ends a control asks for next. The turn loop
// starts the control or action of each code; 0 is no command.
#pragma once

namespace core {

enum Code { QUIT = 1, AIM = 2, SPIN = 3, SHOOT = 4, FORCE = 5, RESET = 6, MASSE = 7 };

}  // namespace core
