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
    staleYs_.clear();
    for (const StaleRow& stale : staleRows_) {
        compareWithAbove(stale.y);
        compareWithAbove(stale.y + 1);
        staleYs_.push_back(stale.y);
    }
    staleRows_.clear();

    if (!outlineRead_) {
        outlineRead_ = true;
        outline_.clear();
        appendBands(0, height_, outline_);
        return outline_;
    }
    // Only the bands the changed rows fall in or border on are made again:
    // from the top of the band over a changed row (the rows above it kept
    // their runs) down to the first band that starts below it (the rows from
    // there on kept theirs, and where they start). Creatures far apart on
    // the screen change rows far apart: each stretch of changed rows is
    // mended on its own, the lowest first, so the places of the bands above
    // it stay as they were.
    std::sort(staleYs_.begin(), staleYs_.end());
    spans_.clear();
    for (const int y : staleYs_) {
        // A row whose bands the last stretch already reaches past.
        if (!spans_.empty() && y + 2 <= spans_.back().second)
            continue;
        int top = y;
        if (top > 0) {
            --top;
            while (top > 0 && sameAsAbove_[static_cast<std::size_t>(top)])
                --top;
        }
        int bottom = std::min(y + 2, height_);
        while (bottom < height_ && sameAsAbove_[static_cast<std::size_t>(bottom)])
            ++bottom;
        if (!spans_.empty() && top <= spans_.back().second)
            spans_.back().second = std::max(spans_.back().second, bottom);
        else
            spans_.emplace_back(top, bottom);
    }
    const auto byTop = [](const QRect& r, int y) { return r.top() < y; };
    for (auto span = spans_.rbegin(); span != spans_.rend(); ++span) {
        const auto from = std::lower_bound(outline_.begin(), outline_.end(), span->first, byTop);
        const auto to = std::lower_bound(from, outline_.end(), span->second, byTop);
        patch_.clear();
        appendBands(span->first, span->second, patch_);
        const auto kept = from - outline_.begin();
        outline_.erase(from, to);
        outline_.insert(outline_.begin() + kept, patch_.begin(), patch_.end());
    }
    return outline_;
}

void ShownMask::appendBands(int top, int bottom, std::vector<QRect>& out) const
{
    // A band goes on down while the rows below have the same runs; `top`
    // starts one.
    std::size_t bandStart = out.size();
    int bandTop = top;
    bool inBand = false;
    const auto endBand = [&](int end) {
        for (std::size_t i = bandStart; i < out.size(); ++i)
            out[i].setHeight(end - bandTop);
    };
    for (int y = top; y < bottom; ++y) {
        if (y > top && sameAsAbove_[static_cast<std::size_t>(y)])
            continue;
        if (inBand)
            endBand(y);
        const auto& runs = rowRuns_[static_cast<std::size_t>(y)];
        inBand = !runs.empty();
        bandStart = out.size();
        bandTop = y;
        for (const auto& [x, w] : runs)
            out.emplace_back(x, y, w, 1);
    }
    if (inBand)
        endBand(bottom);
}
