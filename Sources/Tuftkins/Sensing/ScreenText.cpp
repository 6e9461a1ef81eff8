#include "ScreenText.h"

#include <algorithm>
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
