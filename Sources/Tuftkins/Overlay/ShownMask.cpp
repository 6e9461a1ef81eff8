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
      blockCounts_(static_cast<std::size_t>(blocksPerRow_) * static_cast<std::size_t>(height_), 0),
      rowRuns_(static_cast<std::size_t>(height_)), staleIndex_(static_cast<std::size_t>(height_), -1),
      sameAsAbove_(static_cast<std::size_t>(height_), 1)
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
                markStale(y, start, x - 1);
            }
        }
        grown.endRow();
        gone.endRow();
    }
}

namespace {

// Calls `run(left, width)` for each stretch of showing pixels of row `y`
// between `left` and `right`, skipping blocks where nothing shows.
template <typename Run>
void forEachRun(const std::uint8_t* mask, const std::uint8_t* counts, int block, int left, int right, Run&& run)
{
    int x = left;
    while (x <= right) {
        if (!counts[x / block]) {
            x = (x / block + 1) * block;
            continue;
        }
        if (!mask[x]) {
            ++x;
            continue;
        }
        const int start = x;
        while (x <= right && mask[x])
            ++x;
        run(start, x - start);
    }
}

}  // namespace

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
        forEachRun(mask, counts, block, r.left(), r.right(), [&](int x, int w) { boxes.add(x, w); });
        boxes.endRow();
    }
    return out;
}

void ShownMask::markStale(int y, int left, int right)
{
    int& index = staleIndex_[static_cast<std::size_t>(y)];
    if (index < 0) {
        index = static_cast<int>(staleRows_.size());
        staleRows_.push_back({y, left, right});
        return;
    }
    StaleRow& row = staleRows_[static_cast<std::size_t>(index)];
    row.left = std::min(row.left, left);
    row.right = std::max(row.right, right);
}

const std::vector<QRect>& ShownMask::outline()
{
    // A stale row's runs are read again only across the changed stretch
    // and the runs that touch it; the runs either side stay as they were.
    for (const StaleRow& stale : staleRows_) {
        const auto row = static_cast<std::size_t>(stale.y);
        staleIndex_[row] = -1;
        auto& runs = rowRuns_[row];
        // The first run that reaches the stretch or lies beyond it, and the
        // end of those that touch it.
        const auto first = std::find_if(runs.begin(), runs.end(),
                                        [&](const std::pair<int, int>& r) { return r.first + r.second >= stale.left; });
        auto last = first;
        while (last != runs.end() && last->first <= stale.right + 1)
            ++last;
        const int left = first == last ? stale.left : std::min(stale.left, first->first);
        const int right = first == last ? stale.right : std::max(stale.right, (last - 1)->first + (last - 1)->second - 1);
        rescanned_.clear();
        forEachRun(shows_.data() + row * static_cast<std::size_t>(width_),
                   blockCounts_.data() + row * static_cast<std::size_t>(blocksPerRow_), block, left, right,
                   [&](int x, int w) { rescanned_.emplace_back(x, w); });
        const auto at = runs.erase(first, last);
        runs.insert(at, rescanned_.begin(), rescanned_.end());
    }
    const auto compareWithAbove = [&](int y) {
        if (y > 0 && y < height_)
            sameAsAbove_[static_cast<std::size_t>(y)] =
                rowRuns_[static_cast<std::size_t>(y)] == rowRuns_[static_cast<std::size_t>(y - 1)];
    };
    for (const StaleRow& stale : staleRows_) {
        compareWithAbove(stale.y);
        compareWithAbove(stale.y + 1);
    }
    staleRows_.clear();

    // A band goes on down while the rows below have the same runs.
    outline_.clear();
    std::size_t bandStart = 0;
    int bandTop = 0;
    bool inBand = false;
    const auto endBand = [&](int bottom) {
        for (std::size_t i = bandStart; i < outline_.size(); ++i)
            outline_[i].setHeight(bottom - bandTop);
    };
    for (int y = 0; y < height_; ++y) {
        if (y > 0 && sameAsAbove_[static_cast<std::size_t>(y)])
            continue;
        if (inBand)
            endBand(y);
        const auto& runs = rowRuns_[static_cast<std::size_t>(y)];
        inBand = !runs.empty();
        bandStart = outline_.size();
        bandTop = y;
        for (const auto& [x, w] : runs)
            outline_.emplace_back(x, y, w, 1);
    }
    if (inBand)
        endBand(height_);
    return outline_;
}
