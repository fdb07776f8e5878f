#include "platform/backend.h"
#include "platform/placeholder.h"
namespace plat {
std::unique_ptr<Backend> open_backend(const BackendOptions&) { NOT_BUILT_YET(); }
}  // namespace plat
