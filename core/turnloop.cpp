/*
 * Three entry points taking the game, each body one NOT_BUILT_YET call.
 */
#include "core/turnloop.h"
#include "platform/placeholder.h"
namespace core {
void match_start(Game&) { NOT_BUILT_YET(); }
void clear_match(Game&) { NOT_BUILT_YET(); }
void turn_loop(Game&) { NOT_BUILT_YET(); }
}  // namespace core
