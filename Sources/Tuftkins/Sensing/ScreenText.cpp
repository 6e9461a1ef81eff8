#include "ScreenText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Smaller text is too short to stand on, larger text is a heading or a
// picture; near the top sit the title and tool bars, near the bottom the
// status bar.
constexpr double minWidth = 70;
constexpr double minHeight = 8;
constexpr double maxHeight = 44;
constexpr double standAbove = 3;
constexpr double widen = 4;
constexpr double topBars = 60;
constexpr double bottomBar = 30;
// Two kept lines closer than this would have creatures stand in each other.
constexpr double minGap = 20;

bool crowds(const WindowSpan& kept, const WindowSpan& candidate)
{
    return std::abs(kept.fromTop - candidate.fromTop) < minGap && candidate.maxX > kept.minX &&
           candidate.minX < kept.maxX;
}

}  // namespace

std::vector<WindowSpan> ScreenText::standableSpans(const std::vector<LineBox>& lines, double windowHeight)
{
    std::vector<WindowSpan> candidates;
    for (const LineBox& line : lines) {
        const double fromTop = line.top - standAbove;
        if (line.width < minWidth || line.height < minHeight || line.height > maxHeight)
            continue;
        if (!(fromTop > topBars && fromTop < windowHeight - bottomBar))
            continue;
        candidates.push_back(WindowSpan{fromTop, line.left - widen, line.left + line.width + widen});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const WindowSpan& a, const WindowSpan& b) { return a.maxX - a.minX > b.maxX - b.minX; });
    std::vector<WindowSpan> kept;
    for (const WindowSpan& s : candidates) {
        if (kept.size() >= maxSpans)
            break;
        if (std::none_of(kept.begin(), kept.end(), [&](const WindowSpan& k) { return crowds(k, s); }))
            kept.push_back(s);
    }
    return kept;
}

void ScreenText::maskOut(GreyPicture& picture, const Rect& area, const std::vector<Rect>& covered, double margin)
{
    const std::size_t size =
        static_cast<std::size_t>(std::max(picture.width, 0)) * static_cast<std::size_t>(std::max(picture.height, 0));
    if (covered.empty() || size == 0 || picture.pixels.size() < size)
        return;
    std::array<std::size_t, 256> counts{};
    for (std::size_t i = 0; i < size; ++i)
        ++counts[picture.pixels[i]];
    const auto background = static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    for (const Rect& r : covered) {
        // In the picture's pixels, one per point from the area's top-left.
        const double left = std::floor(r.x - margin - area.x);
        const double top = std::floor(r.y - margin - area.y);
        const double right = std::ceil(r.x + r.w + margin - area.x);
        const double bottom = std::ceil(r.y + r.h + margin - area.y);
        if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
            continue;
        const int x0 = static_cast<int>(std::clamp(left, 0.0, static_cast<double>(picture.width)));
        const int x1 = static_cast<int>(std::clamp(right, 0.0, static_cast<double>(picture.width)));
        const int y0 = static_cast<int>(std::clamp(top, 0.0, static_cast<double>(picture.height)));
        const int y1 = static_cast<int>(std::clamp(bottom, 0.0, static_cast<double>(picture.height)));
        for (int y = y0; y < y1; ++y)
            std::fill_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width + x0,
                        std::max(x1 - x0, 0), background);
    }
}
