#include "platform/framebuffer.h"
#include "platform/placeholder.h"
namespace plat {
void Framebuffer::init(const Adapter&) { NOT_BUILT_YET(); }
void Framebuffer::getaspectratio(int*, int*) const { NOT_BUILT_YET(); }
unsigned Framebuffer::imagesize(int, int, int, int) const { NOT_BUILT_YET(); }
Image Framebuffer::getimage(int, int, int, int) const { NOT_BUILT_YET(); }
void Framebuffer::putimage(int, int, const std::uint8_t*, std::size_t, int) { NOT_BUILT_YET(); }
int Framebuffer::getpixel(int, int) const { NOT_BUILT_YET(); }
void Framebuffer::putpixel(int, int, int) { NOT_BUILT_YET(); }
void Framebuffer::setcolor(int) { NOT_BUILT_YET(); }
void Framebuffer::setfillstyle(int, int) { NOT_BUILT_YET(); }
void Framebuffer::line(int, int, int, int) { NOT_BUILT_YET(); }
void Framebuffer::rectangle(int, int, int, int) { NOT_BUILT_YET(); }
void Framebuffer::circle(int, int, int) { NOT_BUILT_YET(); }
void Framebuffer::floodfill(int, int, int) { NOT_BUILT_YET(); }
void Framebuffer::outtextxy(int, int, const char*) { NOT_BUILT_YET(); }
}  // namespace plat
