#include "platform/options.h"
#include "platform/placeholder.h"
namespace plat {
int parse_options(int, char**, const char*, const char*, Options*) { NOT_BUILT_YET(); }
}  // namespace plat
