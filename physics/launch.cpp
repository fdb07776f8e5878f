#include "physics/physics.h"
#include "platform/placeholder.h"
namespace physics {
void launch(core::Game&) { NOT_BUILT_YET(); }
}  // namespace physics
