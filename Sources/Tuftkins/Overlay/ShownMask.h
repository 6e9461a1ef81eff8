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
    // Every showing pixel, as rectangles in bands from the top down: the
    // rectangles of a band share their top and height and run left to
    // right, the order an X server takes a window's outline in without
    // sorting it. Only the rows that changed since the last call are read
    // again, and only the bands they fall in are made again.
    const std::vector<QRect>& outline();
    bool shows(int x, int y) const;

    // The runs of the rows being gathered into rectangles, kept between
    // frames so that reading a damaged rectangle allocates nothing.
    struct RowScratch {
        std::vector<std::pair<int, int>> runs, openRuns;
        std::vector<std::size_t> open;
    };

private:
    void markStale(int y, int left, int right);
    // The outline's bands of rows [top, bottom), added to `out`.
    void appendBands(int top, int bottom, std::vector<QRect>& out) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> shows_;
    // How many pixels show in each run of 64 on a row: most of a screen
    // shows nothing, and a search skips such runs whole.
    static constexpr int block = 64;
    int blocksPerRow_ = 0;
    std::vector<std::uint8_t> blockCounts_;
    RowScratch grownScratch_, goneScratch_;
    // Each row's showing runs (left, width) as the outline last read them,
    // and the rows changed since, with the stretch the changes fall in.
    struct StaleRow {
        int y = 0, left = 0, right = 0;
    };
    std::vector<std::vector<std::pair<int, int>>> rowRuns_;
    std::vector<int> staleIndex_;  // a row's place in staleRows_, or -1
    // Whether a row's runs are those of the row above: where a band goes on.
    std::vector<std::uint8_t> sameAsAbove_;
    std::vector<StaleRow> staleRows_;
    std::vector<std::pair<int, int>> rescanned_;
    std::vector<QRect> outline_;
    bool outlineRead_ = false;
    // The changed rows, the stretches of rows whose bands are made again,
    // and those bands before they go in.
    std::vector<int> staleYs_;
    std::vector<std::pair<int, int>> spans_;
    std::vector<QRect> patch_;
};
