// Screenshots as indexed PNG files.
#pragma once

#include <string>
#include <vector>

#include "platform/render.h"

namespace plat {

// Write an RGB picture as PNG; false when the file cannot be written.
bool write_png(const std::string& path, int w, int h, const std::vector<Rgb>& rgb);

}  // namespace plat
