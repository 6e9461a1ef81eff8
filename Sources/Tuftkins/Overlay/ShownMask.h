#pragma once
// Which pixels of an overlay panel show something: those at least half
// opaque, the ones an X server without a compositor can show as they are.
// Kept up to date one damaged rectangle at a time, it tells what the
// window's outline gained and lost in a frame, and what shows inside any
// rectangle, without the screen-wide region work a walking troupe would
// otherwise cost every frame.

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ShownMask {
public:
    ShownMask() = default;
    explicit ShownMask(QSize size);

    struct Change {
        std::vector<QRect> grown;  // pixels that show now and did not
        std::vector<QRect> gone;   // pixels that showed and no longer do
        bool empty() const { return grown.empty() && gone.empty(); }
    };
    // Reads the pixels of `canvas` (the panel's premultiplied ARGB32 image,
    // the mask's size) inside `area` and adds what changed to `change`.
    void update(const QImage& canvas, const QRect& area, Change& change);
    // The showing pixels inside `area`, as rectangles.
    std::vector<QRect> shownIn(const QRect& area) const;
    bool shows(int x, int y) const;

    // The runs of the rows being gathered into rectangles, kept between
    // frames so that reading a damaged rectangle allocates nothing.
    struct RowScratch {
        std::vector<std::pair<int, int>> runs, openRuns;
        std::vector<std::size_t> open;
    };

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> shows_;
    // How many pixels show in each run of 64 on a row: most of a screen
    // shows nothing, and a search skips such runs whole.
    static constexpr int block = 64;
    int blocksPerRow_ = 0;
    std::vector<std::uint8_t> blockCounts_;
    RowScratch grownScratch_, goneScratch_;
};
