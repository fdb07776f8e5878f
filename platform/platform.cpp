#include "platform/platform.h"
#include "platform/placeholder.h"
namespace plat {
Platform::Platform(std::unique_ptr<Backend> b, const Adapter& a) : backend_(std::move(b)), adapter_(a) {}
Platform::~Platform() = default;
void Platform::detectgraph(int*, int*) const { NOT_BUILT_YET(); }
void Platform::initgraph() { NOT_BUILT_YET(); }
void Platform::closegraph() { NOT_BUILT_YET(); }
std::string Platform::read_line(std::size_t) { NOT_BUILT_YET(); }
std::uint16_t Platform::bioskey_read() { NOT_BUILT_YET(); }
bool Platform::kbhit() { NOT_BUILT_YET(); }
void Platform::delay(int) { NOT_BUILT_YET(); }
void Platform::sound(int) { NOT_BUILT_YET(); }
void Platform::nosound() { NOT_BUILT_YET(); }
TimeOfDay Platform::gettime() { NOT_BUILT_YET(); }
void Platform::finish(int, bool) { NOT_BUILT_YET(); }
void Platform::end_tone() { NOT_BUILT_YET(); }
}  // namespace plat
