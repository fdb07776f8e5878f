// An image block: a rectangle of pixels as get_image writes it and the sprite data
// files hold it, and beside its bytes the same pixels decoded once, ready to be put.
//
// Block layout:
//   word 0: width - 1, word 1: height - 1 (16-bit little endian);
//   then, for every row from the top, `planes` planes of ceil(width / 8) bytes each,
//   plane k holding bit k of every pixel's colour, the leftmost pixel in bit 7;
//   then two spare bytes that carry nothing.
// Its size is 6 + planes * ceil(width / 8) * height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

class Image {
  public:
    Image() = default;
    // The block `bytes`, laid out for a screen of `planes` planes. The bytes are kept
    // as they are; the pixels are decoded from them here, once.
    Image(std::vector<std::uint8_t> bytes, int planes);

    // The block's bytes, exactly as given.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    auto begin() const { return bytes_.begin(); }
    auto end() const { return bytes_.end(); }

    // The planes the pixels were decoded with (0 for an empty image).
    int planes() const { return planes_; }
    // The decoded pixels: the width the header gives, and the rows the bytes hold in
    // full (a block shorter than its header claims has fewer than its height).
    int width() const { return width_; }
    int rows() const { return rows_; }
    // Row j: one colour a pixel, width() of them, then colour 0 up to padded() pixels.
    const std::uint8_t* row(int j) const {
        return pix_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(padded_);
    }
    // The row's length with its padding: width() rounded up to a multiple of sixteen,
    // so that rows can be read sixteen pixels at a time.
    int padded() const { return padded_; }

  private:
    std::vector<std::uint8_t> bytes_;
    int planes_ = 0, width_ = 0, padded_ = 0, rows_ = 0;
    std::vector<std::uint8_t> pix_;
};

}  // namespace plat
