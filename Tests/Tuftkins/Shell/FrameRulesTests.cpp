#include "Shell/FrameRules.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RecognisedLines, StayWhileTheWindowKeepsItsSizeWithinTwoPoints)
{
    const ScreenSense::Recorded recorded{400, 300, {WindowSpan{}}};
    const auto lookup = [&](std::int64_t id) { return id == 5 ? &recorded : nullptr; };
    for (const auto& [width, kept] : std::vector<std::pair<double, bool>>{{401, true}, {401.9, true}, {402, false}, {398, false}}) {
        std::vector<WindowInfo> windows{WindowInfo{5, Rect{0, 0, width, 300}, {}, {}, false},
                                        WindowInfo{6, Rect{0, 0, 400, 300}, {}, {WindowSpan{}}, false}};
        FrameRules::applyRecognisedLines(windows, lookup);
        EXPECT_EQ(windows[0].spans.size(), kept ? 1u : 0u) << width;
        EXPECT_TRUE(windows[1].spans.empty());
    }
}

TEST(PointerPace, EveryTickWhileSomethingFollowsThePointerElseTwelveASecond)
{
    struct Case {
        const char* name;
        FrameRules::PointerInputs in;
        Activity activity;
        bool due;
    };
    const std::vector<Case> cases{
        {"one tick of 60 after the last read", {1.0 / 60}, Activity::walk, false},
        {"three ticks of 60 after", {3.0 / 60}, Activity::walk, false},
        {"one tick of 24 after", {1.0 / 24}, Activity::airborne, false},
        {"two ticks of 24 after", {2.0 / 24}, Activity::walk, true},
        {"a tick of 12, early within its tolerance", {0.8 / 12}, Activity::idle, true},
        {"a drag", {1.0 / 60, true, false}, Activity::walk, true},
        {"the lift chord or the lift", {1.0 / 60, false, true}, Activity::walk, true},
        {"a creature chasing the pointer", {1.0 / 60}, Activity::chase, true},
        {"a creature following another", {1.0 / 60}, Activity::follow, false},
    };
    for (const Case& c : cases) {
        World world(1);
        creatureOn(world, -1, Activity::idle);
        creatureOn(world, -1, c.activity);
        EXPECT_EQ(FrameRules::pointerDue(c.in, world), c.due) << c.name;
    }
}

TEST(WindowChange, OnlyWindowsUnderCreaturesCount)
{
    World world(1);
    creatureOn(world, 5, Activity::idle);
    const std::map<std::int64_t, Rect> before{{5, Rect{0, 0, 400, 300}}, {6, Rect{500, 0, 400, 300}}};

    auto moved = before;
    moved[6] = Rect{520, 0, 400, 300};
    EXPECT_FALSE(FrameRules::windowUnderCreatureChanged(before, moved, world));
    moved[5] = Rect{0, 0, 401, 300};
    EXPECT_TRUE(FrameRules::windowUnderCreatureChanged(before, moved, world));

    auto closed = before;
    closed.erase(5);
    EXPECT_TRUE(FrameRules::windowUnderCreatureChanged(before, closed, world));
    EXPECT_TRUE(FrameRules::windowUnderCreatureChanged(closed, before, world));
}

TEST(NextRate, FollowsTheRules)
{
    using In = FrameRules::RateInputs;
    struct Case {
        const char* what;
        In in;
        double rate;
    };
    const auto with = [](auto change) {
        In in;
        change(in);
        return in;
    };
    const std::vector<Case> cases{
        {"idle troupe", In{}, 12},
        {"desired", with([](In& i) { i.desired = 24; }), 24},
        {"window change", with([](In& i) { i.windowChangeAge = 0.5; }), 60},
        {"dragging", with([](In& i) { i.dragging = true; }), 60},
        {"bubbles lift to 24", with([](In& i) { i.bubbles = true; }), 24},
        {"fast scene", with([](In& i) { i.fastScene = true; }), 60},
        {"props keep 12", with([](In& i) { i.desired = 12; i.propsOrBalloons = true; }), 12},
        {"away caps at 12", with([](In& i) { i.fastScene = true; i.away = true; }), 12},
        {"low power caps at 30", with([](In& i) { i.fastScene = true; i.lowPower = true; }), 30},
        {"dragging ignores caps", with([](In& i) { i.dragging = true; i.away = true; }), 60},
        {"lift", with([](In& i) { i.lifting = true; }), 60},
        {"lift ignores low power", with([](In& i) { i.lifting = true; i.lowPower = true; }), 60},
        {"lift ignores away", with([](In& i) { i.lifting = true; i.away = true; }), 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameRules::nextRate(c.in), c.rate) << c.what;
}

TEST(NotchHome, UsesANotchOfAFittingWidthElseTheCentre)
{
    ScreenInfo s;
    s.frame = {0, 0, 1512, 982};
    s.visible = {0, 0, 1512, 950};
    EXPECT_EQ(FrameRules::notchHome({s}), (NotchHome{661, 851, 950}));

    s.topInset = 32;
    for (const double gap : {50.0, 450.0, 200.0}) {
        s.auxLeft = ScreenRect{0, 950, 756 - gap / 2, 32};
        s.auxRight = ScreenRect{756 + gap / 2, 950, 756 - gap / 2, 32};
        const auto home = FrameRules::notchHome({s});
        if (gap == 200)
            EXPECT_EQ(home, (NotchHome{656, 856, 950}));
        else
            EXPECT_EQ(home, (NotchHome{661, 851, 950})) << gap;
    }
    EXPECT_EQ(FrameRules::notchHome({}), std::nullopt);
    EXPECT_EQ(FrameRules::cornerHome({s}), (NotchHome{1306, 1500, 950}));
}

TEST(FrontWindow, TakesTheFirstLargeWindowOfTheFrontApp)
{
    const auto w = [](std::int64_t n, std::int64_t layer, std::int64_t pid, double width) {
        return HostWindow{n, layer, pid, Rect{10, 20, width, 400}};
    };
    EXPECT_EQ(FrameRules::pickFrontWindow({w(1, 0, 9, 180)}, 9), std::nullopt);
    EXPECT_EQ(FrameRules::pickFrontWindow({w(1, 3, 9, 800), w(2, 0, 8, 800), w(3, 0, 9, 800)}, 9),
              (ScreenSense::FrontWindow{3, Rect{10, 20, 800, 400}}));
    EXPECT_EQ(FrameRules::pickFrontWindow({HostWindow{std::nullopt, 0, 9, Rect{0, 0, 800, 400}}}, 9), std::nullopt);
}

TEST(HouseFit, KnownBiomesGetThreeTimesTheSpriteAndTheirRoof)
{
    const auto sprite = [](std::string_view) { return std::optional<Vec2>(Vec2{30, 40}); };
    House h;
    h.biome = "desert";
    EXPECT_EQ(FrameRules::houseFit(h, sprite), (HouseFit{Vec2{90, 120}, HouseRoof{96, 24}}));
    h.biome = "mine";
    EXPECT_EQ(FrameRules::houseFit(h, sprite), std::nullopt);
    h.biome = "sky";
    EXPECT_EQ(FrameRules::houseFit(h, nullptr), std::nullopt);  // no painter yet
}

}  // namespace
