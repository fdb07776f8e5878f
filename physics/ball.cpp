#include "physics/physics.h"
#include "platform/placeholder.h"
namespace physics {
void ball(core::Game&) { NOT_BUILT_YET(); }
void shot_start(core::Game&) { NOT_BUILT_YET(); }
void redraw(core::Game&, int) { NOT_BUILT_YET(); }
}  // namespace physics
