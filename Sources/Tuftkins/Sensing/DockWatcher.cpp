#include "Sensing/DockWatcher.h"

#include "Sensing/AppControls.h"
#include "Sensing/WindowFilters.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <deque>
#include <utility>

namespace DockRules {

namespace {

// An optional sign, then decimal digits.
std::optional<long long> badgeNumber(const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

bool isTrash(const std::string& title)
{
    static constexpr std::string_view trash = "trash";
    return std::equal(title.begin(), title.end(), trash.begin(), trash.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::optional<Panel> bottomPanel(const XDesktopState& desktop, const XRect& primary)
{
    for (const XWindowRecord& w : desktop.windows) {
        if (w.kind != XWindowRecord::Kind::dock || !w.pid || !WindowFilters::showing(w, desktop))
            continue;
        const XRect& f = w.frame;
        const bool alongBottom = std::abs(f.y + f.h - (primary.y + primary.h)) <= 2;
        const bool onScreen = f.x < primary.x + primary.w && f.x + f.w > primary.x;
        if (alongBottom && onScreen && f.w > f.h)
            return Panel{*w.pid, f};
    }
    return std::nullopt;
}

std::optional<double> floorLine(const ScreenInfo& primary, const Panel& panel)
{
    const double gap = std::max(primary.visible.y - primary.frame.y, panel.frame.h);
    if (gap <= minimumGap)
        return std::nullopt;
    return primary.frame.y + gap;
}

std::vector<Item> items(AccessibleTree& tree)
{
    using AppControlsRules::maxChildren;
    struct Visit {
        AccessibleTree::Node node;
        std::size_t depth;
    };
    std::deque<Visit> work{{AccessibleTree::root, 0}};
    std::vector<Item> found;
    std::size_t visited = 0;
    while (!work.empty() && visited < AppControlsRules::maxElements) {
        const Visit next = work.front();
        work.pop_front();
        ++visited;
        if (tree.role(next.node) == AccessRole::button) {
            found.push_back(Item{tree.name(next.node), tree.frame(next.node), tree.description(next.node),
                                 tree.checked(next.node)});
            continue;
        }
        if (next.depth <= AppControlsRules::maxDepth)
            for (const AccessibleTree::Node child : tree.children(next.node, maxChildren))
                work.push_back({child, next.depth + 1});
    }
    return found;
}

std::vector<DockIcon> icons(const std::vector<Item>& items, const Area& area)
{
    std::vector<DockIcon> out;
    for (const Item& item : items) {
        if (item.title.empty() || !item.frame)
            continue;
        const XRect& r = *item.frame;
        const double top = area.primaryBottom - r.y;
        if (!(r.w > 10 && r.x >= area.screenMinX - 1 && r.x + r.w <= area.screenMaxX + 1 &&
              std::abs(top - area.floorY) < 40))
            continue;
        DockIcon icon;
        icon.app = item.title;
        icon.minX = r.x + 3;
        icon.maxX = r.x + r.w - 3;
        icon.top = std::min(top, area.floorY);
        if (!item.description.empty() && item.description.size() <= 4)
            icon.badge = item.description;
        icon.running = item.running;
        icon.isTrash = isTrash(item.title);
        out.push_back(std::move(icon));
    }
    std::stable_sort(out.begin(), out.end(), [](const DockIcon& a, const DockIcon& b) { return a.minX < b.minX; });
    return out;
}

bool badgeIsNews(const std::optional<std::string>& before, const std::string& now)
{
    if (!before)
        return true;
    const auto was = badgeNumber(*before);
    const auto is = badgeNumber(now);
    if (was && is)
        return *is > *was;
    return *before != now;
}

std::map<std::string, std::string> badgeBook(const std::vector<DockIcon>& icons)
{
    std::map<std::string, std::string> book;
    for (const DockIcon& icon : icons)
        if (icon.badge)
            book.emplace(icon.app, *icon.badge);
    return book;
}

std::vector<std::string> badgeNews(const std::map<std::string, std::string>& before,
                                   const std::vector<DockIcon>& icons)
{
    std::vector<std::string> news;
    for (const DockIcon& icon : icons) {
        if (!icon.badge || icon.isTrash)
            continue;
        const auto old = before.find(icon.app);
        if (badgeIsNews(old == before.end() ? std::nullopt : std::optional<std::string>(old->second), *icon.badge))
            news.push_back(icon.app);
    }
    return news;
}

std::set<std::string> programs(const XDesktopState& desktop, std::int64_t ownPID)
{
    std::set<std::string> out;
    for (const XWindowRecord& w : desktop.windows) {
        const bool regular = w.kind == XWindowRecord::Kind::normal || w.kind == XWindowRecord::Kind::dialog;
        // Minimised windows and those of other workspaces count: a program
        // runs while it has any window at all.
        if (regular && !w.overrideRedirect && !w.wmClass.empty() && w.pid != ownPID)
            out.insert(w.wmClass);
    }
    return out;
}

std::string titleFor(const std::vector<DockIcon>& icons, const std::string& windowClass)
{
    for (const DockIcon& icon : icons)
        if (std::equal(icon.app.begin(), icon.app.end(), windowClass.begin(), windowClass.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return icon.app;
    return windowClass;
}

}  // namespace DockRules

AccessibleDockWatcher::AccessibleDockWatcher(AccessibilityBus& bus, Host host) : bus_(bus), host_(std::move(host)) {}

void AccessibleDockWatcher::tick(double now, bool fullScreen)
{
    watchPrograms();
    if (!host_.enabled() || !bus_.available() || fullScreen) {
        withdraw();
        return;
    }
    if (scanning_ || now - lastScan_ <= DockRules::scanInterval)
        return;
    scanning_ = true;
    lastScan_ = now;
    const std::vector<ScreenInfo> screens = host_.screens();
    if (screens.empty()) {
        scanning_ = false;
        return;
    }
    const ScreenInfo& primary = screens.front();
    const auto panel = host_.panel();
    const auto floor = panel ? DockRules::floorLine(primary, *panel) : std::nullopt;
    if (!floor) {
        scanning_ = false;
        withdraw();
        return;
    }
    const DockRules::Area area{host_.primaryBottom(), *floor, primary.frame.x, primary.frame.x + primary.frame.w};
    auto result = std::make_shared<std::vector<DockIcon>>();
    bus_.walk(
        panel->pid, DockRules::messageTimeout,
        [result, area](AccessibleTree* tree) {
            if (tree)
                *result = DockRules::icons(DockRules::items(*tree), area);
        },
        [this, owner = std::weak_ptr<char>(alive_), result] {
            if (!owner.expired())
                handBack(std::move(*result));
        });
}

void AccessibleDockWatcher::watchPrograms()
{
    if (!host_.programs)
        return;
    std::set<std::string> now = host_.programs();
    if (programs_) {
        for (const std::string& name : now)
            if (!programs_->count(name))
                appLaunched(name);
        for (const std::string& name : *programs_)
            if (!now.count(name))
                appQuit(name);
    }
    programs_ = std::move(now);
}

void AccessibleDockWatcher::appLaunched(const std::string& name)
{
    if (!host_.enabled())
        return;
    onOpened(DockRules::titleFor(icons_, name));
    lastScan_ = 0;
}

void AccessibleDockWatcher::appQuit(const std::string& name)
{
    if (!host_.enabled())
        return;
    onQuit(DockRules::titleFor(icons_, name));
    lastScan_ = 0;
}

void AccessibleDockWatcher::setEnabled(bool on)
{
    scanning_ = false;
    lastScan_ = 0;
    alive_ = std::make_shared<char>();
    if (on)
        return;
    icons_.clear();
    onChange(icons_);
}

void AccessibleDockWatcher::withdraw()
{
    if (icons_.empty())
        return;
    icons_.clear();
    onChange(icons_);
}

void AccessibleDockWatcher::handBack(std::vector<DockIcon> found)
{
    scanning_ = false;
    const auto news = DockRules::badgeNews(badges_, found);
    if (didFirstScan_)
        for (const std::string& title : news)
            onBadge(title);
    badges_ = DockRules::badgeBook(found);
    didFirstScan_ = true;
    if (found != icons_) {
        icons_ = std::move(found);
        onChange(icons_);
    }
}
