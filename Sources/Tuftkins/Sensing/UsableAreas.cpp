#include "Sensing/UsableAreas.h"

#include "Sensing/WindowFilters.h"

#include <algorithm>

namespace {

struct Edges {
    double left, top, right, bottom;
};

Edges edgesOf(const XRect& r)
{
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

bool overlap(const Edges& a, const Edges& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The rows or columns a strut keeps, [first, last]: a strut that names none
// (both 0) keeps its whole edge.
std::pair<double, double> range(std::uint32_t first, std::uint32_t last, double whole)
{
    if (last < first || (first == 0 && last == 0))
        return {0, whole};
    return {static_cast<double>(first), static_cast<double>(last) + 1};
}

}  // namespace

XRect UsableAreas::of(const XRect& monitor, const XDesktopState& desktop)
{
    const Edges m = edgesOf(monitor);
    Edges u = m;
    const double width = desktop.rootWidth > 0 ? desktop.rootWidth : m.right;
    const double height = desktop.rootHeight > 0 ? desktop.rootHeight : m.bottom;
    bool strutsKnown = false;
    for (const auto* list : {&desktop.windows, &desktop.unlistedPanels}) {
        for (const XWindowRecord& w : *list) {
            if (!WindowFilters::showing(w, desktop))
                continue;
            if (w.strut) {
                strutsKnown = true;
                const auto& s = *w.strut;
                if (s[0]) {
                    const auto [top, bottom] = range(s[4], s[5], height);
                    if (overlap(m, {0, top, static_cast<double>(s[0]), bottom}))
                        u.left = std::max(u.left, static_cast<double>(s[0]));
                }
                if (s[1]) {
                    const auto [top, bottom] = range(s[6], s[7], height);
                    if (overlap(m, {width - s[1], top, width, bottom}))
                        u.right = std::min(u.right, width - s[1]);
                }
                if (s[2]) {
                    const auto [left, right] = range(s[8], s[9], width);
                    if (overlap(m, {left, 0, right, static_cast<double>(s[2])}))
                        u.top = std::max(u.top, static_cast<double>(s[2]));
                }
                if (s[3]) {
                    const auto [left, right] = range(s[10], s[11], width);
                    if (overlap(m, {left, height - s[3], right, height}))
                        u.bottom = std::min(u.bottom, height - s[3]);
                }
                // A manager that lays docks out itself (i3) may stand one
                // further in than its strut says: what it covers of its
                // edge is kept too.
                const Edges f = edgesOf(w.frame);
                if (overlap(m, f) && w.frame.w >= w.frame.h) {
                    if (s[2] && f.bottom < m.top + monitor.h / 2)
                        u.top = std::max(u.top, f.bottom);
                    if (s[3] && f.top > m.top + monitor.h / 2)
                        u.bottom = std::min(u.bottom, f.top);
                }
            }
        }
    }
    if (!strutsKnown && desktop.workArea) {
        const Edges w = edgesOf(*desktop.workArea);
        const Edges cut{std::max(u.left, w.left), std::max(u.top, w.top), std::min(u.right, w.right),
                        std::min(u.bottom, w.bottom)};
        if (cut.left < cut.right && cut.top < cut.bottom)
            u = cut;
    }
    // A dock that keeps no space along the edge it stands on: what it draws
    // is kept all the same. It stands on the monitor's edge, or on the edge
    // the panels leave (plank over a bottom panel): the panels go first.
    for (const auto* list : {&desktop.windows, &desktop.unlistedPanels}) {
        for (const XWindowRecord& w : *list) {
            if (w.strut || w.kind != XWindowRecord::Kind::dock || !w.dockArea || !WindowFilters::showing(w, desktop))
                continue;
            const Edges a = edgesOf(*w.dockArea);
            if (!overlap(m, a))
                continue;
            constexpr double near = 2;
            if (w.dockArea->w >= w.dockArea->h) {
                if (a.bottom >= u.bottom - near)
                    u.bottom = std::min(u.bottom, a.top);
                else if (a.top <= u.top + near)
                    u.top = std::max(u.top, a.bottom);
            } else {
                if (a.left <= u.left + near)
                    u.left = std::max(u.left, a.right);
                else if (a.right >= u.right - near)
                    u.right = std::min(u.right, a.left);
            }
        }
    }
    if (!(u.left < u.right && u.top < u.bottom))
        return monitor;  // panels that would leave nothing are taken for a mistake
    return {u.left, u.top, u.right - u.left, u.bottom - u.top};
}

std::vector<ScreenInfo> UsableAreas::apply(std::vector<ScreenInfo> screens, const XDesktopState& desktop,
                                           double primaryBottom)
{
    for (ScreenInfo& s : screens) {
        const ScreenRect& f = s.frame;
        const XRect usable = of({f.x, primaryBottom - f.y - f.h, f.w, f.h}, desktop);
        s.visible = toModel({usable.x, usable.y, usable.w, usable.h}, primaryBottom);
    }
    return screens;
}
