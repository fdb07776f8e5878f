#include "platform/png.h"
#include "platform/placeholder.h"
namespace plat {
const Rgb kPalette16[16] = {};
std::vector<Rgb> mode_palette(const Adapter&) { NOT_BUILT_YET(); }
std::vector<Rgb> render_text(const TextScreen&) { NOT_BUILT_YET(); }
std::vector<Rgb> render_graphics(const Framebuffer&, const Adapter&) { NOT_BUILT_YET(); }
bool write_png(const std::string&, int, int, const std::vector<Rgb>&) { NOT_BUILT_YET(); }
}  // namespace plat
