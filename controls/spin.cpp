#include "controls/controls.h"
#include "platform/placeholder.h"
namespace controls {
int spin(core::Game&, const plat::Image&) { NOT_BUILT_YET(); }
}  // namespace controls
