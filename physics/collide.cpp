#include "physics/physics.h"
#include "platform/placeholder.h"
namespace physics {
void collide(core::Game&, int, int) { NOT_BUILT_YET(); }
}  // namespace physics
