/*
 * Defines the factory function for the SDL backend, its options unnamed.
 */
#include "platform/backend.h"
#include "platform/placeholder.h"
namespace plat {
std::unique_ptr<Backend> make_sdl_backend(const BackendOptions&) { NOT_BUILT_YET(); }
}  // namespace plat
