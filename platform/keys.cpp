#include "platform/keys.h"
#include "platform/placeholder.h"
namespace plat {
std::uint16_t ascii_key(char) { NOT_BUILT_YET(); }
}  // namespace plat
