// The command codes: what the key that ends a control asks for next. The turn loop
// starts the control or action of each code; 0 is no command. RUN is no key's code: a
// shot control left for a key the run answers (Where::command_key), to be entered again
// as it was unless that key asks for another.
#pragma once

namespace core {

enum Code { QUIT = 1, AIM = 2, SPIN = 3, SHOOT = 4, FORCE = 5, RESET = 6, MASSE = 7, RUN = 8 };

}  // namespace core
