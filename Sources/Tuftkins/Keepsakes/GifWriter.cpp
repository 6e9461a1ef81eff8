// The GIF side of the maker: a 256-colour palette per frame by median cut
// over a 15-bit colour histogram, and giflib to write the file.

#include "Keepsakes/GifMaker.h"

#include <gif_lib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace GIFMaker {
namespace {

// A comment before the first frame tells a GIF the program made from the
// user's own files.
constexpr const char* mark = "Made with Tuftkins";

constexpr int levels = 32;  // per channel, 5 bits
constexpr int buckets = levels * levels * levels;

int bucketOf(std::uint32_t argb)
{
    const int r = static_cast<int>((argb >> 16) & 0xff) >> 3;
    const int g = static_cast<int>((argb >> 8) & 0xff) >> 3;
    const int b = static_cast<int>(argb & 0xff) >> 3;
    return (r << 10) | (g << 5) | b;
}

int channel(int bucket, int axis) { return (bucket >> (10 - 5 * axis)) & 31; }

// A box of histogram buckets that becomes one palette colour.
struct Box {
    std::vector<int> members;  // bucket indices with pixels
    int longestAxis = 0;
    int range = 0;
    std::int64_t pixels = 0;
};

Box measured(std::vector<int> members, const std::vector<std::int64_t>& counts)
{
    Box box;
    box.members = std::move(members);
    std::array<int, 3> low{31, 31, 31}, high{0, 0, 0};
    for (const int bucket : box.members) {
        box.pixels += counts[static_cast<std::size_t>(bucket)];
        for (int axis = 0; axis < 3; ++axis) {
            low[static_cast<std::size_t>(axis)] = std::min(low[static_cast<std::size_t>(axis)], channel(bucket, axis));
            high[static_cast<std::size_t>(axis)] = std::max(high[static_cast<std::size_t>(axis)], channel(bucket, axis));
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int span = high[static_cast<std::size_t>(axis)] - low[static_cast<std::size_t>(axis)];
        if (span > box.range) {
            box.range = span;
            box.longestAxis = axis;
        }
    }
    return box;
}

struct Palette {
    std::vector<GifColorType> colours;
    std::vector<GifByteType> indexOfBucket = std::vector<GifByteType>(buckets, 0);
};

Palette quantised(const GIFMaker::Frame& frame)
{
    std::vector<std::int64_t> counts(buckets, 0);
    for (const std::uint32_t pixel : frame.pixels)
        ++counts[static_cast<std::size_t>(bucketOf(pixel))];
    std::vector<int> used;
    for (int bucket = 0; bucket < buckets; ++bucket)
        if (counts[static_cast<std::size_t>(bucket)] > 0)
            used.push_back(bucket);

    std::vector<Box> boxes{measured(std::move(used), counts)};
    while (boxes.size() < 256) {
        // Split the box that covers the most colour range and pixels.
        const auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return static_cast<double>(a.range) * static_cast<double>(a.pixels) <
                   static_cast<double>(b.range) * static_cast<double>(b.pixels);
        });
        if (widest->range == 0 || widest->members.size() < 2)
            break;
        Box box = std::move(*widest);
        boxes.erase(widest);
        const int axis = box.longestAxis;
        std::sort(box.members.begin(), box.members.end(),
                  [axis](int a, int b) { return channel(a, axis) < channel(b, axis); });
        // The pixel median, kept off both ends so each half holds a bucket.
        std::int64_t seen = 0;
        std::size_t cut = 1;
        for (; cut < box.members.size() - 1; ++cut) {
            seen += counts[static_cast<std::size_t>(box.members[cut - 1])];
            if (seen * 2 >= box.pixels)
                break;
        }
        std::vector<int> lower(box.members.begin(), box.members.begin() + static_cast<std::ptrdiff_t>(cut));
        std::vector<int> upper(box.members.begin() + static_cast<std::ptrdiff_t>(cut), box.members.end());
        boxes.push_back(measured(std::move(lower), counts));
        boxes.push_back(measured(std::move(upper), counts));
    }

    Palette palette;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // The box's colour is the pixel-weighted mean of its buckets.
        std::array<double, 3> sum{};
        for (const int bucket : boxes[i].members)
            for (int axis = 0; axis < 3; ++axis)
                sum[static_cast<std::size_t>(axis)] +=
                    (channel(bucket, axis) * 8 + 4) * static_cast<double>(counts[static_cast<std::size_t>(bucket)]);
        const double n = std::max<double>(1, static_cast<double>(boxes[i].pixels));
        const auto level = [&](int axis) {
            return static_cast<GifByteType>(std::clamp(std::lround(sum[static_cast<std::size_t>(axis)] / n), 0L, 255L));
        };
        palette.colours.push_back(GifColorType{level(0), level(1), level(2)});
        for (const int bucket : boxes[i].members)
            palette.indexOfBucket[static_cast<std::size_t>(bucket)] = static_cast<GifByteType>(i);
    }
    // giflib wants a power of two entries.
    std::size_t size = 2;
    while (size < palette.colours.size())
        size *= 2;
    palette.colours.resize(size, GifColorType{0, 0, 0});
    return palette;
}

}  // namespace

Writer::Writer(std::filesystem::path file, double delay)
    : file_(std::move(file)), delayHundredths_(static_cast<int>(std::lround(delay * 100)))
{
}

Writer::~Writer()
{
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
}

bool Writer::add(const Frame& frame) { return add(frame, delayHundredths_ / 100.0); }

bool Writer::add(const Frame& frame, double delay)
{
    const int hundredths = std::clamp(static_cast<int>(std::lround(delay * 100)), 0, 0xffff);
    if (failed_)
        return false;
    if (!gif_) {
        // The first frame fixes the picture's size.
        if (frame.width <= 0 || frame.height <= 0)
            return false;
        int error = 0;
        // Made like any other file of the user's (the mask applies), not private.
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        gif_ = fd < 0 ? nullptr : EGifOpenFileHandle(fd, &error);
        if (fd >= 0 && !gif_)
            ::close(fd);
        width_ = frame.width;
        height_ = frame.height;
        // Loop forever: the application extension with a loop count of 0.
        static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loopForever[] = {1, 0, 0};
        failed_ = !gif_ || (EGifSetGifVersion(gif_, true), false) ||
                  EGifPutScreenDesc(gif_, width_, height_, 8, 0, nullptr) == GIF_ERROR ||
                  EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
                  EGifPutExtensionBlock(gif_, sizeof netscape, netscape) == GIF_ERROR ||
                  EGifPutExtensionBlock(gif_, sizeof loopForever, loopForever) == GIF_ERROR ||
                  EGifPutExtensionTrailer(gif_) == GIF_ERROR || EGifPutComment(gif_, mark) == GIF_ERROR;
        if (failed_)
            return false;
    }
    if (frame.width != width_ || frame.height != height_)
        return true;  // a frame of another size is left out
    const Palette palette = quantised(frame);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(palette.colours.size()), palette.colours.data());
    if (!map) {
        failed_ = true;
        return false;
    }
    const GifByteType control[] = {0, static_cast<GifByteType>(hundredths & 0xff),
                                   static_cast<GifByteType>((hundredths >> 8) & 0xff), 0};
    failed_ = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof control, control) == GIF_ERROR ||
              EGifPutImageDesc(gif_, 0, 0, width_, height_, false, map) == GIF_ERROR;
    GifFreeMapObject(map);
    std::vector<GifPixelType> row(static_cast<std::size_t>(width_));
    for (int y = 0; y < height_ && !failed_; ++y) {
        for (int x = 0; x < width_; ++x)
            row[static_cast<std::size_t>(x)] = palette.indexOfBucket[static_cast<std::size_t>(
                bucketOf(frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(x)]))];
        failed_ = EGifPutLine(gif_, row.data(), width_) == GIF_ERROR;
    }
    if (!failed_)
        ++frames_;
    return !failed_;
}

bool Writer::finish()
{
    if (!gif_)
        return false;
    int error = 0;
    const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    return closed && !failed_ && frames_ > 0;
}

bool madeHere(const std::filesystem::path& file)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif)
        return false;
    const std::size_t length = std::strlen(mark);
    bool ours = false;
    bool readable = true;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    // The mark comes before the first frame: only the head is read.
    while (!ours && readable && DGifGetRecordType(gif, &type) == GIF_OK && type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        readable = DGifGetExtension(gif, &code, &block) == GIF_OK;
        for (bool first = true; readable && block; first = false) {
            if (first && code == COMMENT_EXT_FUNC_CODE && block[0] == length &&
                std::memcmp(block + 1, mark, length) == 0)
                ours = true;
            readable = DGifGetExtensionNext(gif, &block) == GIF_OK;
        }
    }
    DGifCloseFile(gif, &error);
    return ours;
}

}  // namespace GIFMaker
