/*
 * Gives maccei a placeholder body that reads neither of its arguments.
 */
#include "controls/controls.h"
#include "platform/placeholder.h"
namespace controls {
int maccei(core::Game&, const std::array<const plat::Image*, 2>&) { NOT_BUILT_YET(); }
}  // namespace controls
