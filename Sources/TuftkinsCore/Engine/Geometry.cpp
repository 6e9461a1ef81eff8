#include "Engine/Geometry.h"

void Span::subtractInPlace(std::vector<Span>& spans, Span cut)
{
    // Walk back to front so inserting a right piece never disturbs the spans
    // still to be visited; the order of the pieces stays left before right.
    for (std::size_t k = spans.size(); k-- > 0;) {
        const Span s = spans[k];
        if (s.lo >= cut.hi || cut.lo >= s.hi)
            continue;
        const bool left = cut.lo > s.lo;
        const bool right = s.hi > cut.hi;
        if (left && right) {
            spans[k] = {s.lo, cut.lo};
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(k) + 1, Span{cut.hi, s.hi});
        } else if (left) {
            spans[k] = {s.lo, cut.lo};
        } else if (right) {
            spans[k] = {cut.hi, s.hi};
        } else {
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

std::vector<Span> Span::subtract(const std::vector<Span>& spans, Span cut)
{
    std::vector<Span> result = spans;
    subtractInPlace(result, cut);
    return result;
}
