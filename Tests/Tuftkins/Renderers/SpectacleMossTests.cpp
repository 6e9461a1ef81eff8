// The moss pass (carpets, strands, edge carpets, bridges, pads, patches,
// sprouts and floor moss; sway and shedding) and the feedback of the moss and
// sprout events, on the headless panels with a hand-moved media clock.

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "MossArt.h"
#include "PropArt.h"
#include "SproutArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

SpectacleFX& mossFX(OverlayRig& rig)
{
    auto* fx = dynamic_cast<SpectacleFX*>(&rig.overlay->fx());
    if (!fx)
        throw std::runtime_error("the stage made no spectacle renderer");
    return *fx;
}

// Window 5 at (100, 200, 400, 300): its top is y 500 from x 100 to 500.
constexpr Rect mossWindow{100, 200, 400, 300};

struct MossRig : OverlayRig {
    explicit MossRig(double minutes = 10, std::function<double()> jitter = [] { return 0.0; })
        : OverlayRig({screen0}, std::move(jitter))
    {
        world.setEnvironment({screen0}, {window(5, mossWindow)}, {});
        world.mossMinutes = minutes;
    }
    SpectacleFX& fx() { return mossFX(*this); }
    std::map<std::string, SpectacleTables::Pictured>& layers() { return fx().tables().mossLayers; }
    std::shared_ptr<stage::Layer> layer(const std::string& key) { return layers().at(key).layer; }
    // One frame 0.05 s after the last moss pass.
    void pass()
    {
        fx().tables().lastMoss = now - 0.05;
        overlay->render();
    }
    std::vector<std::shared_ptr<stage::Layer>> particles() { return rootLayersNamed(*this, "fx"); }
    void clearParticles()
    {
        for (const auto& l : particles())
            l->removeFromSuperlayer();
    }
};

std::vector<std::string> mossKeys(MossRig& rig)
{
    std::vector<std::string> keys;
    for (const auto& [k, v] : rig.layers())
        keys.push_back(k);
    return keys;
}

}  // namespace

// ---- Carpets on window tops ----

TEST(SpectacleMoss, CarpetsStartAtTenMinutesFromBothEndsOfEveryWideEnoughTop)
{
    MossRig early(9.9);
    early.pass();
    EXPECT_TRUE(mossKeys(early).empty());

    MossRig rig(10);
    rig.pass();
    EXPECT_EQ(mossKeys(rig), (std::vector<std::string>{"w5-0-l", "w5-0-r"}));
    const auto left = rig.layer("w5-0-l");
    const auto right = rig.layer("w5-0-r");
    // Spread 0 counts as 0.12: 400 × 0.5 × 0.12 / 12 is 2 steps of four pixels.
    EXPECT_EQ(left->bounds(), (stage::Rect{0, 0, 24, 42}));
    EXPECT_EQ(left->anchorPoint(), (stage::Point{0, 0}));
    EXPECT_EQ(left->position(), (stage::Point{100, 491}));
    EXPECT_EQ(left->transform(), stage::Transform{});
    EXPECT_EQ(right->position(), (stage::Point{500, 491}));
    EXPECT_EQ(right->transform(), stage::Transform::scale(-1, 1));
    EXPECT_EQ(left->zPosition(), 1.3);
    EXPECT_EQ(left->name(), "fx.mossLayers[w5-0-l]");
    EXPECT_EQ(*left->contents(), *MossArt::carpet(8, 0, 31 * 5 + 1, false, false, false));
    EXPECT_EQ(*right->contents(), *MossArt::carpet(8, 0, 31 * 5 + 2, false, false, false));
    const stage::Animation* grow = left->animation("grow");
    ASSERT_TRUE(grow);
    EXPECT_EQ(grow->keyPath, "opacity");
    EXPECT_EQ(grow->duration, 1.2);

    // A top just under 400 points wide has the least length, 4 pixels; one
    // 1000 points wide 1000 × 0.5 × 0.12 / 12 = 5 steps of four.
    MossRig narrow(10);
    narrow.world.setEnvironment({screen0}, {window(5, {100, 200, 399, 300})}, {});
    narrow.pass();
    EXPECT_EQ(narrow.layer("w5-0-l")->bounds().width, 12);
    MossRig wide(10);
    wide.world.setEnvironment({Rect{0, 0, 1400, 800}}, {window(9, {100, 100, 1000, 300})}, {});
    wide.pass();
    EXPECT_EQ(wide.layer("w9-0-l")->bounds().width, 60);
    // Dry, wintry, grown moss at night: the picture says so.
    wide.world.mossMinutes = 120;
    wide.world.mossCare = 0.2;
    wide.world.month = 1;
    wide.world.isNight = true;
    const auto before = wide.layer("w9-0-l")->contents();
    wide.pass();
    EXPECT_EQ(*wide.layer("w9-0-l")->contents(), *MossArt::carpet(164, 1, 31 * 9 + 1, true, true, true));
    EXPECT_NE(wide.layer("w9-0-l")->contents(), before);
}

TEST(SpectacleMoss, ACarpetIsRepaintedOnlyWhenItsStepChanges)
{
    MossRig rig(40);
    rig.pass();
    const auto picture = rig.layer("w5-0-l")->contents();
    rig.world.mossMinutes = 41;  // cover 0.27 → 0.28, length 36 still: the same picture
    rig.now += 1;
    rig.pass();
    EXPECT_EQ(rig.layer("w5-0-l")->contents(), picture);
    rig.world.mossMinutes = 70;  // cover 0.545: the second fifth
    rig.now += 1;
    rig.pass();
    EXPECT_NE(rig.layer("w5-0-l")->contents(), picture);
}

TEST(SpectacleMoss, StretchesOfOneTopAreNumberedFromLeftToRight)
{
    MossRig rig(10);
    const Surface left{5, Surface::Kind::windowTop, 500, 100, 200};
    const Surface right{5, Surface::Kind::windowTop, 500, 300, 500};
    const Surface narrow{5, Surface::Kind::windowTop, 500, 250, 289};  // under 40 points: no carpet
    rig.world.topEdges = {right, narrow, left};
    rig.pass();
    EXPECT_EQ(mossKeys(rig), (std::vector<std::string>{"w5-0-l", "w5-0-r", "w5-1-l", "w5-1-r"}));
    EXPECT_EQ(rig.layer("w5-0-r")->position().x, 200);
    EXPECT_EQ(rig.layer("w5-1-l")->position().x, 300);
}

TEST(SpectacleMoss, ACarpetWhoseTopGoesFadesOutAndIsTakenAway)
{
    MossRig rig(10);
    rig.pass();
    const auto layer = rig.layer("w5-0-l");
    rig.world.setEnvironment({screen0}, {}, {});
    rig.now += 0.1;
    rig.pass();
    EXPECT_TRUE(rig.layers().empty());
    EXPECT_EQ(layer->opacity(), 0);
    rig.now += 0.1;
    rig.overlay->frame();
    EXPECT_FALSE(layer->superlayer());
    EXPECT_TRUE(rig.fx().tables().windowSway.empty()) << "a closed window's sway goes with it";
}

// ---- Shedding and sway ----

TEST(SpectacleMoss, AFastDragShedsTwoLeavesFromTheTrailingEndThenRestsAThirdOfASecond)
{
    struct Case {
        double dx;
        double x;
    };
    // Dragged right, the leaves fall 10 points in from the left end; left, 10 in from the right.
    for (const Case c : {Case{30, 140}, Case{-30, 460}}) {
        MossRig rig(60);
        rig.pass();
        rig.clearParticles();
        rig.world.setEnvironment({screen0}, {window(5, {100 + c.dx, 200, 400, 300})}, {});
        rig.now += 0.05;
        rig.pass();
        auto leaves = rig.particles();
        ASSERT_EQ(leaves.size(), 2u) << c.dx;
        EXPECT_EQ(leaves[0]->contents(), Effects::leaf());
        EXPECT_EQ(leaves[1]->contents(), Effects::leaf2());
        EXPECT_EQ(std::get<stage::Point>(*groupMember(*leaves[0]->animation("fx"), "position").from),
                  (stage::Point{c.x, 500}))
            << c.dx;
        rig.clearParticles();
        // Still moving, but within 0.35 s: no more leaves.
        rig.world.setEnvironment({screen0}, {window(5, {100 + 2 * c.dx, 200, 400, 300})}, {});
        rig.now += 0.3;
        rig.pass();
        EXPECT_TRUE(rig.particles().empty()) << c.dx;
        rig.world.setEnvironment({screen0}, {window(5, {100 + 3 * c.dx, 200, 400, 300})}, {});
        rig.now += 0.06;
        rig.pass();
        EXPECT_EQ(rig.particles().size(), 2u) << c.dx;
    }
    // Thin moss sheds nothing.
    MossRig thin(20);
    thin.pass();
    thin.world.setEnvironment({screen0}, {window(5, {150, 200, 400, 300})}, {});
    thin.now += 0.05;
    thin.pass();
    EXPECT_TRUE(thin.particles().empty());
}

TEST(SpectacleMoss, DraggingAWindowRightSwaysItsStrandsClockwiseAndItsSproutsHalfAsFar)
{
    MossRig rig(100);
    rig.world.mossVines = {MossVine{"w5r", MossVine::Anchor::WindowSide{5, 1}, 504, 380, 500}};
    rig.world.sprouts = {MossSprout{3, MossSprout::Kind::daisy, 5, 150, 0.5, std::nullopt, std::nullopt, std::nullopt}};
    rig.pass();
    const auto strand = rig.layer("sw5r");
    const auto sprout = rig.layer("s3");
    EXPECT_EQ(strand->transform(), stage::Transform{});

    // 50 points in 0.05 s: the target, -1.5, is held at -0.45; k = 0.45.
    rig.world.setEnvironment({screen0}, {window(5, {150, 200, 400, 300})}, {});
    rig.world.mossVines[0].x = 554;
    rig.now += 0.05;
    rig.pass();
    const auto angle = [](const std::shared_ptr<stage::Layer>& l) {
        return stage::TransformParts::of(l->transform()).rotation;
    };
    double sway = -0.45 * 0.45;
    EXPECT_NEAR(rig.fx().tables().windowSway.at(5), sway, 1e-9);
    EXPECT_NEAR(angle(strand), sway, 1e-9);
    EXPECT_NEAR(angle(sprout), sway / 2, 1e-9);

    // The drag stops: the angle eases back by min(9 dt, 1) per pass; a
    // pass of more than 0.1 s counts as 0.1 s.
    rig.now += 0.05;
    rig.pass();
    sway -= sway * 0.45;
    EXPECT_NEAR(rig.fx().tables().windowSway.at(5), sway, 1e-9);
    rig.now += 0.5;
    rig.fx().tables().lastMoss = rig.now - 0.5;
    rig.overlay->render();
    sway -= sway * 0.9;
    EXPECT_NEAR(rig.fx().tables().windowSway.at(5), sway, 1e-9);
    for (int i = 0; i < 10; ++i) {
        rig.now += 0.1;
        rig.pass();
    }
    EXPECT_EQ(rig.fx().tables().windowSway.at(5), 0);
    EXPECT_EQ(strand->transform(), stage::Transform{});
}

TEST(SpectacleMoss, ASettlingSwayComesToRestInsteadOfEasingForEver)
{
    MossRig rig(100);
    rig.pass();
    rig.world.setEnvironment({screen0}, {window(5, {150, 200, 400, 300})}, {});
    rig.now += 0.05;
    rig.pass();
    int passes = 0;
    while (rig.fx().tables().windowSway.at(5) != 0 && passes < 100) {
        rig.now += 0.02;
        rig.pass();
        ++passes;
    }
    EXPECT_LT(passes, 30);
}

// ---- Placing only when the inputs change ----

namespace {

// A desk with every kind of moss sprite on it, placed once.
MossRig& furnished(MossRig& rig)
{
    World& w = rig.world;
    w.month = 6;
    w.mossCare = 1;
    w.testMood = 0.5;
    w.mossVines = {MossVine{"e0l", MossVine::Anchor::ScreenEdge{0, -1}, 0, 0, 300}};
    w.mossPatches = {MossPatch{2, 5, 200, 0.55, 0}};
    w.sprouts = {MossSprout{3, MossSprout::Kind::daisy, 5, 150, 0.5, std::nullopt, std::nullopt, std::nullopt}};
    rig.pass();
    return rig;
}

}  // namespace

TEST(SpectacleMoss, AFrameWhoseMossInputsAreThoseOfTheLastPlacesNothingAnew)
{
    MossRig rig(100);
    furnished(rig);
    const auto placed = rig.fx().mossRebuilds();
    const auto keys = mossKeys(rig);
    // Two carpets, the edge carpet, the patch, the sprout and floor moss from both corners.
    ASSERT_EQ(keys.size(), 7u);
    for (int frame = 0; frame < 5; ++frame) {
        rig.now += 0.05;
        rig.world.mossMinutes += 0.01;  // the minutes go on between the steps the sprites show
        rig.pass();
    }
    EXPECT_EQ(rig.fx().mossRebuilds(), placed);
    EXPECT_EQ(mossKeys(rig), keys);
}

TEST(SpectacleMoss, TheMossIsPlacedAnewWhenAnythingItIsPlacedFromChanges)
{
    struct Case {
        const char* name;
        std::function<void(MossRig&)> change;
        bool places;
    };
    const std::vector<Case> cases{
        {"a window moved", [](MossRig& r) { r.world.setEnvironment({screen0}, {window(5, {150, 200, 400, 300})}, {}); },
         true},
        {"a window opened", [](MossRig& r) {
             r.world.setEnvironment({screen0}, {window(5, mossWindow), window(6, {700, 100, 300, 200})}, {});
         }, true},
        {"the carpets' cover a step on", [](MossRig& r) { r.world.mossMinutes = 120; }, true},
        {"the edge moss an hour older", [](MossRig& r) { r.world.mossMinutes = 160; }, true},
        {"night", [](MossRig& r) { r.world.isNight = true; }, true},
        {"winter", [](MossRig& r) { r.world.month = 1; }, true},
        {"the moss gone dry", [](MossRig& r) { r.world.mossCare = 0.2; }, true},
        {"the tests going better", [](MossRig& r) { r.world.testMood = 0.9; }, true},
        {"the tests' mood within its quarter", [](MossRig& r) { r.world.testMood = 0.55; }, false},
        {"a patch grown a quarter", [](MossRig& r) { r.world.mossPatches[0].size = 0.75; }, true},
        {"a patch grown less than a point", [](MossRig& r) { r.world.mossPatches[0].size = 0.551; }, false},
        {"a patch tended", [](MossRig& r) { r.world.mossPatches[0].lastTended = 50; }, false},
        {"a sprout at its next stage", [](MossRig& r) { r.world.sprouts[0].growth = 1; }, true},
        {"a sprout grown within its stage", [](MossRig& r) { r.world.sprouts[0].growth = 0.6; }, false},
        {"a sprout planted", [](MossRig& r) {
             r.world.sprouts.push_back(
                 MossSprout{4, MossSprout::Kind::mushroom, 5, 250, 0.5, std::nullopt, std::nullopt, std::nullopt});
         }, true},
        {"a vine grown", [](MossRig& r) { r.world.mossVines[0].top = 360; }, true},
        {"a vine grown less than a pixel", [](MossRig& r) { r.world.mossVines[0].top = 300.2; }, false},
        {"a bridge woven", [](MossRig& r) { r.world.mossBridges = {MossBridge{"5-6", 500, 560, 500, 5, 6}}; }, true},
        {"a pad woven", [](MossRig& r) { r.world.mossPads = {MossPad{9, "e0l", 100}}; }, true},
        {"the panels rebuilt", [](MossRig& r) { r.fx().rebuild(); }, true},
        {"a frame in compact mode", [](MossRig& r) { r.fx().renderCompact(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MossRig rig(100);
        furnished(rig);
        const auto placed = rig.fx().mossRebuilds();
        c.change(rig);
        rig.now += 0.05;
        rig.pass();
        EXPECT_EQ(rig.fx().mossRebuilds(), placed + (c.places ? 1 : 0));
    }
}

TEST(SpectacleMoss, AStillWindowsSwayIsPlacedUntilItRests)
{
    MossRig rig(100);
    furnished(rig);
    rig.world.setEnvironment({screen0}, {window(5, {150, 200, 400, 300})}, {});
    rig.now += 0.05;
    rig.pass();
    ASSERT_NE(rig.fx().tables().windowSway.at(5), 0);
    // The window stands still from here on; the strands and sprout settle frame by frame.
    const auto sprout = rig.layer("s3");
    int frames = 0;
    while (rig.fx().tables().windowSway.at(5) != 0 && frames < 100) {
        const auto placed = rig.fx().mossRebuilds();
        rig.now += 0.02;
        rig.pass();
        EXPECT_EQ(rig.fx().mossRebuilds(), placed + 1);
        ++frames;
    }
    EXPECT_EQ(sprout->transform(), stage::Transform::scale(1, 1));
    const auto rested = rig.fx().mossRebuilds();
    rig.now += 0.02;
    rig.pass();
    EXPECT_EQ(rig.fx().mossRebuilds(), rested);
}

// ---- Vines, bridges, pads, patches, sprouts and the floor ----

TEST(SpectacleMoss, EachMossThingHasItsKeyPlaceAnchorAndPicture)
{
    MossRig rig(100);
    World& w = rig.world;
    w.mossVines = {MossVine{"w5l", MossVine::Anchor::WindowSide{5, -1}, 96, 400, 500},
                   MossVine{"e0l", MossVine::Anchor::ScreenEdge{0, -1}, 0, 0, 300},
                   MossVine{"e0r", MossVine::Anchor::ScreenEdge{0, 1}, 1000, 100, 120}};
    w.mossBridges = {MossBridge{"5-6", 500, 520, 500, 5, 6}};
    w.mossPads = {MossPad{4, "e0l", 110}, MossPad{6, "e0r", 10}, MossPad{7, "w5l", 20}, MossPad{8, "gone", 20}};
    w.mossPatches = {MossPatch{2, 5, 200, 0.5, 0}, MossPatch{9, 5, 5, 0.0, 0}};
    w.sprouts = {MossSprout{3, MossSprout::Kind::mushroom, 5, 150, 1.2, std::nullopt, std::nullopt, std::nullopt}};
    w.testMood = 0.5;
    rig.pass();

    struct Case {
        std::string key;
        stage::Point position;
        stage::Point anchor;
        stage::Rect bounds;
        std::shared_ptr<const Image> picture;
    };
    const double strandSeed = static_cast<double>(SpectacleFX::mossKeyHash("w5l"));
    const Case cases[] = {
        // 100 long: 4 × 8 = 32 pixels, hanging from 4 points above the vine's top; blooming from 90 minutes.
        {"sw5l", {96, 504}, {0.5, 1}, {0, 0, 21, 96}, MossArt::strand(32, static_cast<std::uint64_t>(strandSeed), true)},
        // An edge carpet 6 points out from the edge, climbing it, thicker for each whole hour of moss.
        {"ve0l", {6, 0}, {0, 0.5}, {0, 0, 300, 42}, MossArt::carpet(100, 2 / 5.0, 1, false, false, false)},
        // 20 long gives 4: under 7, so 6 pixels.
        {"ve0r", {994, 100}, {0, 0.5}, {0, 0, 18, 42}, MossArt::carpet(6, 2 / 5.0, 2, false, false, false)},
        // 20 wide: under 9 pixels, so 8.
        {"br5-6", {500, 491}, {0, 0}, {0, 0, 24, 36},
         MossArt::bridge(8, SpectacleFX::mossKeyHash("5-6"), false)},
        // A pad on a left edge vine sits 8 points in from it; on a right one 50.
        {"pad4", {-8, 92}, {0, 0}, {0, 0, 57, 27}, MossArt::pad(4, false)},
        {"pad6", {950, 92}, {0, 0}, {0, 0, 57, 27}, MossArt::pad(6, false)},
        // Patch 2 is 105 wide centred at 300: 3 × 11 = 33 pixels from 247.5.
        {"p2", {248, 491}, {0, 0}, {0, 0, 99, 42},
         MossArt::carpet(33, 0.3 + 0.7 * 0.5 + 0.3 * 0.5, 2 * 977, false, false, false)},
        // Patch 9, 30 wide at 105, is held at the top's left end: 9 pixels.
        {"p9", {100, 491}, {0, 0}, {0, 0, 27, 42},
         MossArt::carpet(9, 0.3 + 0.7 * 0.0 + 0.3 * 0.5, 9 * 977, false, false, false)},
        {"s3", {250, 497}, {0.5, 0}, {0, 0, 27, 33},
         SproutArt::image(SproutArt::Kind::mushroom, 2, false, std::nullopt)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(rig.layers().contains(c.key)) << c.key;
        const auto l = rig.layer(c.key);
        EXPECT_EQ(l->position(), c.position) << c.key;
        EXPECT_EQ(l->anchorPoint(), c.anchor) << c.key;
        EXPECT_EQ(l->bounds(), c.bounds) << c.key;
        EXPECT_EQ(*l->contents(), *c.picture) << c.key;
    }
    EXPECT_EQ(rig.layer("ve0l")->transform(), stage::Transform::scale(1, 1) * stage::Transform::rotation(std::numbers::pi / 2));
    // A pad on a window strand, or on a vine that is gone, is not drawn.
    EXPECT_FALSE(rig.layers().contains("pad7"));
    EXPECT_FALSE(rig.layers().contains("pad8"));
}

// A moss picture is painted anew whenever anything its painter reads
// changes, and only then: the steps of the test mood a patch's density shows,
// and the night, dryness, winter and hours of moss an edge carpet shows.
TEST(SpectacleMoss, APictureIsPaintedAnewWhenWhatItsPainterReadsChanges)
{
    struct Case {
        const char* name;
        const char* layer;
        std::function<void(World&)> change;
        bool repaints;
    };
    const std::vector<Case> cases{
        {"a patch under tests going better", "p2", [](World& w) { w.testMood = 0.9; }, true},
        {"a patch's mood within its quarter", "p2", [](World& w) { w.testMood = 0.55; }, false},
        {"a patch's tests failing", "p2", [](World& w) { w.testMood = -0.5; }, true},
        {"edge moss at night", "ve0l", [](World& w) { w.isNight = true; }, true},
        {"edge moss in winter", "ve0l", [](World& w) { w.month = 1; }, true},
        {"edge moss gone dry", "ve0l", [](World& w) { w.mossCare = 0.2; }, true},
        {"edge moss an hour older", "ve0l", [](World& w) { w.mossMinutes = 160; }, true},
        {"edge moss minutes older", "ve0l", [](World& w) { w.mossMinutes = 105; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MossRig rig(100);
        World& w = rig.world;
        w.month = 6;
        w.mossCare = 1;
        w.mossVines = {MossVine{"e0l", MossVine::Anchor::ScreenEdge{0, -1}, 0, 0, 300}};
        w.mossPatches = {MossPatch{2, 5, 200, 0.5, 0}};
        w.testMood = 0.5;
        rig.pass();
        const auto before = rig.layer(c.layer)->contents();
        c.change(w);
        rig.now += 1;
        rig.pass();
        EXPECT_EQ(rig.layer(c.layer)->contents() != before, c.repaints);
    }
}

TEST(SpectacleMoss, FloorMossGrowsFromBothCornersTheSecondSpanRightAligned)
{
    MossRig rig(80);
    rig.world.setEnvironment({screen0}, {}, {});
    rig.pass();
    // Each span is 65 / 260 of 1000 points: 250, so 4 × 20 = 80 pixels.
    const auto first = rig.layer("floor0-0");
    const auto second = rig.layer("floor0-1");
    EXPECT_EQ(first->position(), (stage::Point{0, -9}));
    EXPECT_EQ(second->position(), (stage::Point{1000 - 240, -9}));
    EXPECT_EQ(second->bounds().width, 240);
    EXPECT_EQ(*second->contents(), *MossArt::carpet(80, 0.35, 61, false, false, false));

    MossRig bare(14);
    bare.world.setEnvironment({screen0}, {}, {});
    bare.pass();
    EXPECT_TRUE(bare.layers().empty());
}

TEST(SpectacleMoss, TheKeyHashIsTheRunningSumOfScalarsModuloTwoToTheSixteen)
{
    EXPECT_EQ(SpectacleFX::mossKeyHash(""), 7u);
    // 7 → 31 × 7 + 119 = 336 → 10469 → 324647 mod 65536.
    EXPECT_EQ(SpectacleFX::mossKeyHash("w5l"), 62503u);
    // A letter outside ASCII counts as one scalar, not as its two bytes.
    EXPECT_EQ(SpectacleFX::mossKeyHash("\u00e9"), 31u * 7 + 0xE9);
}

// ---- Moss events ----

TEST(SpectacleMoss, MossEventsBurstWhereTheyHappenAndSpeakAsTheyShould)
{
    struct Case {
        MossEvent event;
        double random;
        std::size_t particles;
        std::shared_ptr<const Image> first;
        stage::Point from;
        std::optional<std::string> bubble;
    };
    // Patch 2 on window 5 lies 200 points in: (300, 500). Pad 4 is 110 up vine e0l.
    const double slideTop = 100 + TestSpecies::basic().frameHeight * TestSpecies::basic().scale;
    const Case cases[] = {
        {MossEvent::Planted{2, 1}, 0, 6, Effects::leaf(), {300, 500}, "A little moss here\u2026"},
        {MossEvent::Planted{77, 1}, 0.99, 0, nullptr, {}, "Planting!"},
        {MossEvent::Tended{2, 1}, 0, 9, PropArt::wateringCan(), {310, 540}, std::nullopt},
        {MossEvent::PadBuilt{4, 1}, 0.5, 10, Effects::leaf(), {0, 110}, "A platform!"},
        {MossEvent::PadLost{{40, 60}}, 0, 6, Effects::leaf(), {40, 60}, std::nullopt},
        {MossEvent::Climbing{1}, 0, 0, nullptr, {}, std::nullopt},
        {MossEvent::Pruned{{40, 60}, 1}, 0, 9, Effects::leaf(), {40, 60}, "Snip!"},
        {MossEvent::Sliding{1}, 0, 4, Effects::leaf(), {300, slideTop}, "Wheee!"},
        {MossEvent::Sliding{1}, 0.5, 4, Effects::leaf(), {300, slideTop}, std::nullopt},
        {MossEvent::Trimmed{{40, 60}, 1}, 0.3, 7, Effects::leaf(), {40, 66}, "Snip snip!"},
        {MossEvent::Trimmed{{40, 60}, 1}, 0.34, 7, Effects::leaf(), {40, 66}, std::nullopt},
        {MossEvent::Watered{{40, 60}, 1}, 0.2, 9, PropArt::wateringCan(), {50, 100}, "There you go."},
        {MossEvent::Watered{{40, 60}, 1}, 0.3, 9, PropArt::wateringCan(), {50, 100}, std::nullopt},
        {MossEvent::TreeTended{{40, 60}, 1}, 0, 11, PropArt::wateringCan(), {50, 96}, "Looking good, tree."},
    };
    for (const Case& c : cases) {
        double random = c.random;
        MossRig rig(100, [&random] { return random; });
        rig.world.mossVines = {MossVine{"e0l", MossVine::Anchor::ScreenEdge{0, -1}, 0, 0, 300}};
        rig.world.mossPads = {MossPad{4, "e0l", 110}};
        rig.world.mossPatches = {MossPatch{2, 5, 200, 0.5, 0}};
        rig.standing(1, {300, 100});
        rig.overlay->render();
        rig.clearParticles();
        rig.fx().handle(std::vector<MossEvent>{c.event});
        const auto parts = rig.particles();
        EXPECT_EQ(parts.size(), c.particles) << c.event.value.index() << " " << c.random;
        if (!parts.empty()) {
            EXPECT_EQ(parts[0]->contents(), c.first) << c.event.value.index();
            EXPECT_EQ(std::get<stage::Point>(*groupMember(*parts[0]->animation("fx"), "position").from), c.from)
                << c.event.value.index();
        }
        EXPECT_EQ(rig.overlay->bubbleText(1), c.bubble) << c.event.value.index() << " " << c.random;
    }
}

TEST(SpectacleMoss, WateringThirstyMossAlwaysSpeaksAndNoScreenDropsOnlyTheBursts)
{
    MossRig rig(100, [] { return 0.99; });
    rig.standing(1, {300, 100});
    rig.overlay->render();
    rig.world.mossCare = 0.2;
    rig.fx().handle(std::vector<MossEvent>{MossEvent::Watered{{40, 60}, 1}});
    EXPECT_EQ(rig.overlay->bubbleText(1), "So thirsty\u2026");
}

// ---- Sprout events ----

TEST(SpectacleMoss, SproutEventsBurstAndSpeakByTheirOwnChances)
{
    struct Case {
        SproutEvent event;
        double random;
        std::size_t particles;
        std::shared_ptr<const Image> first;
        stage::Point from;
        std::optional<std::string> bubble;
    };
    const Vec2 P{40, 60};
    const double receiverTop = 100 + TestSpecies::basic().frameHeight * TestSpecies::basic().scale;
    const Case cases[] = {
        {SproutEvent::Sprouted{P}, 0, 3, Effects::leaf(), {40, 60}, std::nullopt},
        {SproutEvent::Watered{P, 1}, 0, 6, Effects::rain(), {40, 86}, std::nullopt},
        {SproutEvent::Picked{MossSprout::Kind::daisy, P, 1}, 0.4, 4, Effects::leaf(), {40, 60}, "So pretty."},
        {SproutEvent::Picked{MossSprout::Kind::berries, P, 1}, 0.4, 4, Effects::leaf(), {40, 60}, "Look what I found!"},
        {SproutEvent::Picked{MossSprout::Kind::daisy, P, 1}, 0.5, 4, Effects::leaf(), {40, 60}, std::nullopt},
        {SproutEvent::Gave{MossSprout::Kind::daisy, 1, 2}, 0, 2, Effects::heart(), {600, receiverTop}, "For you!"},
        {SproutEvent::Gave{MossSprout::Kind::daisy, 1, 9}, 0, 0, nullptr, {}, "For you!"},
        {SproutEvent::Ate{P, 1}, 0, 2, Effects::heart(), {40, 80}, "Yum!"},
        {SproutEvent::SeedsBlown{P, 1, 1}, 0, 10, SproutArt::seed(), {40, 84}, "Fwoo!"},
        {SproutEvent::SeedsBlown{P, 1, std::nullopt}, 0, 10, SproutArt::seed(), {40, 84}, std::nullopt},
        {SproutEvent::SeedLanded{P}, 0, 5, SproutArt::seed(), {40, 100}, std::nullopt},
        {SproutEvent::Wilted{P}, 0, 3, Effects::leaf2(), {40, 60}, std::nullopt},
        {SproutEvent::Boxed{P, 1}, 0, 3, Effects::sparkle(), {40, 60}, "For the window box!"},
        {SproutEvent::CaughtFirefly{P, 1}, 0.99, 4, Effects::sparkle(), {40, 60}, "Off you go, little light."},
        {SproutEvent::MissedFirefly{1}, 0.3, 0, nullptr, {}, "Almost!"},
        {SproutEvent::MissedFirefly{1}, 0.34, 0, nullptr, {}, std::nullopt},
        {SproutEvent::Poofed{P, {500, 100}}, 0, 9, Effects::leaf(), {40, 80}, std::nullopt},
    };
    for (const Case& c : cases) {
        double random = c.random;
        MossRig rig(100, [&random] { return random; });
        rig.standing(1, {300, 100});
        rig.standing(2, {600, 100});
        rig.overlay->render();
        rig.clearParticles();
        rig.fx().handle(std::vector<SproutEvent>{c.event});
        const auto parts = rig.particles();
        EXPECT_EQ(parts.size(), c.particles) << c.event.value.index();
        if (!parts.empty()) {
            EXPECT_EQ(parts[0]->contents(), c.first) << c.event.value.index();
            EXPECT_EQ(std::get<stage::Point>(*groupMember(*parts[0]->animation("fx"), "position").from), c.from)
                << c.event.value.index();
        }
        EXPECT_EQ(rig.overlay->bubbleText(1), c.bubble) << c.event.value.index() << " " << c.random;
    }
}

TEST(SpectacleMoss, SeedsBlowLeftUnlessTowardIsAboveZeroAndTheLandingSparklesWaitTheirTurn)
{
    for (const double toward : {0.0, -1.0, 1.0}) {
        MossRig rig(100, [] { return 0.5; });
        rig.fx().handle(std::vector<SproutEvent>{SproutEvent::SeedsBlown{{400, 60}, toward, std::nullopt}});
        const auto seeds = rig.particles();
        ASSERT_EQ(seeds.size(), 10u);
        const auto to = std::get<stage::Point>(*groupMember(*seeds[0]->animation("fx"), "position").to);
        // The middle of 60 … 220 either way.
        EXPECT_EQ(to.x, toward > 0 ? 540 : 260) << toward;
    }
    MossRig rig(100);
    rig.fx().handle(std::vector<SproutEvent>{SproutEvent::SeedLanded{{40, 60}}});
    const auto parts = rig.particles();
    ASSERT_EQ(parts.size(), 5u);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_NEAR(parts[i]->animation("fx")->beginTime - rig.now, 0.8 * static_cast<double>(i - 1), 1e-9);
}

TEST(SpectacleMoss, WithoutScreensNothingIsPlacedAndNothingBreaks)
{
    MossRig rig(100);
    rig.standing(1, {300, 100});
    rig.windows->screens.clear();
    rig.overlay->rebuildScreens();
    rig.fx().handle(std::vector<SproutEvent>{SproutEvent::CaughtFirefly{{40, 60}, 1}});
    rig.fx().handle(std::vector<MossEvent>{MossEvent::Pruned{{40, 60}, 1}});
    rig.pass();
    EXPECT_TRUE(rig.layers().empty());
}
