// A build that writes no PNG files (a headless build for another machine): the options
// refuse --screenshot and --diagram, so nothing writes one; were one asked for, it fails.
#include "platform/png.h"

namespace plat {

bool write_png(const std::string&, int, int, const std::vector<Rgb>&) {
    return false;
}

}  // namespace plat
