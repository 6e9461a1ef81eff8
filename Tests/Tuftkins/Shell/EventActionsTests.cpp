// The status menu's spectacles, visitors and demo: the tag of a spectacle
// item, a show already running, and the demo that cannot start twice.

#include "Shell/ShellFixture.h"

#include "Menu/MenuModel.h"
#include "Menu/MenuTestHelpers.h"

#include <gtest/gtest.h>

using namespace ShellTest;

namespace {

// A player whose stage is free once: a second demo finds it taken.
class OneStageShowcase final : public Showcase {
public:
    int starts = 0;
    std::optional<Rect> start(double seconds, std::optional<std::int64_t> pid) override
    {
        EXPECT_EQ(seconds, 42);
        EXPECT_FALSE(pid);
        ++starts;
        return starts == 1 ? std::optional<Rect>(Rect{100, 100, 600, 300}) : std::nullopt;
    }
};

struct EventRig {
    Desk desk;
    int beeps = 0;
    OneStageShowcase* showcase = nullptr;
    std::unique_ptr<AppDelegate> app;

    EventRig()
    {
        AppHost host = desk.host();
        host.desktop.beep = [this] { ++beeps; };
        AppServices services;
        auto s = std::make_unique<OneStageShowcase>();
        showcase = s.get();
        services.showcase = std::move(s);
        app = std::make_unique<AppDelegate>(std::move(host), std::move(services));
        app->setTimer(&desk.timer);
        app->applicationDidFinishLaunching();
        // The player is there already: the delegate makes none of its own.
        app->showcaseMade = true;
        app->schedule(12);
    }
};

}  // namespace

TEST(EventActions, TagsOutsideOneToThreeClampToTheNearestSpectacle)
{
    const std::vector<std::pair<MenuArgument, SpectacleKind>> cases{
        {std::int64_t{0}, SpectacleKind::meteors},  {std::int64_t{1}, SpectacleKind::meteors},
        {std::int64_t{2}, SpectacleKind::festival}, {std::int64_t{3}, SpectacleKind::lanterns},
        {std::int64_t{7}, SpectacleKind::lanterns}, {MenuArgument{}, SpectacleKind::meteors},
    };
    for (const auto& [tag, kind] : cases) {
        EventRig rig;
        rig.app->runMenuAction(MenuAction::summonEvent, tag);
        ASSERT_NE(rig.app->world.spectacle, nullptr);
        EXPECT_EQ(rig.app->world.spectacle->kind, kind);
        EXPECT_EQ(rig.app->currentRate, 60);
    }
}

TEST(EventActions, ALanternFestivalWaitsForNothingWhileMeteorsFall)
{
    EventRig rig;
    rig.app->runMenuAction(MenuAction::summonEvent, std::int64_t{1});
    const auto meteors = rig.app->world.spectacle;
    rig.app->runMenuAction(MenuAction::summonEvent, std::int64_t{3});
    EXPECT_EQ(rig.app->world.spectacle, meteors);
    EXPECT_EQ(rig.app->world.spectacle->kind, SpectacleKind::meteors);
    EXPECT_TRUE(rig.app->world.pendingEvents.empty());
}

TEST(EventActions, ASecondDemoBeepsWhileTheFirstRuns)
{
    EventRig rig;
    rig.app->runMenuAction(MenuAction::playDemo, {});
    EXPECT_EQ(rig.beeps, 0);
    EXPECT_EQ(rig.app->currentRate, 60);
    rig.app->schedule(12);
    rig.app->runMenuAction(MenuAction::playDemo, {});
    EXPECT_EQ(rig.showcase->starts, 2);
    EXPECT_EQ(rig.beeps, 1);
    EXPECT_EQ(rig.app->currentRate, 60);
}

TEST(EventActions, FerryAndMerchantRaiseTheFrameRateWhateverTheyDo)
{
    EventRig rig;
    rig.app->runMenuAction(MenuAction::callMerchant, {});
    EXPECT_EQ(rig.app->currentRate, 60);
    rig.app->schedule(12);
    rig.app->runMenuAction(MenuAction::callFerry, {});
    EXPECT_EQ(rig.app->currentRate, 60);
}

TEST(EventMenu, TheGrovesSpectaclesCarryTheirTags)
{
    const auto items = MenuModel::groveActions(true);
    EXPECT_EQ(MenuTest::titles(items),
              (std::vector<std::string>{"Start a Meteor Shower", "Bloom Festival", "Lantern Festival",
                                        "Call the Sky Ferry", "Play a Claude Session Demo", "Save Forest Poster",
                                        "Save Village Time-lapse", "Save This Month, Wrapped",
                                        "Save Village Snapshot", "Call the Merchant"}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].action, MenuAction::summonEvent);
        EXPECT_EQ(items[i].argument, MenuArgument(static_cast<std::int64_t>(i + 1)));
    }
    EXPECT_FALSE(items[1].toolTip);
    EXPECT_EQ(items[3].action, MenuAction::callFerry);
    EXPECT_EQ(items[4].action, MenuAction::playDemo);
    EXPECT_EQ(items[9].action, MenuAction::callMerchant);
    for (const MenuNode& n : items)
        EXPECT_TRUE(n.enabled) << n.title;
}

TEST(EventActions, ADemoLinkPlaysAsTheMenuDoes)
{
    EventRig rig;
    rig.app->openLinks({"tuftkins://demo", "tuftkins://demo"});
    EXPECT_EQ(rig.showcase->starts, 2);
    EXPECT_EQ(rig.beeps, 1);
    EXPECT_EQ(rig.app->currentRate, 60);
}
