// The choice of backend by name.
#include "platform/backend.h"

#include <stdexcept>

namespace plat {

std::unique_ptr<Backend> open_backend(const BackendOptions& opts) {
    if (opts.name == "headless") return make_headless_backend(opts.keys);
    if (opts.name == "sdl") return make_sdl_backend(opts);
    throw std::runtime_error("unknown backend '" + opts.name + "'");
}

}  // namespace plat
