/*
 * Finding and loading the sprite file both go straight to NOT_BUILT_YET(), whatever their
 * arguments.
 */
#include "core/display.h"
#include "platform/placeholder.h"
namespace core {
std::optional<std::string> find_sprite_file(const char*, const plat::Adapter&) { NOT_BUILT_YET(); }
std::string load_sprites(Game&, const std::string&, const char*) { NOT_BUILT_YET(); }
}  // namespace core
