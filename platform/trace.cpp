#include "platform/trace.h"
#include "platform/placeholder.h"
namespace plat {
Trace::~Trace() {}
bool Trace::open(const std::string&) { NOT_BUILT_YET(); }
void Trace::write(const nlohmann::json&) { NOT_BUILT_YET(); }
void Trace::close() {}
nlohmann::json Trace::number(float) { NOT_BUILT_YET(); }
}  // namespace plat
