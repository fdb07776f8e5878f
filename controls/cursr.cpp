/*
 * Gives cursr and guide placeholder bodies; their unnamed parameters are never read.
 */
#include "controls/controls.h"
#include "platform/placeholder.h"
namespace controls {
int cursr(core::Game&, const plat::Image&) { NOT_BUILT_YET(); }
void guide(plat::Framebuffer&, int, int, int, int) { NOT_BUILT_YET(); }
}  // namespace controls
