#include "Sensing/X11Sensing.h"

#include "Sensing/UsableAreas.h"
#include "Sensing/WindowFilters.h"

#include "Clocks.h"
#include "Screens.h"

#include <QObject>
#include <QSocketNotifier>

namespace {

class X11WindowTracker final : public WindowTracker {
public:
    explicit X11WindowTracker(X11Sensing& x) : x_(x) {}

    // X11 lets every client read the window list; no grant is needed.
    bool canReadWindows() const override { return true; }

    std::vector<WindowInfo> snapshot() override
    {
        const XDesktopState& desktop = x_.desktop();
        if (x_.screens.screens().empty())
            return {};
        screenshot_ = WindowFilters::screenshotToolShowing(desktop);
        return WindowFilters::windows(desktop, x_.primaryBottom(), x_.ownPID);
    }

    bool fullScreenSpace() const override
    {
        const double now = x_.clocks.media();
        if (now - lastFullScreenCheck_ < 0.5)
            return cachedFullScreen_;
        lastFullScreenCheck_ = now;
        const auto screens = x_.screens.screens();
        cachedFullScreen_ = WindowFilters::fullScreenShowing(x_.desktop(), screens.empty() ? 0 : screens[0].frame.w);
        return cachedFullScreen_;
    }

    bool screenshotToolVisible() const override { return screenshot_; }

    std::optional<std::int64_t> frontmostPID() const override { return WindowFilters::frontmostPID(x_.desktop()); }

    std::optional<std::vector<HostWindow>> windowList() const override
    {
        return WindowFilters::hostWindows(x_.desktop());
    }

    std::optional<FrontApp> frontmost() const override
    {
        const XDesktopState& desktop = x_.desktop();
        if (!desktop.activeWindow)
            return std::nullopt;
        FrontApp app;
        for (const XWindowRecord& w : desktop.windows)
            if (w.id == *desktop.activeWindow) {
                if (!w.wmClass.empty())
                    app.appID = w.wmClass;
                app.isOwn = w.pid && *w.pid == x_.ownPID;
            }
        app.title = x_.connection().windowTitle(*desktop.activeWindow);
        return app;
    }

private:
    X11Sensing& x_;
    bool screenshot_ = false;
    mutable double lastFullScreenCheck_ = -1e9;
    mutable bool cachedFullScreen_ = false;
};

// Finds a window's owner and brings the window forward through the window
// manager, or by itself where no manager takes the request.
class X11WindowRaiser final : public WindowRaiser {
public:
    explicit X11WindowRaiser(X11Sensing& x) : x_(x) {}

    std::optional<std::int64_t> ownerPID(std::uint32_t window) override
    {
        return x_.connection().windowPID(window);
    }

    void raise(std::uint32_t window) override
    {
        X11Desktop& desktop = x_.connection();
        if (desktop.managerActivates())
            desktop.requestActivation(window);
        else
            desktop.raiseAndFocus(window);
    }

private:
    X11Sensing& x_;
};

class X11MenuBars final : public MenuBarSense {
public:
    explicit X11MenuBars(X11Sensing& x) : x_(x) {}

    std::vector<std::optional<MenuBar>> bars(std::size_t screenCount) override
    {
        const double now = x_.clocks.media();
        if (now - cachedAt_ >= 1.2) {
            const auto screens = x_.usableScreens();
            if (screens.empty())
                return std::vector<std::optional<MenuBar>>(screenCount);
            cached_ = MenuBarCuts::bars(screens, x_.desktop(), x_.primaryBottom());
            cachedAt_ = now;
        }
        auto out = cached_;
        out.resize(screenCount);
        return out;
    }

private:
    X11Sensing& x_;
    double cachedAt_ = -1e9;
    std::vector<std::optional<MenuBar>> cached_;
};

class X11Screens final : public ScreenSource {
public:
    explicit X11Screens(X11Sensing& x) : x_(x) {}
    std::vector<ScreenInfo> screens() override { return x_.usableScreens(); }

private:
    X11Sensing& x_;
};

}  // namespace

HotKey::HotKey(X11Sensing& owner, std::uint32_t keysym, std::uint16_t modifiers, std::uint32_t id)
    : owner_(owner), keysym_(keysym), modifiers_(modifiers), id_(id)
{
}

HotKey::~HotKey()
{
    owner_.release(*this);
}

X11Sensing::X11Sensing(std::unique_ptr<X11Desktop> desktop, const Clocks& c, ScreenSource& s,
                       std::function<double()> bottom, std::int64_t pid)
    : clocks(c), screens(s), primaryBottom(std::move(bottom)), ownPID(pid), desktop_(std::move(desktop))
{
}

X11Sensing::~X11Sensing() = default;

void X11Sensing::pump()
{
    const X11Desktop::Pumped pumped = desktop_->pump();
    stale_ = stale_ || pumped.windowsChanged;
    // The actions run after the events were read, and are looked up afresh
    // for each press: an action may release hot keys.
    for (const X11Desktop::KeyPress& k : pumped.grabbedKeys) {
        const auto chord = chords_.find({k.keysym, k.modifiers});
        if (chord == chords_.end())
            continue;
        const auto action = actions_.find(chord->second);
        if (action == actions_.end())
            continue;
        const std::function<void()> run = action->second;
        if (run)
            run();
    }
}

void X11Sensing::watch()
{
    if (notifier_)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(desktop_->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        pump();
        // A closed connection stays readable: stop listening rather than spin.
        if (desktop_->broken())
            notifier_->setEnabled(false);
    });
}

const XDesktopState& X11Sensing::desktop()
{
    pump();
    if (stale_) {
        last_ = desktop_->scan();
        ++scans_;
        stale_ = false;
    }
    return last_;
}

std::vector<ScreenInfo> X11Sensing::usableScreens()
{
    std::vector<ScreenInfo> list = screens.screens();
    if (list.empty())
        return list;
    return UsableAreas::apply(std::move(list), desktop(), primaryBottom());
}

std::unique_ptr<ScreenSource> X11Sensing::makeScreens()
{
    return std::make_unique<X11Screens>(*this);
}

std::unique_ptr<WindowTracker> X11Sensing::makeWindowTracker()
{
    return std::make_unique<X11WindowTracker>(*this);
}

std::unique_ptr<WindowRaiser> X11Sensing::makeWindowRaiser()
{
    return std::make_unique<X11WindowRaiser>(*this);
}

std::unique_ptr<MenuBarSense> X11Sensing::makeMenuBars()
{
    return std::make_unique<X11MenuBars>(*this);
}

std::unique_ptr<HotKey> X11Sensing::registerHotKey(std::uint32_t keysym, std::uint16_t modifiers, std::uint32_t id,
                                                   std::function<void()> action)
{
    if (!desktop_->grabKey(keysym, modifiers))
        return nullptr;
    chords_[{keysym, modifiers}] = id;
    actions_[id] = std::move(action);
    return std::unique_ptr<HotKey>(new HotKey(*this, keysym, modifiers, id));
}

void X11Sensing::release(const HotKey& key)
{
    const auto chord = chords_.find({key.keysym_, key.modifiers_});
    if (chord != chords_.end() && chord->second == key.id_) {
        desktop_->ungrabKey(key.keysym_, key.modifiers_);
        chords_.erase(chord);
    }
    actions_.erase(key.id_);
}
