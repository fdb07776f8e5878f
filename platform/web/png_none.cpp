// The page keeps no files of its own: its screen is read off the canvas, so a
// picture file cannot be written in this build.
#include "platform/png.h"

namespace plat {

Result<> write_png(const std::string& path, int, int, const std::vector<Rgb>&,
                   std::string_view what) {
    return Refusal{"the page writes no picture files: " + std::string(what) + " '" + path +
                   "' is not written"};
}

}  // namespace plat
