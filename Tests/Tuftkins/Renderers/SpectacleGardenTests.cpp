// The garden pass (win flags, ducks, picnic and bedtime blankets, summary
// boards, leaf gusts) and the garden events' bubbles and bursts, on the
// headless panels with a hand-moved media clock.

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "SproutArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Window 5 at (100, 200, 400, 300): its top is y 500 from x 100 to 500.
struct GardenRig : OverlayRig {
    explicit GardenRig(std::function<double()> jitter = [] { return 0.0; }) : OverlayRig({screen0}, std::move(jitter))
    {
        world.setEnvironment({screen0}, {window(5, {100, 200, 400, 300}), window(6, {600, 100, 300, 200})}, {});
    }
    SpectacleFX& fx()
    {
        auto* fx = dynamic_cast<SpectacleFX*>(&overlay->fx());
        if (!fx)
            throw std::runtime_error("the stage made no spectacle renderer");
        return *fx;
    }
    std::map<std::string, SpectacleTables::Pictured>& props() { return fx().tables().gardenLayers; }
    std::vector<std::string> propKeys()
    {
        std::vector<std::string> keys;
        for (const auto& [k, v] : props())
            keys.push_back(k);
        return keys;
    }
    std::vector<std::shared_ptr<stage::Layer>> particles() { return rootLayersNamed(*this, "fx"); }
};

}  // namespace

// ---- Props ----

TEST(SpectacleGarden, FlagsStandOnTheirWindowTopsKeyedByPlaceInTheList)
{
    GardenRig rig;
    rig.world.winFlags = {WinFlag{5, 20.7, 1, 0}, WinFlag{6, 40, 1, 3}, WinFlag{5, 120, 1, 1}, WinFlag{7, 10, 1, 2},
                          WinFlag{5, 450, 1, 2}};
    rig.overlay->render();
    // Window 7 has no frame, and 450 points in lies past window 5's top: no flag.
    EXPECT_EQ(rig.propKeys(), (std::vector<std::string>{"flag0-5-20", "flag1-6-40", "flag2-5-120"}));
    const auto flag = rig.props().at("flag1-6-40").layer;
    EXPECT_EQ(flag->contents(), SproutArt::winFlag(3));
    EXPECT_EQ(flag->bounds(), (stage::Rect{0, 0, 5 * 2.4, 7 * 2.4}));
    EXPECT_EQ(flag->anchorPoint(), (stage::Point{0.5, 0}));
    EXPECT_EQ(flag->position(), (stage::Point{640, 298}));
    EXPECT_EQ(flag->zPosition(), 1.32);
    EXPECT_TRUE(flag->animation("pop"));
    EXPECT_EQ(rig.props().at("flag0-5-20").layer->position(), (stage::Point{121, 498}));

    // Dropping the second flag renames the later ones: they fade and pop in anew.
    const auto third = rig.props().at("flag2-5-120").layer;
    rig.world.winFlags.erase(rig.world.winFlags.begin() + 1);
    rig.overlay->render();
    EXPECT_EQ(rig.propKeys(), (std::vector<std::string>{"flag0-5-20", "flag1-5-120"}));
    EXPECT_EQ(third->opacity(), 0);
    EXPECT_NE(rig.props().at("flag1-5-120").layer, third);
}

TEST(SpectacleGarden, TheDuckSitsOnTheSideItsWorkerFacesMirroredWhenFacingRight)
{
    for (const double facing : {1.0, -1.0}) {
        GardenRig rig;
        auto c = rig.standing(1, {300, 100});
        c->facing = facing;
        c->job = Job{};
        c->job->phase = Job::Phase::working;
        c->job->duckOut = true;
        rig.overlay->render();
        const auto duck = rig.props().at("duck1").layer;
        EXPECT_EQ(duck->contents(), SproutArt::duck());
        const double side = c->species.frameWidth * c->species.scale * 0.55;
        EXPECT_EQ(duck->position(), (stage::Point{std::round(300 + facing * side), 100})) << facing;
        EXPECT_EQ(duck->transform(), facing > 0 ? stage::Transform::scale(-1, 1) : stage::Transform{}) << facing;
        // The duck goes back in: it fades away.
        c->job->duckOut = false;
        rig.overlay->render();
        EXPECT_TRUE(rig.props().empty());
        EXPECT_EQ(duck->opacity(), 0);
    }
}

TEST(SpectacleGarden, ThePicnicAndTheBedtimeBlanketLieJustBelowTheirSpots)
{
    GardenRig rig;
    rig.world.picnic = BlanketSpot{-1, 300, 0, 1e9};
    rig.world.blanket = BlanketSpot{-1, 700, 0, 1e9};
    rig.overlay->render();
    EXPECT_EQ(rig.props().at("picnic").layer->contents(), SproutArt::picnic());
    EXPECT_EQ(rig.props().at("picnic").layer->position(), (stage::Point{300, -2}));
    EXPECT_EQ(rig.props().at("picnic").layer->bounds().width, 24 * 2.4);
    EXPECT_EQ(rig.props().at("blanket").layer->contents(), SproutArt::foldedBlanket());
    EXPECT_EQ(rig.props().at("blanket").layer->position(), (stage::Point{700, -1}));
}

// Both lie on window 5's top. A blanket whose window went (to another
// desktop) or is covered by another would lie in the air: it is not shown
// until what it lies on is there again.
TEST(SpectacleGarden, APicnicOrABlanketShowsOnlyWhileWhatItLiesOnIsUnderIt)
{
    struct Case {
        const char* name;
        std::vector<WindowInfo> windows;
        bool shown;
    };
    const std::vector<WindowInfo> asLaid{window(5, {100, 200, 400, 300}), window(6, {600, 100, 300, 200})};
    const std::vector<Case> cases{
        {"its window as it was", asLaid, true},
        {"a window maximised over it",
         {window(7, {0, 0, 1000, 780}), window(5, {100, 200, 400, 300}), window(6, {600, 100, 300, 200})}, false},
        {"a window over the middle of its top, where it lies",
         {window(7, {250, 300, 200, 300}), window(5, {100, 200, 400, 300}), window(6, {600, 100, 300, 200})}, false},
        {"a window over the other end of its top",
         {window(7, {50, 300, 150, 300}), window(5, {100, 200, 400, 300}), window(6, {600, 100, 300, 200})}, true},
        {"its window on another desktop", {window(6, {600, 100, 300, 200})}, false},
        {"its window moved down", {window(5, {100, 100, 400, 300}), window(6, {600, 100, 300, 200})}, false},
    };
    for (const char* key : {"picnic", "blanket"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + ", " + c.name);
            GardenRig rig;
            (std::string(key) == "picnic" ? rig.world.picnic : rig.world.blanket) = BlanketSpot{5, 350, 500, 1e9};
            rig.world.setEnvironment({screen0}, c.windows, {});
            rig.overlay->render();
            EXPECT_EQ(rig.props().count(key), c.shown ? 1u : 0u);
            // Its window back as it was: there it lies again.
            rig.world.setEnvironment({screen0}, asLaid, {});
            rig.overlay->render();
            EXPECT_EQ(rig.props().count(key), 1u);
        }
    }
}

TEST(SpectacleGarden, ThePropsArePlacedAnewOnlyWhenWhatTheyArePlacedFromChanges)
{
    struct Case {
        const char* name;
        std::function<void(GardenRig&, Creature&)> change;
        bool places;
    };
    const std::vector<Case> cases{
        {"a moment on", [](GardenRig&, Creature&) {}, false},
        {"a bystander walks", [](GardenRig& r, Creature&) { r.standing(2, {800, 0})->pos.x = 820; }, false},
        {"a flag planted", [](GardenRig& r, Creature&) { r.world.winFlags.push_back(WinFlag{6, 30, 1, 2}); }, true},
        {"a flag's tint", [](GardenRig& r, Creature&) { r.world.winFlags[0].tint = 2; }, true},
        {"the flag's window moved",
         [](GardenRig& r, Creature&) {
             r.world.setEnvironment({screen0}, {window(5, {110, 200, 400, 300}), window(6, {600, 100, 300, 200})}, {});
         },
         true},
        {"the worker walks", [](GardenRig&, Creature& c) { c.pos.x += 1; }, true},
        {"the worker turns", [](GardenRig&, Creature& c) { c.facing = -c.facing; }, true},
        {"the duck goes in", [](GardenRig&, Creature& c) { c.job->duckOut = false; }, true},
        {"the picnic packed up", [](GardenRig& r, Creature&) { r.world.picnic.reset(); }, true},
        {"a blanket given", [](GardenRig& r, Creature&) { r.world.blanket = BlanketSpot{-1, 700, 0, 1e9}; }, true},
        {"the panels rebuilt", [](GardenRig& r, Creature&) { r.overlay->rebuildScreens(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GardenRig rig;
        rig.world.winFlags = {WinFlag{5, 20.7, 1, 0}};
        rig.world.picnic = BlanketSpot{-1, 300, 0, 1e9};
        auto worker = rig.standing(1, {300, 500});
        worker->job = Job{};
        worker->job->phase = Job::Phase::working;
        worker->job->duckOut = true;
        rig.overlay->render();
        rig.overlay->render();
        const auto placed = rig.fx().gardenPlacements();
        c.change(rig, *worker);
        rig.overlay->render();
        EXPECT_EQ(rig.fx().gardenPlacements() > placed, c.places);
    }

    // A frame that places nothing leaves the props as the last one put them.
    GardenRig rig;
    rig.world.winFlags = {WinFlag{5, 20.7, 1, 0}};
    rig.overlay->render();
    const auto flag = rig.props().at("flag0-5-20").layer;
    rig.overlay->render();
    EXPECT_EQ(rig.propKeys(), (std::vector<std::string>{"flag0-5-20"}));
    EXPECT_EQ(flag->position(), (stage::Point{121, 498}));
    EXPECT_EQ(flag->opacity(), 1);
}

TEST(SpectacleGarden, SummaryBoardsGrowWithTheirTextAndBreakItInTwoLines)
{
    struct Case {
        std::string text;
        double width;
        double height;  // of the board: the text's height + 8
    };
    const Case cases[] = {
        {std::string(10, 'a'), 70, 21},  {std::string(11, 'a'), 70, 34},  {std::string(40, 'a'), 160, 34},
        {std::string(45, 'a'), 177.5, 34}, {std::string(46, 'a'), 180, 34}, {std::string(200, 'a'), 180, 34},
        // Characters, not bytes: ten letters with accents are still ten.
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 70, 21},
    };
    for (const Case& k : cases) {
        GardenRig rig;
        auto c = rig.standing(1, {300, 100});
        rig.world.summarySigns[1] = SummarySign{k.text, rig.world.clock + 60};
        rig.overlay->render();
        const auto& entry = rig.fx().tables().summaryLayers.at(1);
        EXPECT_NEAR(entry.board->bounds().width, k.width, 1e-9) << k.text;
        EXPECT_EQ(entry.board->bounds().height, k.height) << k.text;
        const stage::Rect inner = entry.text->frame();
        EXPECT_NEAR(inner.x, 6, 1e-9);
        EXPECT_NEAR(inner.y, 3, 1e-9);
        EXPECT_NEAR(inner.width, k.width - 12, 1e-9) << k.text;
        EXPECT_NEAR(inner.height, k.height - 6, 1e-9) << k.text;
        EXPECT_EQ(entry.text->text().string, k.text);
        EXPECT_TRUE(entry.text->text().wraps);
        EXPECT_EQ(entry.board->position(), (stage::Point{300, std::round(100 + c->species.headTop + 8)}));
        EXPECT_EQ(entry.board->zPosition(), 2.65);
        EXPECT_EQ(entry.board->anchorPoint(), (stage::Point{0.5, 0}));
    }
}

TEST(SpectacleGarden, ABoardShowsItsTextAsWrittenAndGoesWithIt)
{
    GardenRig rig;
    rig.standing(1, {300, 100});
    const std::string marked = "<b>Fixed</b> the &amp; parser";
    rig.world.summarySigns[1] = SummarySign{marked, rig.world.clock + 60};
    rig.overlay->render();
    const auto board = rig.fx().tables().summaryLayers.at(1).board;
    EXPECT_EQ(rig.fx().tables().summaryLayers.at(1).text->text().string, marked);
    EXPECT_EQ(board->name(), "fx.summaryLayers[1]");

    rig.world.summarySigns.clear();
    rig.overlay->render();
    EXPECT_TRUE(rig.fx().tables().summaryLayers.empty());
    EXPECT_EQ(board->opacity(), 0);
}

TEST(SpectacleGarden, FailingTestsBlowLeavesOffAWindowVineEveryTwoToFourSeconds)
{
    GardenRig rig([] { return 0.25; });
    rig.world.mossVines = {MossVine{"w5l", MossVine::Anchor::WindowSide{5, -1}, 96, 400, 500},
                           MossVine{"e0l", MossVine::Anchor::ScreenEdge{0, -1}, 0, 0, 300}};
    rig.world.testMood = -0.2;
    rig.now = 1000;
    rig.overlay->render();
    EXPECT_TRUE(rig.particles().empty()) << "not below -0.3";
    EXPECT_EQ(rig.fx().tables().nextMossGust, 0);

    rig.world.testMood = -0.5;
    rig.overlay->render();
    const auto leaves = rig.particles();
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(leaves[0]->contents(), Effects::leaf());
    EXPECT_EQ(std::get<stage::Point>(*groupMember(*leaves[0]->animation("fx"), "position").from),
              (stage::Point{96, 494}));
    // 0.25 of the way from 2 to 4 s; the direction drawn left (0.25 < 1/2).
    EXPECT_EQ(rig.fx().tables().nextMossGust, 1000 + 2.5);
    const auto to = std::get<stage::Point>(*groupMember(*leaves[0]->animation("fx"), "position").to);
    EXPECT_EQ(to.x, 96 - 170);
    EXPECT_NEAR(leaves[2]->animation("fx")->beginTime - rig.now, 0.2, 1e-9);

    rig.now += 0.5;
    rig.overlay->render();
    EXPECT_EQ(rig.particles().size(), 3u) << "not due yet";
    rig.now = 1002.5;
    rig.overlay->render();
    EXPECT_EQ(rig.fx().tables().nextMossGust, 1005);
}

// ---- Events ----

TEST(SpectacleGarden, GardenEventsSpeakTheirLinesOnTheirCreatures)
{
    struct Case {
        GardenEvent event;
        double random;
        std::size_t particles;
        std::optional<std::string> bubble;
    };
    const Case cases[] = {
        {GardenEvent::FlagPlanted{{300, 500}, 1}, 0.4, 4, "A win for today."},
        {GardenEvent::FlagPlanted{{300, 500}, 1}, 0.6, 4, std::nullopt},
        {GardenEvent::DuckOut{1}, 0.5, 0, "Okay duck, here's the thing\u2026"},
        {GardenEvent::DuckCheer{1}, 0.99, 0, "There it is!"},
        {GardenEvent::BlanketGiven{{300, 0}, 1}, 0, 0, "It's late\u2026 here's a little blanket. Night night."},
        {GardenEvent::FriendSeed{1}, 0, 0, "I brought you a seed from home!"},
        {GardenEvent::FriendSeed{std::nullopt}, 0, 0, std::nullopt},
        {GardenEvent::QuestNag{1}, 0, 0, "Next step on the board!"},
        {GardenEvent::QuestStepDone{1}, 0, 0, "Step done! \U0001F389"},
        {GardenEvent::QuestStepDone{std::nullopt}, 0, 0, std::nullopt},
    };
    for (const Case& k : cases) {
        double random = k.random;
        GardenRig rig([&random] { return random; });
        rig.standing(1, {300, 100});
        rig.overlay->render();
        rig.fx().handle(std::vector<GardenEvent>{k.event});
        EXPECT_EQ(rig.particles().size(), k.particles) << k.event.value.index();
        EXPECT_EQ(rig.overlay->bubbleText(1), k.bubble) << k.event.value.index() << " " << k.random;
    }
}

TEST(SpectacleGarden, ThePicnicCallsTheCreatureNearestAlongAndUp)
{
    GardenRig rig;
    // 30 + 30 = 60 away, 42 in a straight line; the other 50 + 0 = 50, 50 straight.
    rig.standing(1, {330, 30});
    rig.standing(2, {350, 0});
    rig.standing(3, {250, 0});  // also 50 away, but later in the list
    rig.overlay->render();
    rig.fx().handle(std::vector<GardenEvent>{GardenEvent::PicnicStarted{{300, 0}}});
    EXPECT_EQ(rig.overlay->bubbleText(2), "Lunchtime! Picnic in the moss.");
    EXPECT_FALSE(rig.overlay->bubbleText(1));
    EXPECT_FALSE(rig.overlay->bubbleText(3));
    const auto parts = rig.particles();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0]->contents(), Effects::sparkle());
    EXPECT_EQ(parts[1]->contents(), Effects::heart());

    // Nobody out: only the burst.
    GardenRig empty;
    empty.fx().handle(std::vector<GardenEvent>{GardenEvent::PicnicStarted{{300, 0}}});
    EXPECT_EQ(empty.particles().size(), 4u);
}

TEST(SpectacleGarden, AStretchBreakSpeaksDownTheLineFourTenthsOfASecondApart)
{
    GardenRig rig([] { return 0.5; });
    for (std::int64_t id = 1; id <= 3; ++id)
        rig.standing(id, {100.0 * static_cast<double>(id), 0});
    rig.overlay->render();
    rig.fx().handle(std::vector<GardenEvent>{GardenEvent::StretchBreak{{3, 1, 2}}});
    EXPECT_FALSE(rig.overlay->bubbleText(3)) << "on the main queue, not at once";
    rig.overlay->frame();
    EXPECT_EQ(rig.overlay->bubbleText(3), "Break time!");
    EXPECT_FALSE(rig.overlay->bubbleText(1));
    rig.now += 0.39;
    rig.overlay->frame();
    EXPECT_FALSE(rig.overlay->bubbleText(1));
    rig.now += 0.02;
    rig.overlay->frame();
    EXPECT_EQ(rig.overlay->bubbleText(1), "Break time!");
    EXPECT_FALSE(rig.overlay->bubbleText(2));
    rig.now += 0.4;
    rig.overlay->frame();
    EXPECT_EQ(rig.overlay->bubbleText(2), "Break time!");
}
