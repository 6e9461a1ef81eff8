// What is drawn over creatures: the thought bubble and waiting lantern, held
// tools and crowns, carried items and mowing puffs, and the lift cloud.

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "BonsaiArt.h"
#include "Effects.h"
#include "MoodArt.h"
#include "PorchArt.h"
#include "PropArt.h"
#include "SkyArt.h"
#include "SproutArt.h"
#include "ToolPropArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

SpectacleFX& overlaysFX(OverlayRig& rig)
{
    auto* fx = dynamic_cast<SpectacleFX*>(&rig.overlay->fx());
    if (!fx)
        throw std::runtime_error("the stage made no spectacle renderer");
    return *fx;
}

// A creature working for the coding agent on the floor at x 300.
std::shared_ptr<Creature> overlaysWorker(OverlayRig& rig, std::int64_t id)
{
    auto c = rig.standing(id, {300, 100});
    c->job = Job{};
    c->job->kind = Job::Kind::claude;
    c->job->phase = Job::Phase::working;
    return c;
}

}  // namespace

TEST(SpectacleOverlays, TheWaitingLanternGlowsAndTurnsIntoTheThoughtBubbleInPlace)
{
    OverlayRig rig;
    auto c = overlaysWorker(rig, 1);
    c->job->needsYou = true;
    rig.overlay->render();
    auto& moods = overlaysFX(rig).tables().moodLayers;
    ASSERT_EQ(moods.count(1), 1u);
    const auto layer = moods[1].layer;
    EXPECT_TRUE(moods[1].picture.matches(&PropArt::lantern));
    EXPECT_EQ(layer->contents(), PropArt::lantern());
    EXPECT_EQ(layer->bounds(), (stage::Rect{0, 0, 15, 24}));
    EXPECT_EQ(layer->anchorPoint(), (stage::Point{0.5, 0}));
    EXPECT_EQ(layer->zPosition(), 2.7);
    EXPECT_EQ(layer->model().shadowOpacity, 0.95);
    EXPECT_EQ(layer->model().shadowColor, (stage::Color{1.0, 0.8, 0.35, 1}));
    const stage::Animation* pulse = layer->animation("pulse");
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->keyPath, "shadowRadius");
    EXPECT_TRUE(pulse->autoreverses);
    EXPECT_TRUE(std::isinf(pulse->repeatCount));
    EXPECT_TRUE(layer->animation("pop"));
    const double bob = std::abs(std::sin(2.4 * rig.now)) * 3;
    EXPECT_EQ(layer->position(), (stage::Point{300, std::round(100 + c->species.headTop + 4 - 2 + bob)}));

    // The agent thinks again: the same layer becomes the bubble, without its glow.
    c->job->needsYou = false;
    c->job->lastToolTime = rig.world.clock - 10;
    rig.overlay->render();
    EXPECT_EQ(moods[1].layer, layer);
    EXPECT_FALSE(moods[1].picture.matches(&PropArt::lantern));
    EXPECT_FALSE(layer->animation("pulse"));
    EXPECT_EQ(layer->model().shadowOpacity, 0);
    EXPECT_EQ(layer->bounds(), (stage::Rect{0, 0, 34, 24}));
    EXPECT_EQ(layer->anchorPoint(), (stage::Point{0.15, 0}));
    EXPECT_EQ(layer->contents(), MoodArt::thought(static_cast<int>(std::trunc(2.2 * rig.now)) % 4));
    rig.now += 1 / 2.2;
    rig.overlay->render();
    EXPECT_EQ(layer->contents(), MoodArt::thought(static_cast<int>(std::trunc(2.2 * rig.now)) % 4))
        << "the dots move on";

    // No mood: the layer fades out.
    c->job->lastToolTime = rig.world.clock - 200;
    rig.overlay->render();
    EXPECT_TRUE(moods.empty());
    EXPECT_EQ(layer->opacity(), 0);
}

TEST(SpectacleOverlays, AToolWinsOverTheCrownAndTheCrownReturnsWithABoing)
{
    OverlayRig rig;
    auto c = overlaysWorker(rig, 1);
    rig.world.crowned.insert(1);
    c->job->lastToolName = "Edit";
    c->job->lastToolTime = rig.world.clock;
    rig.overlay->render();
    auto& props = overlaysFX(rig).tables().propLayers;
    ASSERT_EQ(props.count(1), 1u);
    const auto layer = props[1].layer;
    EXPECT_EQ(layer->contents(), ToolPropArt::image("trowel"));
    EXPECT_EQ(layer->bounds().width, ToolPropArt::image("trowel")->width() * 2);
    EXPECT_FALSE(layer->animation("boing")) << "the first picture pops in without a boing";
    const auto& sp = c->species;
    EXPECT_EQ(layer->position(),
              (stage::Point{std::round(300 + sp.frameWidth * sp.scale * 0.32), std::round(100 + sp.headTop * 0.62)}));

    c->job->lastToolTime = rig.world.clock - 10;
    c->facing = -1;
    rig.overlay->render();
    EXPECT_EQ(layer->contents(), ToolPropArt::crown());
    EXPECT_TRUE(layer->animation("boing"));
    EXPECT_EQ(layer->position(), (stage::Point{300, std::round(100 + sp.headTop - 3)}));
    EXPECT_EQ(layer->transform(), stage::Transform::scale(-1, 1));
}

TEST(SpectacleOverlays, CarriedItemsShowTheirSpriteAtTwoOrThreePointsAPixelMirroredWhenFacingLeft)
{
    struct Case {
        std::string what;
        std::shared_ptr<const Image> image;
        double s;
    };
    const Case cases[] = {
        {"can", PropArt::wateringCan(), 3},
        {"lantern", PropArt::lantern(), 3},
        {"blanket", SproutArt::foldedBlanket(), 3},
        {"carrot", PorchArt::crop("carrot"), 2},
        {"broom", PorchArt::crop("broom"), 2},
        {"berries", SproutArt::image(SproutArt::Kind::berries, 2, false, std::nullopt), 2},
        {"friendBloom", SproutArt::image(SproutArt::Kind::friendBloom, 2, false, std::nullopt), 2},
    };
    for (const Case& c : cases) {
        OverlayRig rig;
        auto creature = rig.standing(1, {300, 100});
        creature->carrying = c.what;
        creature->facing = -1;
        rig.overlay->render();
        auto& carried = overlaysFX(rig).tables().carryLayers;
        ASSERT_EQ(carried.count(1), 1u) << c.what;
        const auto& layer = carried[1].layer;
        EXPECT_EQ(layer->contents(), c.image) << c.what;
        EXPECT_EQ(layer->bounds(), (stage::Rect{0, 0, c.image->width() * c.s, c.image->height() * c.s})) << c.what;
        EXPECT_EQ(layer->transform(), stage::Transform::scale(-1, 1)) << c.what;
        EXPECT_EQ(layer->position(), (stage::Point{298, std::round(100 + creature->species.headTop - 2)})) << c.what;
        EXPECT_EQ(layer->zPosition(), 1.1);
    }
    // Anything else is the bonsai pot, at 3 points a pixel.
    OverlayRig rig;
    rig.standing(1, {300, 100})->carrying = "sprout";
    rig.overlay->render();
    EXPECT_EQ(overlaysFX(rig).tables().carryLayers[1].layer->contents(), BonsaiArt::carriedPot());
}

TEST(SpectacleOverlays, AMowerPuffsLeavesBehindItAtMostEveryQuarterSecond)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    auto c = rig.standing(1, {300, 100});
    c->mowing = true;
    c->activity = Activity::walk;
    const auto puffs = [&] { return rootLayersNamed(rig, "fx").size(); };
    rig.overlay->render();
    ASSERT_EQ(puffs(), 1u);
    const auto& leaf = *rootLayersNamed(rig, "fx")[0];
    const auto from = std::get<stage::Point>(*groupMember(*leaf.animation("fx"), "position").from);
    EXPECT_EQ(from.x, 300 - c->species.frameWidth * c->species.scale * 0.3);
    const auto to = std::get<stage::Point>(*groupMember(*leaf.animation("fx"), "position").to);
    EXPECT_EQ(to.x - from.x, -40) << "behind a creature facing right";
    rig.now += 0.2;
    rig.overlay->render();
    EXPECT_EQ(puffs(), 1u);
    rig.now += 0.03;
    rig.overlay->render();
    EXPECT_EQ(puffs(), 2u);
    // Standing still it mows no more: the puffs it left fly off and none follow.
    c->activity = Activity::idle;
    rig.now += 1;
    rig.overlay->render();
    EXPECT_EQ(puffs(), 0u);
}

TEST(SpectacleOverlays, TheLiftCloudFadesWhenReleasedAndANewOnePopsInOnTheNextLift)
{
    OverlayRig rig;
    CursorLift lift;
    lift.at = {400, 300};
    rig.world.lift = lift;
    rig.overlay->render();
    auto& t = overlaysFX(rig).tables();
    const auto cloud = t.liftLayer;
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->contents(), SkyArt::liftCloud());
    EXPECT_EQ(cloud->bounds(), (stage::Rect{0, 0, 44, 15}));
    EXPECT_EQ(cloud->anchorPoint(), (stage::Point{0, 1}));
    EXPECT_EQ(cloud->position(), (stage::Point{386, 273}));
    EXPECT_TRUE(cloud->animation("pop"));

    rig.world.lift.reset();
    rig.overlay->render();
    EXPECT_FALSE(t.liftLayer);
    EXPECT_EQ(cloud->opacity(), 0);
    rig.world.lift = lift;
    rig.overlay->render();
    ASSERT_TRUE(t.liftLayer);
    EXPECT_NE(t.liftLayer, cloud);
    EXPECT_TRUE(t.liftLayer->animation("pop"));
}

TEST(SpectacleOverlays, ACreatureThatGoesHomeLosesItsMoodPropAndCarriedItem)
{
    OverlayRig rig;
    auto c = overlaysWorker(rig, 1);
    c->job->needsYou = true;
    c->carrying = "can";
    rig.world.crowned.insert(1);
    rig.overlay->render();
    auto& t = overlaysFX(rig).tables();
    ASSERT_EQ(t.moodLayers.size(), 1u);
    ASSERT_EQ(t.propLayers.size(), 1u);
    ASSERT_EQ(t.carryLayers.size(), 1u);
    const auto layers = {t.moodLayers[1].layer, t.propLayers[1].layer, t.carryLayers[1].layer};

    c->homeUntil = rig.world.clock + 60;
    rig.overlay->render();
    EXPECT_TRUE(t.moodLayers.empty());
    EXPECT_TRUE(t.propLayers.empty());
    EXPECT_TRUE(t.carryLayers.empty());
    for (const auto& l : layers)
        EXPECT_EQ(l->opacity(), 0) << l->name();
}
