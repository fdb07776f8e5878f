#include "controls/controls.h"
#include "platform/placeholder.h"
namespace controls {
int force(core::Game&, const plat::Image&, const plat::Image&) { NOT_BUILT_YET(); }
}  // namespace controls
