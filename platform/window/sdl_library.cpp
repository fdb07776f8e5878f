/*
 * Loads SDL with dlopen and looks up each name in PLAT_SDL_FUNCTIONS to fill a table of function
 * pointers, which sdl_library() builds once and then returns by reference.
 */
#include "platform/window/sdl_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace plat::window {
namespace {

SdlLibrary open_sdl() {
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) throw std::runtime_error(std::string("cannot load SDL: ") + dlerror());
    SdlLibrary api;
#define PLAT_SDL_FIND(f)                                       \
    api.f = reinterpret_cast<decltype(api.f)>(dlsym(lib, #f)); \
    if (api.f == nullptr) throw std::runtime_error("SDL has no " #f);
    PLAT_SDL_FUNCTIONS(PLAT_SDL_FIND)
#undef PLAT_SDL_FIND
    return api;  // the library stays loaded until the program ends
}

}  // namespace

const SdlLibrary& sdl_library() {
    // If open_sdl() throws, the static stays uninitialised and the next call tries again.
    static const SdlLibrary api = open_sdl();
    return api;
}

}  // namespace plat::window
