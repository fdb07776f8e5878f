#include "platform/adapter.h"
#include "platform/placeholder.h"
namespace plat {
const Adapter* find_adapter(std::string_view) { NOT_BUILT_YET(); }
const Adapter& default_adapter() { NOT_BUILT_YET(); }
const char* adapter_names() { NOT_BUILT_YET(); }
}  // namespace plat
