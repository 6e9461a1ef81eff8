#include "Overlay/ShownMask.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Gathers one row's runs at a time into rectangles; a rectangle grows down
// while the rows below repeat its row's runs exactly, which pixel art drawn
// two or three screen pixels to an art pixel does on most rows.
class RowBoxes {
public:
    explicit RowBoxes(std::vector<QRect>& out) : out_(out) {}

    void startRow(int y)
    {
        if (y != row_ + 1)
            open_.clear();
        row_ = y;
        runs_.clear();
    }
    void add(int x, int width) { runs_.emplace_back(x, width); }
    void endRow()
    {
        if (!open_.empty() && runs_ == openRuns_) {
            for (std::size_t i : open_)
                out_[i].setHeight(out_[i].height() + 1);
            return;
        }
        open_.clear();
        for (const auto& [x, w] : runs_) {
            open_.push_back(out_.size());
            out_.emplace_back(x, row_, w, 1);
        }
        std::swap(openRuns_, runs_);
    }

private:
    std::vector<QRect>& out_;
    std::vector<std::pair<int, int>> runs_, openRuns_;
    std::vector<std::size_t> open_;
    int row_ = -2;
};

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
    RowBoxes grown(change.grown), gone(change.gone);
    std::vector<std::uint8_t> now(static_cast<std::size_t>(r.width()));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        std::uint8_t* mask = shows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        // Most rows of a damaged rectangle keep their outline: compare the
        // row whole first (premultiplied: alpha is the top byte).
        for (int i = 0; i < r.width(); ++i)
            now[static_cast<std::size_t>(i)] = line[r.left() + i] >= 0x80000000u;
        if (std::memcmp(now.data(), mask + r.left(), now.size()) == 0) {
            grown.startRow(y);
            gone.startRow(y);
            grown.endRow();
            gone.endRow();
            continue;
        }
        grown.startRow(y);
        gone.startRow(y);
        int x = r.left();
        while (x <= r.right()) {
            const std::uint8_t now = qAlpha(line[x]) >= 128;
            const std::uint8_t was = mask[x];
            if (now == was) {
                ++x;
                continue;
            }
            const int start = x;
            std::uint8_t* counts = blockCounts_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(blocksPerRow_);
            while (x <= r.right() && (qAlpha(line[x]) >= 128) == now && mask[x] == was) {
                mask[x] = now;
                counts[x / block] = static_cast<std::uint8_t>(counts[x / block] + (now ? 1 : -1));
                ++x;
            }
            (now ? grown : gone).add(start, x - start);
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
    RowBoxes boxes(out);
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
