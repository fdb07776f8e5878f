#include "controls/key.h"
#include "platform/placeholder.h"
namespace controls {
int key(core::i16*, core::i16*, std::uint16_t, core::i16) { NOT_BUILT_YET(); }
}  // namespace controls
