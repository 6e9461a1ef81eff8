#include "Engine/Surfaces.h"

namespace {

constexpr double topBand = 2;            // front windows within 2 pt of a top edge hide it
constexpr double menuBarMinPiece = 60;   // top pieces under the menu bar
constexpr double ledgeInset = 8;         // ledges keep clear of the window's sides
constexpr double ledgeMinAboveBottom = 60;
constexpr double ledgeMinPiece = 72;
constexpr double ledgeClearAbove = 100;  // a front window this far above a ledge blocks it
constexpr double textMinAboveBottom = 40;
constexpr double textMinPiece = 50;
constexpr double textClearAbove = 60;
constexpr double clearBelow = 2;

// The screen whose vertical extent holds a window top at `top` and which the
// window overlaps horizontally; the first in screen order wins.
std::optional<std::size_t> screenOfTop(double top, double x0, double x1, const std::vector<Rect>& screens)
{
    for (std::size_t s = 0; s < screens.size(); ++s) {
        const Rect& r = screens[s];
        if (r.y + 1 < top && top <= r.y + r.h + 1 && x1 > r.x && r.x + r.w > x0)
            return s;
    }
    return std::nullopt;
}

// Cuts away every window in front of window `i` whose frame reaches into the
// band (lo, hi) around a height. Stops early once nothing is left.
void cutByWindowsInFront(std::vector<Span>& spans, std::size_t i, const std::vector<WindowInfo>& windows, double bandLo,
                         double bandHi)
{
    for (std::size_t j = 0; j < i && !spans.empty(); ++j) {
        const Rect& f = windows[j].frame;
        if (f.y < bandHi && f.y + f.h > bandLo)
            Span::subtractInPlace(spans, Span{f.x, f.x + f.w});
    }
}

void appendPieces(std::vector<Surface>& out, const std::vector<Span>& spans, std::int64_t owner, Surface::Kind kind,
                  double y, double minWidth)
{
    for (const Span& piece : spans)
        if (piece.width() >= minWidth)
            out.push_back(Surface{owner, kind, y, piece.lo, piece.hi});
}

// visibleTop without building a result object: fills `spans` and returns the
// screen index, or nothing when the top lies on no screen.
std::optional<std::size_t> visibleTopInto(std::vector<Span>& spans, std::size_t i,
                                          const std::vector<WindowInfo>& windows, const std::vector<Rect>& screens)
{
    const Rect& f = windows[i].frame;
    const double top = f.y + f.h;
    const double x0 = f.x;
    const double x1 = f.x + f.w;
    const auto screen = screenOfTop(top, x0, x1, screens);
    spans.clear();
    if (!screen)
        return std::nullopt;
    const Rect& s = screens[*screen];
    spans.push_back(Span{std::max(x0, s.x), std::min(x1, s.x + s.w)});
    cutByWindowsInFront(spans, i, windows, top - topBand, top + topBand);
    return screen;
}

}  // namespace

namespace SurfaceBuilder {

std::optional<VisibleTop> visibleTop(std::size_t i, const std::vector<WindowInfo>& windowsFrontToBack,
                                     const std::vector<Rect>& screens)
{
    VisibleTop result;
    const auto screen = visibleTopInto(result.spans, i, windowsFrontToBack, screens);
    if (!screen)
        return std::nullopt;
    result.screen = *screen;
    return result;
}

std::vector<Surface> topEdges(const std::vector<Rect>& screens, const std::vector<WindowInfo>& windowsFrontToBack)
{
    std::vector<Surface> out;
    std::vector<Span> spans;
    for (std::size_t i = 0; i < windowsFrontToBack.size(); ++i) {
        if (windowsFrontToBack[i].coversOnly || !visibleTopInto(spans, i, windowsFrontToBack, screens))
            continue;
        const WindowInfo& w = windowsFrontToBack[i];
        appendPieces(out, spans, w.id, Surface::Kind::windowTop, w.frame.y + w.frame.h, minSegment);
    }
    return out;
}

std::vector<Surface> build(const std::vector<Rect>& screens, const std::vector<WindowInfo>& windowsFrontToBack,
                           const std::vector<std::optional<MenuBar>>& menuBars, double headroom)
{
    std::vector<Surface> out;
    out.reserve(screens.size() + windowsFrontToBack.size() * 4);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Rect& s = screens[i];
        out.push_back(Surface{OwnerRange::screenFloor.owner(static_cast<std::int64_t>(i)), Surface::Kind::floor, s.y,
                              s.x, s.x + s.w});
    }

    // One scratch list serves every cut, so a build allocates only its output.
    std::vector<Span> visible;
    std::vector<Span> pieces;
    for (std::size_t i = 0; i < windowsFrontToBack.size(); ++i) {
        // A window that only covers cuts the others (below), carrying nothing.
        if (windowsFrontToBack[i].coversOnly)
            continue;
        const auto screenIndex = visibleTopInto(visible, i, windowsFrontToBack, screens);
        if (!screenIndex)
            continue;
        const WindowInfo& w = windowsFrontToBack[i];
        const Rect& f = w.frame;
        const Rect& s = screens[*screenIndex];
        const double top = f.y + f.h;
        const double screenTop = s.y + s.h;

        if (top <= screenTop - headroom) {
            appendPieces(out, visible, w.id, Surface::Kind::windowTop, top, minSegment);
        } else if (*screenIndex < menuBars.size() && menuBars[*screenIndex]) {
            const MenuBar& bar = *menuBars[*screenIndex];
            if ((screenTop + bar.height) - top >= MenuBar::minRoom) {
                for (const Span& v : visible) {
                    for (const Span& c : bar.clear) {
                        const Span piece{std::max(v.lo, c.lo), std::min(v.hi, c.hi)};
                        if (piece.width() >= menuBarMinPiece)
                            out.push_back(Surface{w.id, Surface::Kind::windowTop, top, piece.lo, piece.hi});
                    }
                }
            }
        }

        const Span usable{std::max(f.x + ledgeInset, s.x), std::min(f.x + f.w - ledgeInset, s.x + s.w)};
        for (double d : w.ledges) {
            if (!(d + ledgeMinAboveBottom < f.h))
                continue;
            const double y = top - d;
            pieces.assign(1, usable);
            cutByWindowsInFront(pieces, i, windowsFrontToBack, y - clearBelow, y + ledgeClearAbove);
            appendPieces(out, pieces, w.id, Surface::Kind::windowLedge, y, ledgeMinPiece);
        }

        for (const WindowSpan& t : w.spans) {
            if (!(t.fromTop + textMinAboveBottom < f.h))
                continue;
            const double y = top - t.fromTop;
            pieces.assign(1, Span{std::max(f.x + t.minX, s.x), std::min(f.x + t.maxX, s.x + s.w)});
            cutByWindowsInFront(pieces, i, windowsFrontToBack, y - clearBelow, y + textClearAbove);
            appendPieces(out, pieces, w.id, Surface::Kind::windowLedge, y, textMinPiece);
        }
    }
    return out;
}

}  // namespace SurfaceBuilder
