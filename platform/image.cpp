// An image block's pixels decoded from its planes, once.
#include "platform/image.h"

#include <algorithm>
#include <utility>

namespace plat {

Image::Image(std::vector<std::uint8_t> bytes, int planes) : bytes_(std::move(bytes)) {
    const std::size_t len = bytes_.size();
    if (len < 4 || planes < 1) return;
    planes_ = planes;
    width_ = (bytes_[0] | (bytes_[1] << 8)) + 1;
    const int height = (bytes_[2] | (bytes_[3] << 8)) + 1;
    const std::size_t rb = (static_cast<std::size_t>(width_) + 7) / 8;
    const std::size_t stride = static_cast<std::size_t>(planes) * rb;
    rows_ = static_cast<int>(std::min<std::size_t>(height, (len - 4) / stride));
    padded_ = (width_ + 15) / 16 * 16;
    pix_.assign(static_cast<std::size_t>(rows_) * padded_, 0);
    for (int j = 0; j < rows_; ++j) {
        const std::uint8_t* src = bytes_.data() + 4 + j * stride;
        std::uint8_t* dst = pix_.data() + static_cast<std::size_t>(j) * padded_;
        // Plane by plane, byte by byte: bit k of each pixel from plane k.
        for (int k = 0; k < planes && k < 8; ++k) {
            const std::uint8_t* plane = src + k * rb;
            for (int i = 0; i < width_; ++i)
                if ((plane[i / 8] >> (7 - i % 8)) & 1) dst[i] |= static_cast<std::uint8_t>(1u << k);
        }
    }
}

}  // namespace plat
