// The "Focus Timer" submenu of "More" as built from a snapshot: the timer
// controls, today's minutes and streak, the focus garden and the snack.

#include "Menu/MenuModel.h"
#include "Menu/MenuTestHelpers.h"

#include <gtest/gtest.h>

namespace focus_timer_menu_tests {

using MenuTest::find;
using MenuTest::titles;

MenuSnapshot today()
{
    MenuSnapshot s;
    s.today = "2026-03-10";
    return s;
}

FocusPlant plantOn(const std::string& day) { return FocusPlant{1, 3, day, 25}; }

TEST(FocusTimerMenu, IdleAndEmptyHoldsStartItemsGardenLineAndSnack)
{
    const MenuNode menu = MenuModel::focusTimerMenu(today());
    EXPECT_EQ(menu.title, "Focus Timer");
    EXPECT_EQ(titles(menu.children),
              (std::vector<std::string>{"Focus for 25 min", "Focus for 50 min", "---",
                                        "🌱 Focus Garden: finish a session to plant the first seed",
                                        "🍓 Give the Tuftkins a snack"}));
    EXPECT_EQ(menu.children[0].action, MenuAction::startFocus);
    EXPECT_EQ(menu.children[0].argument, MenuArgument{std::int64_t{25}});
    EXPECT_EQ(menu.children[1].argument, MenuArgument{std::int64_t{50}});
    EXPECT_FALSE(menu.children[3].enabled);
    EXPECT_TRUE(menu.children[4].enabled);
    EXPECT_EQ(menu.children[4].action, MenuAction::giveSnack);
    // The item sits first in "More".
    EXPECT_EQ(MenuModel::moreMenu(today()).front(), menu);
}

TEST(FocusTimerMenu, RunningTimerShowsItsLabelAndAStopItem)
{
    struct Case {
        const char* label;
        bool resting;
        const char* line;
    };
    for (const Case& c : {Case{"24:59", false, "Focusing · 24:59 left"}, Case{"Break 4:59", true, "Break 4:59 left"}}) {
        MenuSnapshot s = today();
        s.focusLabel = c.label;
        s.focusResting = c.resting;
        const MenuNode menu = MenuModel::focusTimerMenu(s);
        EXPECT_EQ(menu.title, std::string("Focus Timer · ") + c.label + " left");
        ASSERT_GE(menu.children.size(), 2U);
        EXPECT_EQ(menu.children[0].title, c.line);
        EXPECT_FALSE(menu.children[0].enabled);
        EXPECT_EQ(menu.children[1].title, "Stop Focus Timer");
        EXPECT_EQ(menu.children[1].action, MenuAction::stopFocus);
        EXPECT_EQ(find(menu.children, "Focus for 25 min"), nullptr);
    }
}

TEST(FocusTimerMenu, TodayLineRoundsMinutesAndShowsTheStreak)
{
    struct Case {
        double minutes;
        std::int64_t streak;
        std::optional<std::string> line;
    };
    for (const Case& c : {Case{0.4, 0, std::nullopt}, Case{0.5, 0, "Today: 1 min focused"},
                          Case{0, 3, "Today: 0 min focused · 3-day streak"},
                          Case{49.5, 2, "Today: 50 min focused · 2-day streak"}}) {
        MenuSnapshot s = today();
        s.focusMinutesToday = c.minutes;
        s.focusStreak = c.streak;
        const auto items = MenuModel::focusTimerMenu(s).children;
        // The line, when there is one, comes right after the two start items.
        if (c.line) {
            EXPECT_EQ(items[2].title, *c.line) << c.minutes;
            EXPECT_FALSE(items[2].enabled);
            EXPECT_TRUE(items[2].toolTip.has_value());
        } else {
            EXPECT_TRUE(items[2].separator) << c.minutes;
        }
    }
}

TEST(FocusTimerMenu, GardenLineCountsPlants)
{
    struct Case {
        std::int64_t total;
        std::vector<std::string> days;
        const char* line;
    };
    for (const Case& c : {Case{1, {"2026-03-09"}, "🌱 Focus Garden: 1 plant grown"},
                          Case{5, {"2026-03-09", "2026-03-10", "2026-03-10"}, "🌱 Focus Garden: 5 plants grown · 2 today"}}) {
        MenuSnapshot s = today();
        s.focusGarden.total = c.total;
        for (const auto& day : c.days)
            s.focusGarden.plants.push_back(plantOn(day));
        const auto items = MenuModel::focusTimerMenu(s).children;
        EXPECT_NE(find(items, c.line), nullptr) << c.line;
    }
}

TEST(FocusTimerMenu, WaterItemOnlyWithPlantsAndGreyOnceWateredToday)
{
    MenuSnapshot s = today();
    s.focusGarden.total = 1;
    EXPECT_EQ(find(MenuModel::focusTimerMenu(s).children, "💧 Water the Focus Garden"), nullptr);

    s.focusGarden.plants.push_back(plantOn("2026-03-09"));
    const MenuNode* water = nullptr;
    const auto never = MenuModel::focusTimerMenu(s).children;
    water = find(never, "💧 Water the Focus Garden");
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(water->enabled);
    EXPECT_EQ(water->action, MenuAction::waterGarden);

    s.focusGarden.lastWatered = "2026-03-09";
    EXPECT_NE(find(MenuModel::focusTimerMenu(s).children, "💧 Water the Focus Garden"), nullptr);

    s.focusGarden.lastWatered = "2026-03-10";
    const auto watered = MenuModel::focusTimerMenu(s).children;
    water = find(watered, "💧 Watered today");
    ASSERT_NE(water, nullptr);
    EXPECT_FALSE(water->enabled);
    EXPECT_EQ(water->action, MenuAction::none);
}

TEST(FocusTimerMenu, SnackTextsByFeedingAndStreak)
{
    struct Case {
        bool fedToday;
        std::int64_t streak;
        const char* title;
    };
    for (const Case& c : {Case{true, 1, "🍓 Snack given today"}, Case{true, 2, "🍓 Snack given today · 2-day streak"},
                          Case{false, 0, "🍓 Give the Tuftkins a snack"},
                          Case{false, 1, "🍓 Give the Tuftkins a snack (keep your 1-day streak)"}}) {
        MenuSnapshot s = today();
        if (c.fedToday)
            s.lastFed = s.today;
        else
            s.lastFed = "2026-03-09";
        s.snackStreak = c.streak;
        const MenuNode snack = MenuModel::focusTimerMenu(s).children.back();
        EXPECT_EQ(snack.title, c.title);
        // Given today or not, the item stays active.
        EXPECT_TRUE(snack.enabled);
        EXPECT_EQ(snack.action, MenuAction::giveSnack);
    }
}

}  // namespace focus_timer_menu_tests
