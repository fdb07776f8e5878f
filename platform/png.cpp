// Screenshots: RGB pictures written as PNG files.
#include "platform/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include "platform/output_file.h"

namespace plat {

namespace {

// libpng reports errors by a long jump back into write_rows.
void on_error(png_structp png, png_const_charp) {
    std::longjmp(png_jmpbuf(png), 1);
}
void on_warning(png_structp, png_const_charp) {}

// Everything libpng touches between setjmp and a long jump is plain data, so nothing
// with a destructor is skipped.
bool write_rows(std::FILE* f, int w, int h, const Rgb* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    static_assert(sizeof(Rgb) == 3, "rows are written straight from the pixels");
    for (int y = 0; y < h; ++y)
        png_write_row(png,
                      reinterpret_cast<png_const_bytep>(rgb + static_cast<std::size_t>(y) * w));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Result<> write_png(const std::string& path, int w, int h, const std::vector<Rgb>& rgb,
                   std::string_view what) {
    if (w <= 0 || h <= 0 || rgb.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        return write_failure(what, path, EINVAL);
    return write_output(what, path, [&](std::FILE* f) { return write_rows(f, w, h, rgb.data()); });
}

}  // namespace plat
