// The morning card in the home's mailbox and the creatures' morning and
// evening lines, on a fake clock.

#include "ShellFixture.h"

#include <gtest/gtest.h>

using namespace ShellTest;

namespace morning_card_tests {

// Midnight UTC of a Tuesday; the fake clock's zone is UTC.
constexpr double midnight = 1699920000;

class BubbleOverlay final : public OverlayController {
public:
    struct Bubble {
        std::string text;
        std::int64_t creature;
        double seconds;
    };
    std::vector<Bubble> bubbles;
    void showBubble(const std::string& text, std::int64_t id, double seconds) override
    {
        bubbles.push_back({text, id, seconds});
    }
};

struct Morning {
    Desk desk;
    RecordingDayLog* log = nullptr;
    BubbleOverlay* overlay = nullptr;
    std::unique_ptr<AppDelegate> app;

    // `stored` is what the settings held when the program started.
    explicit Morning(double wall = midnight + 5 * 3600, const std::function<void(Defaults&)>& stored = {})
    {
        desk.clocks.wallNow = wall;
        if (stored)
            stored(desk.defaults);
        AppServices services;
        auto l = std::make_unique<RecordingDayLog>();
        log = l.get();
        services.dayLog = std::move(l);
        services.makeOverlay = [this](World&, const SpriteLibrary::SpeciesByID&) {
            auto o = std::make_unique<BubbleOverlay>();
            overlay = o.get();
            return o;
        };
        app = desk.launch(std::move(services));
    }

    void at(double secondsIntoTheDay) { desk.clocks.wallNow = midnight + secondsIntoTheDay; }

    bool placeHome()
    {
        app->world.setEnvironment({Rect{0, 0, 1000, 800}}, {}, {std::nullopt});
        app->world.setNotchHome(NotchHome{400, 600, 800});
        return app->world.homePorch().has_value();
    }

    // In compact mode with no home under the top panel there is no home
    // and so no mailbox.
    bool removeHome()
    {
        app->world.setNotchHome(std::nullopt);
        app->world.setCompact(true);
        return !app->world.homePorch().has_value();
    }

    // Creatures standing on the floor with nothing to do.
    void standingTroupe(const std::vector<std::string>& ids)
    {
        app->addAll(ids);
        for (const auto& c : app->world.creatures) {
            c->groundOwner = -1;
            c->activity = Activity::idle;
            c->job.reset();
        }
        app->world.userActive = true;
    }

    void laterActionsRun(double seconds)
    {
        desk.clocks.advance(seconds);
        app->runDueActions(desk.clocks.media());
    }
};

TEST(MorningCard, ComesOnceADayFromFiveWithYesterdaysCard)
{
    Morning m(midnight + 5 * 3600 - 1);
    ASSERT_TRUE(m.placeHome());
    m.log->today.tasks = 3;
    m.log->today.birds = 1;
    EXPECT_FALSE(m.app->postMorningCard(false));
    EXPECT_EQ(m.app->world.unreadMail(), 0);
    EXPECT_FALSE(m.desk.defaults.string("mail.morningDay"));

    m.at(5 * 3600);
    EXPECT_TRUE(m.app->postMorningCard(false));
    EXPECT_EQ(m.app->world.unreadMail(), 1);
    EXPECT_EQ(m.desk.defaults.string("mail.morningDay"), "2023-11-14");
    // The mailbox is part of the stored home record.
    ASSERT_NE(m.desk.defaults.find("house.mail"), nullptr);
    EXPECT_EQ(m.desk.defaults.find("house.mail")->size(), 1U);
    EXPECT_FALSE(m.app->postMorningCard(false));

    // Asked for, another one comes, and the day's mark stays as it was.
    m.at(2 * 3600);
    EXPECT_TRUE(m.app->postMorningCard(true));
    EXPECT_EQ(m.app->world.unreadMail(), 2);
    EXPECT_EQ(m.desk.defaults.string("mail.morningDay"), "2023-11-14");

    // The next morning brings the next card.
    m.at(86400 + 6 * 3600);
    EXPECT_TRUE(m.app->postMorningCard(false));
    EXPECT_EQ(m.desk.defaults.string("mail.morningDay"), "2023-11-15");
}

TEST(MorningCard, TheCardTellsOfYesterdayUnderItsTitle)
{
    Morning m;
    ASSERT_TRUE(m.placeHome());
    m.log->today.tasks = 3;
    m.log->today.birds = 1;
    ASSERT_TRUE(m.app->postMorningCard(false));
    ASSERT_EQ(m.app->world.mailbox.size(), 1U);
    EXPECT_EQ(m.app->world.mailbox[0],
              (Postcard{"Yesterday", "3 Claude tasks \u00B7 1 bird visit", midnight + 5 * 3600, false}));
}

TEST(MorningCard, NoPorchLeavesTheDayOpenAndAnEmptyYesterdayClosesIt)
{
    Morning m;
    m.log->today.tasks = 2;
    ASSERT_TRUE(m.removeHome());
    EXPECT_FALSE(m.app->postMorningCard(false));
    EXPECT_FALSE(m.desk.defaults.string("mail.morningDay"));

    ASSERT_TRUE(m.placeHome());
    m.log->today = {};
    EXPECT_FALSE(m.app->postMorningCard(false));
    EXPECT_EQ(m.desk.defaults.string("mail.morningDay"), "2023-11-14");
    // Something logged later that morning does not bring the card after all.
    m.log->today.tasks = 2;
    EXPECT_FALSE(m.app->postMorningCard(false));
    EXPECT_EQ(m.app->world.unreadMail(), 0);
}

TEST(MorningCard, TheCommandPostsOneOrSaysThereIsNothingToTell)
{
    Morning m(midnight + 3600);
    m.log->today.tasks = 1;
    ASSERT_TRUE(m.removeHome());
    EXPECT_EQ(m.app->control.handleControl("POST", "morningcard", {}),
              (ControlReply{409, R"({"ok":false,"error":"nothing to tell about yesterday"})"}));
    ASSERT_TRUE(m.placeHome());
    EXPECT_EQ(m.app->control.handleControl("POST", "morningcard", {}), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(m.app->world.unreadMail(), 1);
    EXPECT_FALSE(m.desk.defaults.string("mail.morningDay"));
}

TEST(DailyMoments, MorningAndEveningComeOnceADayInTheirHours)
{
    struct Case {
        double at;  // seconds into the day
        bool spoken;
    };
    for (const Case& c : {Case{4 * 3600 + 3599, false}, Case{5 * 3600, true}, Case{11 * 3600 + 3599, true},
                          Case{12 * 3600, false}, Case{17 * 3600 + 3599, false}, Case{18 * 3600, true},
                          Case{23 * 3600 + 3599, true}}) {
        Morning m(midnight + c.at);
        m.standingTroupe({"kindlet"});
        m.app->dailyMoments();
        EXPECT_EQ(!m.overlay->bubbles.empty(), c.spoken) << c.at;
        m.overlay->bubbles.clear();
        m.app->dailyMoments();
        EXPECT_TRUE(m.overlay->bubbles.empty()) << c.at;
    }
}

TEST(DailyMoments, TheEveningFollowsAMorningAndBothOutliveARestart)
{
    Morning m(midnight + 11 * 3600);
    m.standingTroupe({"kindlet"});
    m.app->dailyMoments();
    ASSERT_EQ(m.overlay->bubbles.size(), 1U);
    EXPECT_EQ(m.overlay->bubbles[0].seconds, 8);
    EXPECT_NE(m.app->world.creature(m.overlay->bubbles[0].creature), nullptr);
    EXPECT_EQ(m.desk.defaults.string("companion.lastMorning"), "2023-11-14");

    m.at(18 * 3600);
    m.app->dailyMoments();
    EXPECT_EQ(m.overlay->bubbles.size(), 2U);
    EXPECT_EQ(m.desk.defaults.string("companion.lastEvening"), "2023-11-14");

    // A new run of the program that evening says nothing more.
    Morning restarted(midnight + 19 * 3600, [](Defaults& d) {
        d.set("companion.lastMorning", "2023-11-14");
        d.set("companion.lastEvening", "2023-11-14");
    });
    restarted.standingTroupe({"kindlet"});
    restarted.app->dailyMoments();
    EXPECT_TRUE(restarted.overlay->bubbles.empty());
}

TEST(DailyMoments, NobodyFreeOrNobodyWatchingLeavesTheMomentForLater)
{
    {
        Morning m(midnight + 8 * 3600);
        m.standingTroupe({"kindlet", "flurrie"});
        for (const auto& c : m.app->world.creatures)
            c->activity = Activity::airborne;
        m.app->dailyMoments();
        EXPECT_TRUE(m.overlay->bubbles.empty());
        EXPECT_EQ(m.app->lastMorning, "");
        EXPECT_FALSE(m.desk.defaults.string("companion.lastMorning"));
    }
    {
        Morning m(midnight + 8 * 3600);
        m.standingTroupe({"kindlet"});
        m.app->world.userActive = false;
        m.app->dailyMoments();
        EXPECT_TRUE(m.overlay->bubbles.empty());
        EXPECT_EQ(m.app->lastMorning, "");
    }
}

TEST(DailyMoments, TheMorningPointsToTheJournalAndTheEveningToThePressedFlower)
{
    {
        Morning m(midnight + 9 * 3600);
        m.log->today.tasks = 2;
        m.standingTroupe({"kindlet"});
        m.app->dailyMoments();
        ASSERT_EQ(m.overlay->bubbles.size(), 1U);
        m.laterActionsRun(8.5);
        EXPECT_EQ(m.overlay->bubbles.size(), 1U);
        m.laterActionsRun(1);
        ASSERT_EQ(m.overlay->bubbles.size(), 2U);
        EXPECT_EQ(m.overlay->bubbles[1].text, "Yesterday: 2 Claude tasks. The journal's in the menu.");
        EXPECT_EQ(m.overlay->bubbles[1].seconds, 10);
    }
    struct Case {
        std::function<void(DayLogDay&)> pick;
        const char* text;
    };
    for (const Case& c : {Case{[](DayLogDay& d) { d.berries = 1; }, "Pressed a berry sprig into today's scrapbook page."},
                          Case{[](DayLogDay& d) { d.daisies = 2; }, "Pressed a daisy into today's scrapbook page."}}) {
        Morning m(midnight + 20 * 3600);
        c.pick(m.log->today);
        m.standingTroupe({"kindlet"});
        m.app->dailyMoments();
        m.laterActionsRun(9);
        ASSERT_EQ(m.overlay->bubbles.size(), 2U) << c.text;
        EXPECT_EQ(m.overlay->bubbles[1].text, c.text);
        EXPECT_EQ(m.overlay->bubbles[1].seconds, 7);
    }
    {
        // Nothing pressed today, nothing logged yesterday: the line alone.
        Morning m(midnight + 20 * 3600);
        m.standingTroupe({"kindlet"});
        m.app->dailyMoments();
        m.laterActionsRun(10);
        EXPECT_EQ(m.overlay->bubbles.size(), 1U);
    }
}

}  // namespace morning_card_tests
