#include "physics/physics.h"
#include "platform/placeholder.h"
namespace physics {
void move(core::Game&, int) { NOT_BUILT_YET(); }
bool move_physics(core::Game&, int) { NOT_BUILT_YET(); }
void spin_decay(core::Balls&, int) { NOT_BUILT_YET(); }
void cushion_contact(core::Game&, int, int) { NOT_BUILT_YET(); }
}  // namespace physics
