#include "Sensing/WindowFilters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::uint32_t everyDesktop = 0xFFFFFFFF;

struct LedgeRow {
    std::string_view wmClass;
    double ledge;
};

// Where the tab strip and toolbar of common browsers and file managers end:
// creatures can stand on that line inside the window.
constexpr std::array<LedgeRow, 19> ledgeTable{{
    {"Google-chrome", 88},
    {"Google-chrome-beta", 88},
    {"Google-chrome-unstable", 88},
    {"Brave-browser", 88},
    {"Microsoft-edge", 88},
    {"Chromium", 88},
    {"chromium", 88},
    {"Vivaldi-stable", 88},
    {"Opera", 88},
    {"firefox", 84},
    {"Firefox", 84},
    {"firefox-esr", 84},
    {"firefox-nightly", 84},
    {"zen", 84},
    {"org.gnome.Nautilus", 52},
    {"Nautilus", 52},
    {"Thunar", 52},
    {"Pcmanfm", 52},
    {"Nemo", 52},
}};

constexpr std::array<std::string_view, 7> screenshotTools{
    "Gnome-screenshot", "gnome-screenshot", "flameshot", "spectacle", "Xfce4-screenshooter", "ksnip", "Shutter"};

// Windows at the ordinary level: what the window list of other systems
// calls layer 0. Panels, desktops, menus, tooltips and notifications are not.
bool ordinary(const XWindowRecord& w)
{
    using K = XWindowRecord::Kind;
    return !w.overrideRedirect && (w.kind == K::normal || w.kind == K::dialog || w.kind == K::utility);
}

}  // namespace

std::vector<double> WindowFilters::ledges(std::string_view wmClass)
{
    for (const LedgeRow& row : ledgeTable)
        if (row.wmClass == wmClass)
            return {row.ledge};
    return {};
}

Rect WindowFilters::toModel(const XRect& r, double primaryBottom)
{
    return {r.x, primaryBottom - r.y - r.h, r.w, r.h};
}

bool WindowFilters::showing(const XWindowRecord& w, const XDesktopState& desktop)
{
    if (w.hidden)
        return false;
    return !w.desktop || *w.desktop == everyDesktop || !desktop.currentDesktop || *w.desktop == *desktop.currentDesktop;
}

std::vector<WindowInfo> WindowFilters::windows(const XDesktopState& desktop, double primaryBottom,
                                               std::int64_t ownPID)
{
    std::vector<WindowInfo> out;
    for (const XWindowRecord& w : desktop.windows) {
        if (!ordinary(w) || !showing(w, desktop))
            continue;
        // This program's own windows carry none of the troupe; its dialogs
        // (the friend code, the key) cover what lies behind them all the
        // same. Its other windows (the handle, the panels) cover nothing.
        const bool own = w.pid && *w.pid == ownPID;
        if (own && w.kind != XWindowRecord::Kind::dialog)
            continue;
        if (w.opacity && !(*w.opacity > 0.05))
            continue;
        // Too small to carry anything, but for a window rolled up to its
        // title bar, which may be lower (mutter's: 39).
        if (w.frame.w < 80 || (w.frame.h < 40 && !w.shaded))
            continue;
        WindowInfo info;
        info.id = w.id;
        info.frame = toModel(w.frame, primaryBottom);
        info.ledges = ledges(w.wmClass);
        info.coversOnly = own;
        out.push_back(std::move(info));
    }
    return out;
}

bool WindowFilters::screenshotToolShowing(const XDesktopState& desktop)
{
    return std::any_of(desktop.windows.begin(), desktop.windows.end(), [&](const XWindowRecord& w) {
        return showing(w, desktop) &&
               std::find(screenshotTools.begin(), screenshotTools.end(), w.wmClass) != screenshotTools.end();
    });
}

bool WindowFilters::fullScreenShowing(const XDesktopState& desktop, double primaryWidth)
{
    return std::any_of(desktop.windows.begin(), desktop.windows.end(), [&](const XWindowRecord& w) {
        return w.fullscreen && showing(w, desktop) && std::abs(w.frame.x) < 1 && std::abs(w.frame.y) < 1 &&
               std::abs(w.frame.w - primaryWidth) < 2;
    });
}

std::optional<std::int64_t> WindowFilters::frontmostPID(const XDesktopState& desktop)
{
    if (!desktop.activeWindow)
        return std::nullopt;
    for (const XWindowRecord& w : desktop.windows)
        if (w.id == *desktop.activeWindow)
            return w.pid;
    return std::nullopt;
}

std::vector<HostWindow> WindowFilters::hostWindows(const XDesktopState& desktop)
{
    std::vector<HostWindow> out;
    for (const XWindowRecord& w : desktop.windows) {
        if (w.kind == XWindowRecord::Kind::desktop || !showing(w, desktop))
            continue;
        HostWindow h;
        h.number = w.id;
        // Panels sit above ordinary windows, like the other system's menu bar.
        h.layer = ordinary(w) ? 0 : 25;
        h.ownerPID = w.pid.value_or(0);
        h.bounds = Rect{w.frame.x, w.frame.y, w.frame.w, w.frame.h};
        out.push_back(h);
    }
    return out;
}

std::optional<MenuBar> MenuBarCuts::entry(const ScreenInfo& screen, std::optional<double> appMenusEnd,
                                          const std::vector<StatusItem>& items)
{
    const ScreenRect& f = screen.frame;
    const ScreenRect& v = screen.visible;
    const double height = (f.y + f.h) - (v.y + v.h);
    if (height < 18)
        return std::nullopt;

    std::optional<Span> notch;
    if (screen.auxLeft && screen.auxRight && screen.auxLeft->x + screen.auxLeft->w < screen.auxRight->x)
        notch = Span{f.x + screen.auxLeft->x + screen.auxLeft->w, f.x + screen.auxRight->x};

    const double menusEnd = appMenusEnd ? f.x + *appMenusEnd : notch ? notch->lo : f.x + f.w / 2;

    std::vector<Span> clear{{f.x, f.x + f.w}};
    Span::subtractInPlace(clear, {f.x, menusEnd + 12});
    if (notch)
        Span::subtractInPlace(clear, {notch->lo - 8, notch->hi + 8});
    std::optional<double> firstItem;
    for (const StatusItem& s : items)
        if (s.x >= f.x && s.x < f.x + f.w && std::abs(s.top - (f.y + f.h)) < 2)
            firstItem = std::min(firstItem.value_or(s.x), s.x);
    if (firstItem)
        Span::subtractInPlace(clear, {*firstItem - 10, f.x + f.w});

    MenuBar bar;
    bar.height = height;
    for (const Span& s : clear)
        if (s.width() >= 60)
            bar.clear.push_back(s);
    return bar;
}

std::vector<std::optional<MenuBar>> MenuBarCuts::bars(const std::vector<ScreenInfo>& screens,
                                                      const XDesktopState& desktop, double primaryBottom)
{
    std::vector<StatusItem> items;
    if (desktop.tray && desktop.tray->h < 60)
        items.push_back({desktop.tray->x, desktop.tray->w, primaryBottom - desktop.tray->y});

    std::vector<std::optional<MenuBar>> out;
    for (const ScreenInfo& screen : screens) {
        const ScreenRect& f = screen.frame;
        // The panel along this screen's top is its menu bar; without one the
        // usable area's gap at the top is something else (a bottom panel's
        // strut on another screen, say), not a bar.
        // The manager's own bar and the docks it holds in frames of its own
        // are not in its list, and its bar may be no dock: what keeps space
        // counts as a panel too.
        const auto alongTop = [&](const XWindowRecord& w) {
            if ((w.kind != XWindowRecord::Kind::dock && !w.strut) || !WindowFilters::showing(w, desktop))
                return false;
            const Rect r = WindowFilters::toModel(w.frame, primaryBottom);
            return std::abs(r.maxY() - (f.y + f.h)) < 2 && r.maxX() > f.x && r.minX() < f.x + f.w;
        };
        const bool panel = std::any_of(desktop.windows.begin(), desktop.windows.end(), alongTop) ||
                           std::any_of(desktop.unlistedPanels.begin(), desktop.unlistedPanels.end(), alongTop);
        out.push_back(panel ? entry(screen, std::nullopt, items) : std::nullopt);
    }
    return out;
}
