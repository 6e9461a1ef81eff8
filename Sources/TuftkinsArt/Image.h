#pragma once
// Immutable pixels in premultiplied ARGB32: each pixel is 0xAARRGGBB with the
// colour channels already multiplied by alpha, rows top first. Images are
// shared between owners as std::shared_ptr<const Image> and never change.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Image {
public:
    Image() = default;  // empty, 0 × 0
    // Throws std::invalid_argument unless `pixels` holds exactly width × height entries.
    Image(int width, int height, std::vector<std::uint32_t> pixels);

    static std::shared_ptr<const Image> make(int width, int height, std::vector<std::uint32_t> pixels)
    {
        return std::make_shared<const Image>(width, height, std::move(pixels));
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    // The pixel at column x of row y (row 0 at the top); both must be in range.
    std::uint32_t pixel(int x, int y) const
    {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    }
    static std::uint8_t alphaOf(std::uint32_t argb) { return static_cast<std::uint8_t>(argb >> 24); }

    bool operator==(const Image&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};
