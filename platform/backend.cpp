// The choice of backend by name.
#include "platform/backend.h"

#include <stdexcept>

namespace plat {

Result<std::unique_ptr<Backend>> open_backend(const BackendOptions& opts) {
    if (opts.name == "headless") return make_headless_backend();
    // "sdl" is the window's name of old, still taken for it.
    if (opts.name != "window" && opts.name != "sdl")
        return failure("unknown backend '" + shown(opts.name, 40) + "'");
    // The window's set-up says why it cannot open (no display, no SDL) by throwing
    // from deep inside; here that becomes the refusal.
    try {
        return make_window_backend(opts);
    } catch (const std::runtime_error& e) {
        return failure(e.what());
    }
}

}  // namespace plat
