// F5's figures over the table: a black box with a border in the middle of the cloth,
// its lines of text in the mode's brightest colour. The one who shows it keeps the
// screen as it was, to put it back after.
#pragma once

#include <span>
#include <string>

#include "session/run.h"

namespace screen {

void draw_figures_box(session::Run& g, std::span<const std::string> lines);

}  // namespace screen
