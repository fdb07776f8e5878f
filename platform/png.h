// Screenshots as indexed PNG files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/refusal.h"
#include "platform/render.h"

namespace plat {

// Write an RGB picture as PNG, whole or not at all (see write_output); the refusal
// names the file as `what`.
Result<> write_png(const std::string& path, int w, int h, const std::vector<Rgb>& rgb,
                   std::string_view what = "the picture");

}  // namespace plat
