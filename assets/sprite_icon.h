// The programs' desktop icons: a corner of the table seen from above, with the balls
// each game is played with, drawn with the sprite pictures.
#pragma once

#include <string>

namespace assets {

bool is_icon_program(const std::string& program);
// Draw the icon of `program`, SIZE x SIZE pixels (16 to 256), and write it as PNG.
bool write_icon(const std::string& program, int size, const std::string& path);

}  // namespace assets
