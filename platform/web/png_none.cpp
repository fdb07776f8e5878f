// The page keeps no files of its own: its screen is read off the canvas, so a
// screenshot file cannot be written in this build.
#include "platform/png.h"

namespace plat {

bool write_png(const std::string&, int, int, const std::vector<Rgb>&) {
    return false;
}

}  // namespace plat
