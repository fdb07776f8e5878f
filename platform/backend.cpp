// The choice of backend by name.
#include "platform/backend.h"

#include <stdexcept>

#include "platform/playback.h"

namespace plat {

std::unique_ptr<Backend> open_backend(const BackendOptions& opts) {
    const std::string program = opts.title.empty() ? "billiard" : opts.title;
    if (opts.name == "headless") return make_headless_backend(opts.keys, program);
    if (opts.name == "sdl") {
        if (opts.play) return make_playback_backend(make_window_backend(opts), opts.keys, program);
        return make_window_backend(opts);
    }
    throw std::runtime_error("unknown backend '" + opts.name + "'");
}

}  // namespace plat
