#include "Overlay/ShownMask.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Gathers one row's runs at a time into rectangles; a rectangle grows down
// while the rows below repeat its row's runs exactly, which pixel art drawn
// two or three screen pixels to an art pixel does on most rows.
class RowBoxes {
public:
    RowBoxes(std::vector<QRect>& out, ShownMask::RowScratch& scratch) : out_(out), s_(scratch)
    {
        s_.runs.clear();
        s_.openRuns.clear();
        s_.open.clear();
    }

    void startRow(int y)
    {
        if (y != row_ + 1)
            s_.open.clear();
        row_ = y;
        s_.runs.clear();
    }
    void add(int x, int width) { s_.runs.emplace_back(x, width); }
    void endRow()
    {
        if (!s_.open.empty() && s_.runs == s_.openRuns) {
            for (std::size_t i : s_.open)
                out_[i].setHeight(out_[i].height() + 1);
            return;
        }
        s_.open.clear();
        for (const auto& [x, w] : s_.runs) {
            s_.open.push_back(out_.size());
            out_.emplace_back(x, row_, w, 1);
        }
        std::swap(s_.openRuns, s_.runs);
    }

private:
    std::vector<QRect>& out_;
    ShownMask::RowScratch& s_;
    int row_ = -2;
};

// Whether a pixel shows: premultiplied, its alpha is the top byte.
bool showsPixel(QRgb pixel) { return pixel >= 0x80000000u; }

// Whether 16 pixels from `line` show just where the mask (0 or 1 a pixel)
// says they do: most of a damaged rectangle keeps its outline, and this
// tells it in a few instructions instead of sixteen comparisons.
bool sameSixteen(const QRgb* line, const std::uint8_t* mask)
{
#if defined(__SSE2__)
    const auto load = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i)); };
    // The top bit of each pixel spread over it (0 or -1), packed to a byte.
    const __m128i low = _mm_packs_epi32(_mm_srai_epi32(load(0), 31), _mm_srai_epi32(load(4), 31));
    const __m128i high = _mm_packs_epi32(_mm_srai_epi32(load(8), 31), _mm_srai_epi32(load(12), 31));
    const __m128i shown = _mm_and_si128(_mm_packs_epi16(low, high), _mm_set1_epi8(1));
    const __m128i known = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(shown, known)) == 0xFFFF;
#else
    bool same = true;
    for (int i = 0; i < 16; ++i)
        same &= showsPixel(line[i]) == (mask[i] != 0);
    return same;
#endif
}

}  // namespace

ShownMask::ShownMask(QSize size)
    : width_(std::max(size.width(), 0)), height_(std::max(size.height(), 0)),
      shows_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0),
      blocksPerRow_((width_ + block - 1) / block),
      blockCounts_(static_cast<std::size_t>(blocksPerRow_) * static_cast<std::size_t>(height_), 0)
{
}

bool ShownMask::shows(int x, int y) const
{
    return x >= 0 && y >= 0 && x < width_ && y < height_ &&
           shows_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void ShownMask::update(const QImage& canvas, const QRect& area, Change& change)
{
    const QRect r = area.intersected(QRect(0, 0, width_, height_)).intersected(canvas.rect());
    if (r.isEmpty())
        return;
    RowBoxes grown(change.grown, grownScratch_), gone(change.gone, goneScratch_);
    const int end = r.right() + 1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        std::uint8_t* mask = shows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        std::uint8_t* counts = blockCounts_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(blocksPerRow_);
        grown.startRow(y);
        gone.startRow(y);
        int x = r.left();
        while (x < end) {
            if (end - x >= 16 && sameSixteen(line + x, mask + x)) {
                x += 16;
                continue;
            }
            const int stretchEnd = std::min(x + 16, end);
            while (x < stretchEnd) {
                const std::uint8_t now = showsPixel(line[x]);
                const std::uint8_t was = mask[x];
                if (now == was) {
                    ++x;
                    continue;
                }
                // The run of changed pixels may go on past the stretch.
                const int start = x;
                while (x < end && showsPixel(line[x]) == now && mask[x] == was) {
                    mask[x] = now;
                    counts[x / block] = static_cast<std::uint8_t>(counts[x / block] + (now ? 1 : -1));
                    ++x;
                }
                (now ? grown : gone).add(start, x - start);
            }
        }
        grown.endRow();
        gone.endRow();
    }
}

std::vector<QRect> ShownMask::shownIn(const QRect& area) const
{
    std::vector<QRect> out;
    const QRect r = area.intersected(QRect(0, 0, width_, height_));
    if (r.isEmpty())
        return out;
    RowScratch scratch;
    RowBoxes boxes(out, scratch);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const std::uint8_t* mask = shows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        const std::uint8_t* counts =
            blockCounts_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(blocksPerRow_);
        boxes.startRow(y);
        int x = r.left();
        while (x <= r.right()) {
            if (!counts[x / block]) {
                x = (x / block + 1) * block;
                continue;
            }
            if (!mask[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x <= r.right() && mask[x])
                ++x;
            boxes.add(start, x - start);
        }
        boxes.endRow();
    }
    return out;
}
