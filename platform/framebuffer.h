// An indexed-colour screen with the drawing services the table, the panel and the
// sprites are drawn with: pixels, lines, rectangles, circles with the mode's aspect
// correction, fill patterns, flood fill, 8 x 8 text and image blocks (platform/image.h
// gives their layout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/adapter.h"
#include "platform/image.h"

namespace plat {

// How an image block's pixels combine with the screen's: copied, exclusive-or'd (a second
// put takes the block off again), or'd, and'd, or copied inverted. The values are the
// graphics library's own numbers for them.
enum class PutMode {
    copy = 0,
    exclusive_or = 1,
    bitwise_or = 2,
    bitwise_and = 3,
    inverted_copy = 4
};
enum FillPattern { EMPTY_FILL = 0, SOLID_FILL = 1, INTERLEAVE_FILL = 9 };

class Framebuffer {
  public:
    // Enter the mode of `a`: the screen is cleared to colour 0, the drawing colour
    // becomes the mode's highest colour, the fill style solid in that colour.
    void init(const Adapter& a);

    int width() const { return width_; }
    int height() const { return height_; }
    int max_x() const { return width_ - 1; }
    int max_y() const { return height_ - 1; }
    int maxcolour() const { return maxcolour_; }
    int planes() const { return planes_; }
    void aspect_ratio(int* xasp, int* yasp) const;

    // Byte size of the image block of the inclusive rectangle (l, t)..(r, b).
    unsigned image_size(int l, int t, int r, int b) const;
    // Copy the inclusive rectangle into an image block.
    Image get_image(int l, int t, int r, int b) const;
    // Put a block with its top-left corner at (x, y); clipped at the screen's
    // edges; a block shorter than its header claims is drawn only as far as it goes.
    // An operation other than the five is a copy.
    void put_image(int x, int y, const Image& block, PutMode op);
    // The same from the block's bytes (decoded for this one put).
    void put_image(int x, int y, const std::uint8_t* block, std::size_t len, PutMode op);

    // Colour numbers keep only the bits the mode has (c & maxcolour).
    // Both inline: the aiming guide reads and writes its dots one by one.
    int get_pixel(int x, int y) const {  // 0 outside the screen
        return inside(x, y) ? at(x, y) : 0;
    }
    void put_pixel(int x, int y, int c) {  // nothing outside the screen
        if (inside(x, y))
            pix_[static_cast<std::size_t>(y) * width_ + x] =
                static_cast<std::uint8_t>(c & maxcolour_);
    }
    void set_colour(int c);
    int colour() const { return colour_; }
    void set_fill_style(int pattern, int colour);
    void line(int x1, int y1, int x2, int y2);
    void rectangle(int l, int t, int r, int b);
    // Outline with horizontal radius r and vertical radius r * xasp / yasp.
    void circle(int x, int y, int r);
    // Fill the 4-connected region around (x, y) bounded by `border` with the fill
    // style; nothing when (x, y) is outside the screen or already the border colour.
    void flood_fill(int x, int y, int border);
    // Text in the 8 x 8 font, top-left corner at (x, y), in the drawing colour.
    void draw_text(int x, int y, const char* text);

    const std::vector<std::uint8_t>& pixels() const { return pix_; }
    std::uint8_t at(int x, int y) const { return pix_[static_cast<std::size_t>(y) * width_ + x]; }

  private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    int width_ = 0, height_ = 0, maxcolour_ = 15, planes_ = 4;
    int xasp_ = 10000, yasp_ = 10000;
    int colour_ = 15, fill_pattern_ = SOLID_FILL, fill_colour_ = 15;
    std::vector<std::uint8_t> pix_;
};

}  // namespace plat
