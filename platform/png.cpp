// Screenshots: the palettes of the modes, the text and graphics screens as RGB pictures,
// and PNG writing.
#include "platform/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "platform/fonts.h"

namespace plat {

const Rgb kPalette16[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

std::vector<Rgb> mode_palette(const Adapter& a) {
    std::vector<Rgb> p(16, Rgb{0, 0, 0});
    if (a.maxcolour == 1) {  // egamono, herc
        p[1] = kPalette16[15];
    } else if (a.maxcolour == 3) {  // ega64
        p[1] = kPalette16[1];
        p[2] = kPalette16[2];
        p[3] = kPalette16[15];
    } else {
        for (int i = 0; i < 16; ++i) p[i] = kPalette16[i];
    }
    return p;
}

std::vector<Rgb> render_text(const TextScreen& t) {
    constexpr int kW = TextScreen::kCols * 8, kH = TextScreen::kRows * 16;
    const Rgb fg = kPalette16[7], bg = kPalette16[0];
    std::vector<Rgb> out(static_cast<std::size_t>(kW) * kH, bg);
    for (int row = 1; row <= TextScreen::kRows; ++row) {
        for (int col = 1; col <= TextScreen::kCols; ++col) {
            const std::uint8_t* g = glyph8x16(static_cast<unsigned char>(t.cell(col, row)));
            for (int j = 0; j < 16; ++j) {
                Rgb* line = &out[static_cast<std::size_t>((row - 1) * 16 + j) * kW + (col - 1) * 8];
                for (int i = 0; i < 8; ++i)
                    if ((g[j] >> (7 - i)) & 1) line[i] = fg;
            }
        }
    }
    return out;
}

std::vector<Rgb> render_graphics(const Framebuffer& fb, const Adapter& a) {
    const std::vector<Rgb> pal = mode_palette(a);
    std::vector<Rgb> out;
    out.reserve(fb.pixels().size());
    for (const std::uint8_t c : fb.pixels()) out.push_back(pal[c & 15]);
    return out;
}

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

bool write_png(const std::string& path, int w, int h, const std::vector<Rgb>& rgb) {
    if (w <= 0 || h <= 0 || rgb.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = write_rows(f, w, h, rgb.data());
    ok = (std::ferror(f) == 0) && ok;
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(path.c_str());  // no half-written picture left behind
    return ok;
}

}  // namespace plat
