// The stage's frames apart from the model's tick: frames are asked for only
// while something on the panels moves or something comes due, run the
// Stage's completions and deferred work even while the troupe is paused, and
// the renderers' clickable props join the panels' clickable areas.

#include "Overlay/OverlayPropRenderer.h"
#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "Expedition/Expedition.h"
#include "Grove/Grove.h"

#include "Effects.h"
#include "Layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace {

// Runs the frames the stage asks for, each 1/60 s after the last or at the
// time asked for, until it asks for none, asks for one later than
// `maxDelay` or `limit` frames have run; returns how many ran.
int runFrames(OverlayRig& rig, int limit, double maxDelay = 1e9)
{
    int n = 0;
    while (n < limit && rig.windows->frameWanted && *rig.windows->frameWanted <= maxDelay) {
        rig.now += std::max(*rig.windows->frameWanted, 1.0 / 60);
        rig.windows->fireFrame();
        ++n;
    }
    return n;
}

// A lantern on screen 0 that sways for ever, asking for slow frames.
std::shared_ptr<stage::Layer> addSwayingLantern(OverlayRig& rig)
{
    auto lantern = stage::Layer::make();
    lantern->setFrame({10, 10, 8, 8});
    lantern->setBackgroundColor({1, 0.8, 0.3, 1});
    rig.overlay->screenRefs()[0].root->addSublayer(lantern);
    stage::Animation sway = stage::Animation::basic("transform.rotation.z", stage::Value{-0.1}, stage::Value{0.1}, 1.6);
    sway.autoreverses = true;
    sway.repeatCount = std::numeric_limits<double>::infinity();
    sway.frameRate = stage::slowFrameRate;
    rig.overlay->stage().add(lantern, "sway", std::move(sway));
    return lantern;
}

}  // namespace

TEST(OverlayFrames, AnIdleSceneAsksForNoFramesAndAMovingOneOnlyWhileItMoves)
{
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.overlay->render();
    rig.now += 0.5;
    rig.overlay->render();
    EXPECT_EQ(rig.windows->frameRequests, 0);
    EXPECT_FALSE(rig.windows->frameWanted);

    // A bubble pops in over 0.25 s: frames at the effects' pace until the
    // pop is over, without a single model tick, and then none.
    rig.overlay->showBubble("Hello", 1, 10);
    ASSERT_TRUE(rig.windows->frameWanted);
    EXPECT_EQ(*rig.windows->frameWanted, 0);
    const int presents = rig.windows->presents;
    const int frames = runFrames(rig, 100);
    EXPECT_GE(frames, 7);  // 0.25 s at 30 Hz
    EXPECT_LE(frames, 10);
    EXPECT_EQ(rig.windows->presents - presents, frames);  // every frame shows the stage again
    EXPECT_FALSE(rig.windows->frameWanted);
    EXPECT_FALSE(rig.overlay->bubbleLayer(1)->hasAnimations());

    // Idle again: the model's ticks ask for nothing.
    const int requests = rig.windows->frameRequests;
    rig.now += 1;
    rig.overlay->render();
    EXPECT_EQ(rig.windows->frameRequests, requests);
    EXPECT_FALSE(rig.windows->frameWanted);
}

TEST(OverlayFrames, ASleepPuffRisesAtTheSlowRateAndIsGoneWithoutATick)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    c->activity = Activity::sleep;
    rig.overlay->render();
    const auto root = rig.overlay->screenRefs()[0].root;
    const auto puff = root->sublayers().back();
    ASSERT_EQ(puff->contents(), Effects::zzz());
    ASSERT_TRUE(rig.windows->frameWanted);
    // Without ticks the puff's frames run at the slow rate, and its end
    // removes it then, not at the next tick.
    c->activity = Activity::idle;
    const int frames = runFrames(rig, 1000);
    EXPECT_GE(frames, 16);  // 1.4 s at 12 Hz
    EXPECT_LE(frames, 19);
    EXPECT_FALSE(puff->superlayer());
    EXPECT_FALSE(rig.windows->frameWanted);
}

// A troupe falls asleep a creature at a time while one of it still works,
// so the ticks come 24 a second: the sleepers' puffs, begun apart, and
// their sprites all change on the slow pace's beat, and the ticks between
// paint nothing.
TEST(OverlayFrames, ASleepingTroupesPuffsChangeInTheSameTicksThoughTheyBeganApart)
{
    OverlayRig rig;
    rig.overlay->setTickRate(24);
    std::vector<std::shared_ptr<Creature>> sleepers;
    for (int i = 0; i < 5; ++i)
        sleepers.push_back(rig.standing(i + 1, {100.0 + 150 * i, 0}));
    const double tick = 1.0 / 24;
    for (int t = 0; t < 96; ++t) {
        if (t % 5 == 0 && t / 5 < 5)
            sleepers[static_cast<std::size_t>(t / 5)]->activity = Activity::sleep;
        rig.now += tick;
        rig.overlay->render();
    }
    const int paints = rig.windows->paints;
    for (int t = 0; t < 48; ++t) {
        rig.now += tick;
        rig.overlay->render();
    }
    // Two seconds: 24 steps of the slow pace, and a tick or two for a puff
    // that starts off the beat.
    EXPECT_LE(rig.windows->paints - paints, 28);
    EXPECT_GE(rig.windows->paints - paints, 20) << "the puffs still rise";
}

TEST(OverlayFrames, TicksAsFastAsASlowAnimationDrawItAndEndItWithoutAFrameOfItsOwn)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    rig.overlay->setTickRate(12);
    c->activity = Activity::sleep;
    rig.overlay->render();
    const auto puff = rig.overlay->screenRefs()[0].root->sublayers().back();
    ASSERT_EQ(puff->contents(), Effects::zzz());
    c->activity = Activity::idle;
    // A resting troupe's ticks redraw the puff and take it away at the first
    // tick after its end: no frame is asked for between them.
    EXPECT_FALSE(rig.windows->frameWanted);
    const int presents = rig.windows->presents;
    int ticks = 0;
    while (puff->superlayer() && ticks < 30) {
        rig.now += 1.0 / 12;
        rig.overlay->render();
        ++ticks;
        EXPECT_FALSE(rig.windows->frameWanted);
    }
    EXPECT_FALSE(puff->superlayer());
    EXPECT_EQ(ticks, 17);  // the first tick at or after 1.4 s
    EXPECT_EQ(rig.windows->presents - presents, ticks);
}

TEST(OverlayFrames, ASlowSwayGetsItsOwnFramesOnlyWhenTheTicksAreSlowerOrStopped)
{
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.overlay->render();
    addSwayingLantern(rig);

    struct Case {
        double tickRate;
        bool paused;
        bool ownFrames;
    };
    const Case cases[] = {
        {24, false, false},  // the 24 Hz tick draws a 12 Hz sway
        {12, false, false},
        {8, false, true},    // too slow for it
        {0, false, true},    // no ticks
        {24, true, true},    // a paused troupe's ticks present nothing
        {24, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.tickRate << " Hz, paused " << k.paused);
        rig.overlay->setTickRate(k.tickRate);
        rig.overlay->setPaused(k.paused);
        rig.now += 0.05;
        if (k.paused) {
            // Pausing asks for a frame at once, which takes the sway on.
            ASSERT_TRUE(rig.windows->frameWanted);
            EXPECT_EQ(*rig.windows->frameWanted, 0);
            rig.windows->fireFrame();
        } else {
            rig.overlay->render();
        }
        if (k.ownFrames) {
            ASSERT_TRUE(rig.windows->frameWanted);
            EXPECT_DOUBLE_EQ(*rig.windows->frameWanted, 1 / stage::slowFrameRate);
        } else {
            EXPECT_FALSE(rig.windows->frameWanted);
        }
    }

    // While the sway's own frames run, a slower tick leaves its changes to
    // the next of them: one paint, not two.
    rig.overlay->setTickRate(8);
    rig.now += 1 / 8.0;
    rig.overlay->render();
    ASSERT_TRUE(rig.windows->frameWanted);
    const int presents = rig.windows->presents;
    rig.now += 1 / 8.0;
    rig.overlay->render();
    EXPECT_EQ(rig.windows->presents, presents);
    ASSERT_TRUE(rig.windows->frameWanted);
    EXPECT_DOUBLE_EQ(*rig.windows->frameWanted, 1 / stage::slowFrameRate);
    rig.windows->fireFrame();
    EXPECT_EQ(rig.windows->presents, presents + 1);
}

TEST(OverlayFrames, CompletionsAndDeferredWorkRunWhileThePausedTroupeGetsNoTicks)
{
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.overlay->render();
    rig.overlay->setPaused(true);

    const auto root = rig.overlay->screenRefs()[0].root;
    auto spark = stage::Layer::make();
    spark->setFrame({10, 10, 8, 8});
    spark->setBackgroundColor({1, 1, 0, 1});
    root->addSublayer(spark);
    bool finished = false;
    stage::Animation fade = stage::Animation::basic("opacity", stage::Value{1.0}, stage::Value{0.0}, 0.4);
    fade.completion = [&finished](bool done) { finished = done; };
    fade.removesLayerOnCompletion = true;
    rig.overlay->stage().add(spark, "fade", std::move(fade));
    auto owner = std::make_shared<int>(0);
    bool deferredRan = false;
    rig.overlay->stage().after(2, owner, [&deferredRan] { deferredRan = true; });

    // No render() from here on, as while paused.
    ASSERT_TRUE(rig.windows->frameWanted);
    runFrames(rig, 30, 0);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(spark->superlayer());
    // Nothing moves now: one frame is asked for when the deferred work is due.
    ASSERT_TRUE(rig.windows->frameWanted);
    EXPECT_GT(*rig.windows->frameWanted, 1.5);
    EXPECT_FALSE(deferredRan);
    EXPECT_EQ(runFrames(rig, 5), 1);
    EXPECT_TRUE(deferredRan);
    EXPECT_FALSE(rig.windows->frameWanted);
}

TEST(OverlayFrames, HiddenPanelsAreNotPaintedButWhatComesDueStillRuns)
{
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.overlay->render();
    rig.overlay->setHidden(true);
    const auto root = rig.overlay->screenRefs()[0].root;
    auto spark = stage::Layer::make();
    spark->setFrame({10, 10, 8, 8});
    spark->setBackgroundColor({1, 1, 0, 1});
    root->addSublayer(spark);
    stage::Animation fade = stage::Animation::basic("opacity", stage::Value{1.0}, stage::Value{0.0}, 0.4);
    fade.removesLayerOnCompletion = true;
    rig.overlay->stage().add(spark, "fade", std::move(fade));

    const int presents = rig.windows->presents;
    ASSERT_TRUE(rig.windows->frameWanted);
    // The first frame finds nothing to show and waits for the fade's end.
    EXPECT_LE(runFrames(rig, 10), 2);
    EXPECT_FALSE(spark->superlayer());
    EXPECT_EQ(rig.windows->presents, presents);
    EXPECT_FALSE(rig.windows->frameWanted);
}

TEST(OverlayFrames, AFrameShowsTheLastClickableAreasAndTouchesNoModel)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    rig.overlay->render();
    const auto areas = rig.windows->clickable;
    ASSERT_EQ(areas[0].size(), 1u);
    rig.overlay->showBubble("Hi", 1, 10);
    const Vec2 pos = c->pos;
    const auto sprite = rig.overlay->spriteLayer(1)->position();
    c->pos = {600, 0};  // the model moved; only a tick shows that
    runFrames(rig, 100);
    EXPECT_EQ(rig.windows->clickable, areas);
    EXPECT_EQ(rig.overlay->spriteLayer(1)->position(), sprite);
    EXPECT_NE(c->pos, pos);
}

TEST(OverlayProps, HitShapesJoinTheClickableAreasOfEveryScreenTheyOverlapAndOpenThePanel)
{
    OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
    auto props = std::make_unique<OverlayPropRenderer>();
    OverlayPropRenderer* renderer = props.get();
    renderer->shapes = {HitShape{Rect{100, 50, 40, 30}}, HitShape{Rect{980, 0, 40, 20}}};
    rig.overlay->install(std::move(props));
    rig.overlay->render();
    ASSERT_EQ(rig.windows->clickable.size(), 2u);
    EXPECT_EQ(rig.windows->clickable[0], (std::vector<Rect>{{100, 50, 40, 30}, {980, 0, 40, 20}}));
    EXPECT_EQ(rig.windows->clickable[1], (std::vector<Rect>{{-20, 0, 40, 20}}));  // screen 1's own points

    struct Case {
        Vec2 mouse;
        std::vector<bool> accepts;
    } cases[] = {
        {{120, 60}, {true, false}},    // on the box
        {{100, 50}, {true, false}},    // its corner
        {{140, 60}, {false, false}},   // just right of it
        {{120, 80}, {false, false}},   // just above it
        {{1010, 10}, {false, true}},   // the shape across the screens, on screen 1
        {{500, 500}, {false, false}},  // nothing there
    };
    for (const Case& k : cases) {
        rig.world.cursor = k.mouse;
        rig.overlay->updateClickThrough();
        EXPECT_EQ(rig.windows->accepts, k.accepts) << k.mouse.x << "," << k.mouse.y;
    }

    // A press on the prop asks it to describe itself; no press is kept.
    rig.overlay->mouseDown({120, 60}, 1);
    EXPECT_EQ(renderer->described.size(), 1u);
    // Compact mode takes every click away, props included.
    rig.world.setCompact(true);
    rig.overlay->render();
    EXPECT_TRUE(rig.windows->clickable[0].empty());
}

TEST(OverlayFrames, ASlowDriftAsksForSlowFramesAndAQuickBurstForThirtyASecond)
{
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.overlay->render();
    runFrames(rig, 1000);
    const auto image = Image::make(2, 2, std::vector<std::uint32_t>(4, 0xffffffff));

    // Falling leaves drift a few points a second: the display's rate would be wasted on them.
    rig.overlay->burst({image}, 0, {100, 100}, 2, {-60, 60}, {-190, -110}, 4.2, 0, 0.5, stage::slowFrameRate);
    runFrames(rig, 1);
    ASSERT_TRUE(rig.windows->frameWanted);
    EXPECT_DOUBLE_EQ(*rig.windows->frameWanted, 1 / stage::slowFrameRate);

    // A burst of sparks flies fast, but a second-long flight of small
    // sprites looks no better at the display's 60 frames a second than at
    // 30; nor does any one-shot effect, whatever it asks for.
    rig.overlay->burst({image}, 0, {100, 100}, 3, {-30, 30}, {-20, 40}, 0.8);
    runFrames(rig, 1);
    ASSERT_TRUE(rig.windows->frameWanted);
    EXPECT_DOUBLE_EQ(*rig.windows->frameWanted, 1 / stage::effectFrameRate);
    rig.overlay->burst({image}, 0, {100, 100}, 3, {-30, 30}, {-20, 40}, 0.8, 0, 0, 120);
    runFrames(rig, 1);
    EXPECT_DOUBLE_EQ(*rig.windows->frameWanted, 1 / stage::effectFrameRate);

    // An active troupe's 24 ticks a second draw the sparks and end them: no second timer beside them.
    rig.overlay->setTickRate(24);
    rig.overlay->render();
    EXPECT_FALSE(rig.windows->frameWanted);
}

TEST(OverlayFrames, ASettledSceneWithZipLinesPennantsAndRestingCreaturesPaintsNothing)
{
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.standing(2, {700, 0});
    Zipline zip;
    zip.id = 6;
    zip.top = {600, 600};
    zip.bottom = {900, 200};
    rig.world.ziplines.push_back(zip);
    rig.world.villageOn = true;
    rig.world.wallClock = 1'800'000'000;
    House house;
    house.biome = "meadow";
    house.x = 0.5;
    house.w = 105;
    house.h = 135;
    house.blocks = 30;
    house.owner = "testkin";
    rig.world.grove->village = {house};

    // Everything pops in, then settles.
    for (int i = 0; i < 24; ++i) {
        rig.now += 1.0 / 12;
        rig.overlay->render();
        runFrames(rig, 100, 1.0 / 12);
    }
    const auto* fx = dynamic_cast<SpectacleFX*>(&rig.overlay->fx());
    ASSERT_TRUE(fx);
    ASSERT_FALSE(fx->tables().zipLayers.empty());
    ASSERT_FALSE(fx->tables().pennants.empty());

    // Ten seconds of the resting tick, 12 a second: the scene is drawn
    // again every time, and no pixel of it changes.
    const int paints = rig.windows->paints;
    for (int i = 0; i < 120; ++i) {
        rig.now += 1.0 / 12;
        rig.overlay->render();
        runFrames(rig, 100, 1.0 / 12);
    }
    EXPECT_EQ(rig.windows->paints - paints, 0);
    EXPECT_FALSE(rig.windows->frameWanted);
}

TEST(OverlayFrames, AGentleSwayAloneAsksForFramesAtItsOwnPaceNotTheDisplays)
{
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.overlay->render();
    const auto lantern = addSwayingLantern(rig);

    // One second of swaying takes its own 12 frames, not the display's 60,
    // and never ends by itself.
    runFrames(rig, 1);
    ASSERT_TRUE(rig.windows->frameWanted);
    EXPECT_DOUBLE_EQ(*rig.windows->frameWanted, 1 / stage::slowFrameRate);
    EXPECT_EQ(runFrames(rig, 12), 12);
    EXPECT_DOUBLE_EQ(*rig.windows->frameWanted, 1 / stage::slowFrameRate);

    // A bubble popping in beside it wants the effects' pace until it is in.
    rig.overlay->showBubble("Hello", 1, 10);
    EXPECT_EQ(*rig.windows->frameWanted, 0);
    runFrames(rig, 30, 1 / stage::effectFrameRate);
    ASSERT_TRUE(rig.windows->frameWanted);
    EXPECT_DOUBLE_EQ(*rig.windows->frameWanted, 1 / stage::slowFrameRate);

    // Without the sway nothing moves: no more frames (the model's tick
    // takes the bubble away when its time is up).
    lantern->removeFromSuperlayer();
    rig.overlay->stage().removeAll(lantern);
    runFrames(rig, 3, 1 / stage::slowFrameRate);
    EXPECT_FALSE(rig.windows->frameWanted);
}

TEST(OverlayFrames, PopsAndFadesAskForTheEffectsPaceNotTheDisplays)
{
    // Each flourish, started on a settled stage, asks for its frames at the
    // effects' pace though it names none: the display's every refresh would
    // be a second timer beside an active troupe's ticks.
    struct Case {
        const char* name;
        std::function<void(OverlayRig&)> start;
    };
    const std::vector<Case> cases{
        {"speech bubble pops in", [](OverlayRig& rig) { rig.overlay->showBubble("hello", 1, 3); }},
        {"speech bubble fades out",
         [](OverlayRig& rig) {
             rig.overlay->showBubble("hello", 1, 3);
             rig.now += 4;
             rig.overlay->render();
         }},
        {"scenery pops in",
         [](OverlayRig& rig) {
             auto layer = stage::Layer::make();
             layer->setFrame({10, 10, 8, 8});
             layer->setBackgroundColor({1, 0.8, 0.3, 1});
             rig.overlay->screenRefs()[0].root->addSublayer(layer);
             dynamic_cast<SpectacleFX&>(rig.overlay->fx()).popIn(layer);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayRig rig;
        rig.standing(1, {300, 0});
        rig.overlay->render();
        runFrames(rig, 1000);
        c.start(rig);
        runFrames(rig, 1);
        ASSERT_TRUE(rig.windows->frameWanted);
        EXPECT_DOUBLE_EQ(*rig.windows->frameWanted, 1 / stage::effectFrameRate);

        // An active troupe's 24 ticks a second draw it: no frames of its own.
        rig.overlay->setTickRate(24);
        rig.overlay->render();
        EXPECT_FALSE(rig.windows->frameWanted);
    }
}

TEST(OverlayFrames, ARestingTroupesTicksDrawTheEffectsAndPaintNoMoreThanTheyTick)
{
    // A resting troupe ticks 12 times a second; a burst, a pop and a sway
    // are drawn by those ticks, and the stage asks for no frame between
    // them. Slower ticks, or a paused troupe, leave the effects their pace.
    struct Case {
        double tickRate;
        bool paused;
        bool ownFrames;
    };
    const Case cases[] = {{12, false, false}, {16, false, false}, {8, false, true}, {12, true, true}};
    const auto image = Image::make(2, 2, std::vector<std::uint32_t>(4, 0xffffffff));
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.tickRate << " Hz, paused " << k.paused);
        OverlayRig rig;
        rig.standing(1, {300, 0});
        rig.overlay->render();
        runFrames(rig, 1000);
        rig.overlay->setTickRate(k.tickRate);
        rig.overlay->setPaused(k.paused);
        runFrames(rig, 1000);
        addSwayingLantern(rig);
        rig.overlay->burst({image}, 0, {100, 100}, 3, {-30, 30}, {-20, 40}, 0.8);
        auto layer = stage::Layer::make();
        layer->setFrame({10, 40, 8, 8});
        layer->setBackgroundColor({1, 0.8, 0.3, 1});
        rig.overlay->screenRefs()[0].root->addSublayer(layer);
        dynamic_cast<SpectacleFX&>(rig.overlay->fx()).popIn(layer);

        const int presents = rig.windows->presents;
        int ticks = 0;
        int frames = 0;
        const double tick = 1 / k.tickRate;
        // The effects start within a tick, as the renderers start them.
        for (double t = 0; t < 2; t += tick) {
            if (!k.paused) {
                rig.overlay->render();
                ++ticks;
            }
            if (!k.ownFrames) {
                EXPECT_FALSE(rig.windows->frameWanted);
            }
            const double tickDue = rig.now + tick;
            frames += runFrames(rig, 100, tick);
            rig.now = std::max(rig.now, tickDue);
        }
        if (k.ownFrames) {
            EXPECT_GT(frames, 0);
        } else {
            EXPECT_EQ(frames, 0);
            EXPECT_LE(rig.windows->presents - presents, ticks);
        }
        EXPECT_TRUE(rootLayersNamed(rig, "fx").empty()) << "the burst is over";
    }
}

// One creature in the air makes the ticks come at 60 a second; the walkers
// and the idler beside it are still shown at their own paces, all of one
// pace in the same ticks, a walker's bubble with it, and a creature whose
// pace rises is shown at once.
TEST(OverlayFrames, EachCreatureIsShownAtItsOwnPaceWhateverTheTicks)
{
    OverlayRig rig;
    auto flier = rig.standing(1, {100, 300});
    flier->activity = Activity::airborne;
    auto walker = rig.standing(2, {300, 0});
    walker->activity = Activity::walk;
    auto other = rig.standing(3, {500, 0});
    other->activity = Activity::walk;
    auto idler = rig.standing(4, {700, 0});
    rig.overlay->setTickRate(60);
    rig.overlay->render();
    rig.overlay->showBubble("On my way", 2, 60);
    const auto bubble = rig.overlay->bubbleLayer(2);
    ASSERT_TRUE(bubble);
    stage::Point bubbleAt = bubble->position();
    int bubbleMoves = 0;

    std::map<std::int64_t, int> moves;
    std::map<std::int64_t, stage::Point> last;
    for (const auto& c : rig.world.creatures)
        last[c->id] = rig.overlay->spriteLayer(c->id)->position();
    int walkerTicks = 0;  // ticks that moved a walker
    int bothWalkers = 0;  // ... both of them
    for (int i = 0; i < 60; ++i) {
        rig.now += 1.0 / 60;
        for (const auto& c : rig.world.creatures)
            c->pos.x += 2;
        rig.overlay->render();
        for (const auto& c : rig.world.creatures) {
            const stage::Point p = rig.overlay->spriteLayer(c->id)->position();
            if (last[c->id] != p)
                ++moves[c->id];
            last[c->id] = p;
        }
        const bool a = rig.overlay->spriteLayer(2)->position().x == walker->pos.x;
        const bool b = rig.overlay->spriteLayer(3)->position().x == other->pos.x;
        walkerTicks += a || b;
        bothWalkers += a && b;
        // The walker's bubble goes with its sprite, not more often.
        if (bubble->position() != bubbleAt) {
            ++bubbleMoves;
            EXPECT_TRUE(a);
        }
        bubbleAt = bubble->position();
    }
    EXPECT_NEAR(bubbleMoves, 24, 1);
    EXPECT_EQ(moves[1], 60);
    EXPECT_NEAR(moves[2], 24, 1);
    EXPECT_NEAR(moves[3], 24, 1);
    EXPECT_NEAR(moves[4], 12, 1);
    EXPECT_EQ(bothWalkers, walkerTicks);

    // The idler takes off: shown where it is at the very next tick.
    rig.now += 1.0 / 60;
    idler->activity = Activity::run;
    idler->pos.x += 2;
    rig.overlay->render();
    EXPECT_EQ(rig.overlay->spriteLayer(4)->position().x, idler->pos.x);
}
