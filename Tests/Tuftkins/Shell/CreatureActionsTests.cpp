// The delegate's answers to the user's clicks on one creature: the greeting
// of a double click, the creature's menu of a right click and the terminal
// raised by a click on a coding worker, reached through the overlay's
// callbacks as the running app wires them.

#include "Shell/ShellFixture.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ShellTest;

namespace {

class BubbleOverlay final : public OverlayController {
public:
    struct Shown {
        std::string text;
        std::int64_t id;
        double seconds;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> bubbles;
    void showBubble(const std::string& text, std::int64_t id, double seconds) override
    {
        bubbles.push_back({text, id, seconds});
    }
};

class KnownBonds final : public BondStore {
public:
    std::int64_t days = 0;
    std::optional<std::string> spot;
    mutable std::vector<std::string> asked;
    std::int64_t daysTogether(const std::string& speciesID) const override
    {
        asked.push_back(speciesID);
        return days;
    }
    std::optional<std::string> favouriteSpot(const std::string& speciesID) const override
    {
        asked.push_back(speciesID);
        return spot;
    }
};

class PoppingMenu final : public StatusMenu {
public:
    std::vector<std::int64_t> popped;
    void popUpCreatureMenu(std::int64_t id) override { popped.push_back(id); }
};

class FakeRaiser final : public WindowRaiser {
public:
    std::map<std::uint32_t, std::int64_t> owners;
    std::vector<std::uint32_t> asked;
    std::vector<std::uint32_t> raised;
    std::optional<std::int64_t> ownerPID(std::uint32_t window) override
    {
        asked.push_back(window);
        const auto it = owners.find(window);
        return it == owners.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
    }
    void raise(std::uint32_t window) override { raised.push_back(window); }
};

struct ActionsRig {
    Desk desk;
    BubbleOverlay* overlay = nullptr;
    KnownBonds* bonds = nullptr;
    PoppingMenu* menu = nullptr;
    FakeRaiser* raiser = nullptr;
    std::unique_ptr<AppDelegate> app;
    std::shared_ptr<Creature> creature;

    ActionsRig()
    {
        AppServices s;
        s.makeOverlay = [this](World&, const SpriteLibrary::SpeciesByID&) {
            auto o = std::make_unique<BubbleOverlay>();
            overlay = o.get();
            return o;
        };
        auto b = std::make_unique<KnownBonds>();
        bonds = b.get();
        s.bonds = std::move(b);
        auto m = std::make_unique<PoppingMenu>();
        menu = m.get();
        s.menu = std::move(m);
        auto r = std::make_unique<FakeRaiser>();
        raiser = r.get();
        s.raiser = std::move(r);
        app = desk.launch(std::move(s));
        app->world.creatures.clear();
        creature = addIdleCreature(app->world, 7, {300, 0});
        creature->groundOwner = 1;
        app->schedule(2);
    }
};

}  // namespace

TEST(CreatureActions, ADoubleClickGreetsWithTheDaysTogetherAndTheFavouriteSpot)
{
    struct Case {
        std::int64_t days;
        std::optional<std::string> spot;
        std::string bubble;
    } cases[] = {
        {0, std::nullopt, "Hi, I'm Testkin! We met today!"},
        {1, std::nullopt, "Hi, I'm Testkin! We met today!"},
        {2, std::nullopt, "Hi, I'm Testkin! We've been together 2 days."},
        {40, "the moss", "Hi, I'm Testkin! We've been together 40 days. Favourite spot: the moss."},
        {1, "the dock", "Hi, I'm Testkin! We met today! Favourite spot: the dock."},
    };
    for (const Case& k : cases) {
        ActionsRig rig;
        rig.bonds->days = k.days;
        rig.bonds->spot = k.spot;
        rig.overlay->onDoubleClick(7);
        ASSERT_EQ(rig.overlay->bubbles.size(), 1u) << k.bubble;
        EXPECT_EQ(rig.overlay->bubbles[0], (BubbleOverlay::Shown{k.bubble, 7, 6})) << k.days;
        EXPECT_EQ(rig.bonds->asked, (std::vector<std::string>{"testkin", "testkin"}));
        // The creature plays the greeting, and frames run at full rate.
        EXPECT_EQ(rig.creature->activity, Activity::wave);
        EXPECT_EQ(rig.app->currentRate, 60);
    }
}

TEST(CreatureActions, AnIdThatMatchesNoCreatureIsNotGreeted)
{
    ActionsRig rig;
    rig.overlay->onDoubleClick(99);
    EXPECT_TRUE(rig.overlay->bubbles.empty());
    EXPECT_EQ(rig.app->currentRate, 2);
}

TEST(CreatureActions, ARightClickPopsUpTheCreaturesMenuOnlyForACreatureThatIsOut)
{
    ActionsRig rig;
    rig.overlay->onRightClick(7);
    rig.overlay->onRightClick(99);
    EXPECT_EQ(rig.menu->popped, (std::vector<std::int64_t>{7}));
}

TEST(CreatureActions, AClickOnACodingWorkerRaisesItsTerminalOnlyWhenTheWindowHasAKnownOwner)
{
    constexpr std::int64_t terminal = 0x1c00007;
    struct Case {
        const char* what;
        bool job;
        std::optional<std::int64_t> window;
        bool owned;
        bool raised;
    } cases[] = {
        {"no job", false, std::nullopt, false, false},
        {"no window", true, std::nullopt, false, false},
        {"a window id past 32 bits", true, std::int64_t{1} << 32 | terminal, true, false},
        {"a negative window id", true, -terminal, true, false},
        {"an owner nobody knows", true, terminal, false, false},
        {"a known owner", true, terminal, true, true},
        {"the largest window id", true, std::numeric_limits<std::uint32_t>::max(), true, true},
    };
    for (const Case& k : cases) {
        ActionsRig rig;
        if (k.job)
            rig.creature->job = Job(Craft::garden, Job::Kind::claude, k.window, 1, 0);
        if (k.owned && k.window)
            rig.raiser->owners[static_cast<std::uint32_t>(*k.window)] = 4242;
        rig.overlay->onWorkerClicked(*rig.creature);
        if (k.raised) {
            const auto window = static_cast<std::uint32_t>(*k.window);
            EXPECT_EQ(rig.raiser->raised, (std::vector<std::uint32_t>{window})) << k.what;
            EXPECT_EQ(rig.overlay->bubbles,
                      (std::vector<BubbleOverlay::Shown>{{"This way! \u2192", 7, 1.5}}))
                << k.what;
        } else {
            EXPECT_TRUE(rig.raiser->raised.empty()) << k.what;
            EXPECT_TRUE(rig.overlay->bubbles.empty()) << k.what;
        }
        // An id that does not fit is never handed to the window system.
        if (k.window && (*k.window < 0 || *k.window > std::numeric_limits<std::uint32_t>::max())) {
            EXPECT_TRUE(rig.raiser->asked.empty()) << k.what;
        }
    }
}

TEST(CreatureActions, TheHoverTextOfTheRunningAppIsTheJobsDescription)
{
    ActionsRig rig;
    Job job(Craft::garden, Job::Kind::claude, std::nullopt, 1, 0);
    job.label = "shop";
    EXPECT_EQ(rig.overlay->describeJob(job, false), "shop \u00b7 thinking");
}

TEST(CreatureActions, ASnackThatStartsGetsNoAcknowledgementOtherIdeasMay)
{
    ActionsRig rig;
    rig.app->draw = [] { return std::uint64_t{0}; };  // every coin says "speak up"
    rig.app->askPicked(7, "snack");
    EXPECT_EQ(rig.creature->carrying, "berries");
    // No "On it!": the only words are the thanks that count the snack.
    ASSERT_EQ(rig.overlay->bubbles.size(), 1u);
    EXPECT_EQ(rig.overlay->bubbles[0].text, "Yum, thank you! \U0001F353");
    EXPECT_TRUE(rig.app->garden.care.fedToday(rig.app->todayKey()));
    EXPECT_EQ(rig.app->currentRate, 60);
}

TEST(CreatureActions, AnIdeaThatDoesNotStartAlwaysGetsARefusal)
{
    for (std::uint64_t draw : {0u, 1u, 2u}) {
        ActionsRig rig;
        rig.app->draw = [draw] { return draw; };
        rig.app->askPicked(7, "wakeUp");  // awake already
        ASSERT_EQ(rig.overlay->bubbles.size(), 1u);
        const std::vector<std::string> refusals{"Hmm, not right now.", "Can't from here!", "Maybe later?"};
        EXPECT_EQ(rig.overlay->bubbles[0], (BubbleOverlay::Shown{refusals[draw], 7, 1.6}));
    }
}

TEST(CreatureActions, PickedItemsOfAnUnknownShapeDoNothingAndHelloGreets)
{
    ActionsRig rig;
    rig.app->runMenuAction(MenuAction::askPicked, std::string("snack"));  // no creature id
    rig.app->askPicked(7, "notAnIdea");
    rig.app->askPicked(99, "hello");
    EXPECT_TRUE(rig.overlay->bubbles.empty());
    rig.app->runMenuAction(MenuAction::askPicked, CreatureAsk{7, "hello"});
    ASSERT_EQ(rig.overlay->bubbles.size(), 1u);
    EXPECT_EQ(rig.overlay->bubbles[0].seconds, 6);
}

TEST(CreatureActions, TheCreatureMenuShowsItsMoodAndItsIdeas)
{
    ActionsRig rig;
    rig.creature->energy = 0.3;
    const auto snapshot = rig.app->creatureSnapshot(7);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(snapshot->asleep);
    EXPECT_EQ(snapshot->ideas.back(), Idea::snack);
    EXPECT_FALSE(rig.app->creatureSnapshot(99).has_value());
}
