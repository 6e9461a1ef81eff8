// The accessibility walks against real programs: a private session bus with
// the AT-SPI registry, a private Xvfb, a Qt window with known buttons and a
// Dock-type panel (Tests/Support/AccessFixture.cpp). And the same walks with
// no bus at all.

#include "Sensing/AccessibilityBus.h"
#include "Sensing/AppControls.h"
#include "Sensing/DockWatcher.h"
#include "TempFolder.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

namespace AccessibilityBusTesting {

using namespace std::chrono_literals;

// The main thread's queue for the bus's hand-backs.
class MainQueue {
public:
    std::function<void(std::function<void()>)> poster()
    {
        return [this](std::function<void()> work) {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
        };
    }
    void runPending()
    {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex_);
            now.swap(work_);
        }
        for (auto& w : now)
            w();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> work_;
};

// Walks the application until `accept` likes what `read` found, or a
// generous deadline passes; the last result either way.
template <typename Result>
Result walkUntil(AccessibilityBus& bus, MainQueue& main, std::int64_t pid,
                 std::function<Result(AccessibleTree*)> read, std::function<bool(const Result&)> accept)
{
    Result last{};
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        auto result = std::make_shared<Result>();
        bool back = false;
        bus.walk(pid, 0.5, [result, read](AccessibleTree* tree) { *result = read(tree); }, [&back] { back = true; });
        while (!back) {
            std::this_thread::sleep_for(20ms);
            main.runPending();
        }
        last = *result;
        if (accept(last))
            break;
        std::this_thread::sleep_for(200ms);
    }
    return last;
}

class AccessibilityBusX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "dbus-daemon", "dbus-send"}), "")
            << "not installed; the test command installs every program the tests use";
        display_ = std::make_unique<XvfbDisplay>();
        ASSERT_TRUE(display_->ok()) << "Xvfb did not start";
        // The accessibility bus launcher keeps its socket in the runtime
        // folder: one of the test's own, so no other session's bus is found.
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        const auto started =
            display_->output({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"});
        ASSERT_TRUE(started) << "no private session bus";
        std::istringstream lines(*started);
        std::string address;
        lines >> address >> busPID_;
        ASSERT_FALSE(address.empty());
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        // The accessibility bus and its registry start on this call.
        ASSERT_TRUE(display_->output({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                      "/org/a11y/bus", "org.a11y.Bus.GetAddress"}));
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("QT_ACCESSIBILITY", "1", 1);
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        bus_ = makeAtspiBus(main_.poster(), [this](const std::string& line) { logged_.push_back(line); });
    }

    void TearDown() override
    {
        bus_.reset();
        display_.reset();
        if (busPID_ > 0)
            ::kill(busPID_, SIGTERM);
    }

    TempFolder runtime_;
    std::unique_ptr<XvfbDisplay> display_;
    pid_t busPID_ = -1;
    MainQueue main_;
    std::vector<std::string> logged_;
    // Made once the private buses are up: it looks for the bus at once.
    std::unique_ptr<AccessibilityBus> bus_;
};

TEST_F(AccessibilityBusX11, TheFrontWindowsControlsAndTheDocksLaunchersAreFound)
{
    const pid_t app = display_->start({TUFTKINS_ACCESS_FIXTURE, "window", "300", "200"});
    ASSERT_GT(app, 0);
    const auto found = walkUntil<std::vector<Surface>>(
        *bus_, main_, app,
        [](AccessibleTree* tree) {
            return tree ? AppControlsRules::scanApplication(*tree, 1080) : std::vector<Surface>{};
        },
        [](const std::vector<Surface>& s) { return s.size() >= 4; });
    // Save, Open, the search field and OK; the 24-point button is too small.
    std::vector<std::pair<double, double>> places;
    for (const Surface& s : found) {
        places.emplace_back(s.minX, s.y);
        EXPECT_EQ(s.kind, Surface::Kind::windowLedge);
        EXPECT_GE(s.ownerID, AppControlsRules::firstOwnerID);
        EXPECT_EQ(s.maxX - s.minX, (s.minX == 624 ? 260 : 120) - 8);
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<std::pair<double, double>>{{324, 820}, {464, 820}, {624, 820}, {784, 580}}));
    EXPECT_TRUE(logged_.empty());

    // The Dock on the same bus (a process reaches only one accessibility bus
    // in its life, so the walks share one test).
    const pid_t dock = display_->start({TUFTKINS_ACCESS_FIXTURE, "dock"});
    ASSERT_GT(dock, 0);
    const DockRules::Area area{1080, 64, 0, 1920};
    const auto icons = walkUntil<std::vector<DockIcon>>(
        *bus_, main_, dock,
        [area](AccessibleTree* tree) {
            return tree ? DockRules::icons(DockRules::items(*tree), area) : std::vector<DockIcon>{};
        },
        [](const std::vector<DockIcon>& i) { return i.size() >= 6; });
    ASSERT_EQ(icons.size(), 6u);
    std::vector<std::string> titles;
    for (const DockIcon& i : icons)
        titles.push_back(i.app);
    EXPECT_EQ(titles, (std::vector<std::string>{"Files", "Mail", "Music", "Notes", "Web", "Trash"}));
    // The panel is 520 wide in the middle of 1920: its first launcher at 708.
    EXPECT_EQ(icons[0], (DockIcon{"Files", 711, 785, 56, std::nullopt, false, false}));
    EXPECT_EQ(icons[1].badge, "3");
    EXPECT_TRUE(icons[5].isTrash);

    // The panel itself is found among the X windows as the Dock.
    auto desktop = X11Desktop::open();
    ASSERT_TRUE(desktop);
    std::optional<DockRules::Panel> panel;
    for (int i = 0; i < 100 && !panel; ++i) {
        panel = DockRules::bottomPanel(desktop->scan(), {0, 0, 1920, 1080});
        if (!panel)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->pid, dock);
    EXPECT_EQ(panel->frame, (XRect{700, 1016, 520, 64}));
}

// No session bus at all: the walks come back empty at once, and it is said once.
TEST(AccessibilityBusNone, WithoutABusTheWalksComeBackEmptyAndItIsSaidOnce)
{
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tuftkins-no-bus", 1);
    unsetenv("DISPLAY");
    MainQueue main;
    std::vector<std::string> logged;
    auto bus = makeAtspiBus(main.poster(), [&logged](const std::string& line) { logged.push_back(line); });
    int empty = 0;
    for (int i = 0; i < 3; ++i) {
        bool back = false;
        bus->walk(1, 0.25, [&empty](AccessibleTree* tree) { empty += tree == nullptr; }, [&back] { back = true; });
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!back && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
            main.runPending();
        }
        ASSERT_TRUE(back);
    }
    EXPECT_EQ(empty, 3);
    EXPECT_FALSE(bus->available());
    EXPECT_EQ(logged.size(), 1u);
}

}  // namespace AccessibilityBusTesting
