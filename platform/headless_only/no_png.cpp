// A build that writes no PNG files (a headless build for another machine): the options
// refuse --screenshot and --diagram, so nothing writes one; were one asked for, it is refused.
#include "platform/png.h"

namespace plat {

Result<> write_png(const std::string&, int, int, const std::vector<Rgb>&, std::string_view what) {
    return Refusal{"this build writes no PNG files: not " + std::string(what)};
}

}  // namespace plat
