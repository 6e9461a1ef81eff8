// What a window box shows of its garden's last act, and the rain shower, on
// the headless panels with a hand-moved media clock.

#include "Overlay/OverlayRig.h"
#include "Renderers/Eco/EcoFX.h"

#include "Effects.h"
#include "PropArt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A hobby gardener at a spot on the floor by window 5: its site is the box alone.
struct BoxEffectRig : OverlayRig {
    std::shared_ptr<Creature> gardener;

    BoxEffectRig() : OverlayRig({screen0}, [] { return 0.5; })
    {
        world.setEnvironment({screen0}, {WindowInfo{5, Rect{200, 100, 400, 500}, {}, {}, false}}, {});
        gardener = standing(1, {700, 0});
        gardener->job = Job(Craft::garden, Job::Kind::hobby, 5, 11, 0);
        gardener->job->phase = Job::Phase::working;
        gardener->job->spot = Vec2{150, 0};
        overlay->render();
        for (const auto& l : particles())
            l->removeFromSuperlayer();
    }
    EcoFX& eco()
    {
        auto* fx = dynamic_cast<EcoFX*>(&overlay->ecoFX());
        if (!fx)
            throw std::runtime_error("the stage made no eco renderer");
        return *fx;
    }
    EcoFX::PropState& site() { return eco().props().at(1); }
    EcoFX::SlotPoint slot(int i) { return eco().slotPoint(site(), i, &*gardener->job); }
    void play(const GardenAction& action) { eco().gardenEffect(action, site(), *gardener->job); }
    std::vector<std::shared_ptr<stage::Layer>> particles() { return rootLayersNamed(*this, "fx"); }
};

stage::Point boxFrom(const stage::Layer& particle)
{
    return std::get<stage::Point>(*groupMember(*particle.animation("fx"), "position").from);
}

stage::Point boxTo(const stage::Layer& particle)
{
    return std::get<stage::Point>(*groupMember(*particle.animation("fx"), "position").to);
}

}  // namespace

TEST(EcoGardenEffects, EachActionPlaysItsBurstsAtItsSlot)
{
    struct Case {
        GardenAction action;
        std::size_t particles;
        std::shared_ptr<const Image> first;
        int slot;
        double dx, dy;  // from the slot's x and soil line (top when `fromTop`)
        bool fromTop;
    };
    const Case cases[] = {
        {GardenAction::Plant{0}, 4, Effects::dust(), 0, 0, 0, false},
        {GardenAction::Shoo{2}, 3, PropArt::aphid(), 2, 6, -10, true},
        {GardenAction::Weed{0}, 2, Effects::leaf(), 0, -10, 4, false},
        {GardenAction::Bloom{1}, 7, Effects::sparkle(), 1, 0, -6, true},
        {GardenAction::Mystery{2}, 10, Effects::sparkle(), 2, 0, 10, false},
    };
    for (const Case& c : cases) {
        BoxEffectRig rig;
        rig.play(c.action);
        const auto parts = rig.particles();
        ASSERT_EQ(parts.size(), c.particles) << c.action.value.index();
        EXPECT_EQ(parts[0]->contents(), c.first) << c.action.value.index();
        const auto p = rig.slot(c.slot);
        EXPECT_EQ(boxFrom(*parts[0]), (stage::Point{p.x + c.dx, (c.fromTop ? p.top : p.soil) + c.dy}))
            << c.action.value.index();
    }
    // The planted seed falls in from 26 points above the soil.
    BoxEffectRig rig;
    rig.play(GardenAction::Plant{1});
    const auto p = rig.slot(1);
    EXPECT_EQ(rig.particles()[3]->contents(), Effects::seed());
    EXPECT_EQ(boxFrom(*rig.particles()[3]), (stage::Point{p.x, p.soil + 26}));
}

TEST(EcoGardenEffects, WateringAnEmptySlotTipsTheCanThreePointsAboveTheSoil)
{
    BoxEffectRig rig;
    rig.play(GardenAction::Water{1});
    const auto p = rig.slot(1);
    ASSERT_EQ(p.top, p.soil + 3);
    const auto parts = rig.particles();
    ASSERT_EQ(parts.size(), 8u);
    const auto& can = parts[0];
    EXPECT_EQ(can->contents(), PropArt::wateringCan());
    EXPECT_EQ(can->position(), (stage::Point{p.x - 20, p.top + 26}));
    const stage::Animation* group = can->animation("fx");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->duration, 1.3);
    EXPECT_EQ(groupMember(*group, "transform.rotation").to, stage::Value{-0.5});
    EXPECT_EQ(groupMember(*group, "opacity").keyTimes, (std::vector<double>{0, 0.15, 0.8, 1}));
    // Seven drops from beside the can's spout, a quarter second on, 0.07 s apart.
    EXPECT_EQ(parts[1]->contents(), Effects::rain());
    EXPECT_EQ(boxFrom(*parts[1]), (stage::Point{p.x + 4, p.top + 18}));
    EXPECT_NEAR(parts[1]->animation("fx")->beginTime - rig.now, 0.25, 1e-9);
    EXPECT_NEAR(parts[7]->animation("fx")->beginTime - rig.now, 0.25 + 6 * 0.07, 1e-9);
}

TEST(EcoGardenEffects, ASnapOnItsOwnSlotMovesTheAphidSixPointsThenBangs)
{
    BoxEffectRig rig;
    rig.gardener->job->garden.plants[0] = Plant{PlantKind::flytrap, 0.6, 0.6, false, false, 0};
    rig.play(GardenAction::Snap{0, 0});
    const auto p = rig.slot(0);
    const auto parts = rig.particles();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->contents(), PropArt::aphid());
    EXPECT_EQ(boxFrom(*parts[0]), (stage::Point{p.x + 6, p.top - 10}));
    EXPECT_EQ(boxTo(*parts[0]), (stage::Point{p.x, p.top - 10}));
    EXPECT_EQ(parts[1]->contents(), Effects::smallBang());
    EXPECT_NEAR(parts[1]->animation("fx")->beginTime - rig.now, 0.35, 1e-9);

    // From another slot the aphid lands in the flytrap's top.
    BoxEffectRig across;
    across.play(GardenAction::Snap{0, 2});
    const auto a = across.slot(0);
    const auto b = across.slot(2);
    EXPECT_EQ(boxFrom(*across.particles()[0]), (stage::Point{b.x + 6, b.top - 10}));
    EXPECT_EQ(boxTo(*across.particles()[0]), (stage::Point{a.x, a.top - 10}));
}

TEST(EcoGardenEffects, ALadybugFliesInAlongItsPathAndLeavesAHeart)
{
    BoxEffectRig rig;
    rig.play(GardenAction::Ladybug{1});
    const auto p = rig.slot(1);
    const auto parts = rig.particles();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->contents(), PropArt::ladybug());
    const stage::Animation* group = parts[0]->animation("fx");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->duration, 2.6);
    const auto& flight = groupMember(*group, "position");
    EXPECT_EQ(flight.calculationMode, stage::CalculationMode::paced);
    ASSERT_TRUE(flight.path);
    const auto& steps = flight.path->elements();
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].p[0], (stage::Point{p.x - 90, p.top + 70}));
    EXPECT_EQ(steps[1].p[1], (stage::Point{p.x + 4, p.top - 8}));
    EXPECT_EQ(steps[2].p[0], (stage::Point{p.x + 6, p.top - 6}));
    EXPECT_EQ(steps[3].p[1], (stage::Point{p.x + 100, p.top + 90}));
    EXPECT_EQ(parts[1]->contents(), Effects::smallHeart());
    EXPECT_NEAR(parts[1]->animation("fx")->beginTime - rig.now, 1.2, 1e-9);
}

TEST(EcoGardenEffects, AShowerCrossesTheBoxAndItsRainbowComesAsTheCloudLeaves)
{
    BoxEffectRig rig;
    rig.play(GardenAction::Rain{});
    const stage::Rect B = rig.site().item->frame();
    const double C = B.y + 18 + 70;
    const auto parts = rig.particles();
    ASSERT_EQ(parts.size(), 1u + 8 * 4 + 1);
    const auto& cloud = parts[0];
    EXPECT_EQ(cloud->contents(), Effects::cloud());
    EXPECT_EQ(cloud->bounds().width, Effects::cloud()->width() * 5.0);
    EXPECT_EQ(cloud->animation("fx")->duration, 4.5);
    EXPECT_EQ(boxFrom(*cloud), (stage::Point{B.x - 60, C + 20}));
    EXPECT_EQ(boxTo(*cloud), (stage::Point{B.maxX() + 40, C + 20}));
    // The drops follow the cloud, one column every 0.4 s from 0.5 s on.
    for (int i = 0; i < 8; ++i) {
        const auto& drop = parts[1 + 4 * static_cast<std::size_t>(i)];
        EXPECT_EQ(drop->contents(), Effects::rain());
        EXPECT_EQ(boxFrom(*drop), (stage::Point{B.x - 20 + (B.width + 40) * i / 7, C + 8})) << i;
        EXPECT_NEAR(drop->animation("fx")->beginTime - rig.now, 0.5 + 0.4 * i, 1e-9) << i;
    }
    const auto& rainbow = parts.back();
    EXPECT_EQ(rainbow->contents(), PropArt::rainbow());
    EXPECT_EQ(rainbow->opacity(), 0);
    const stage::Animation* show = rainbow->animation("fx");
    ASSERT_TRUE(show);
    EXPECT_NEAR(show->beginTime - rig.now, 3.8, 1e-9);
    EXPECT_EQ(show->duration, 4);  // the shower is over 7.8 s after it began
    EXPECT_EQ(show->keyTimes, (std::vector<double>{0, 0.2, 0.75, 1}));
}

TEST(EcoGardenEffects, AHarvestShowersTheWholeBoxAndNoScreenShowsNothing)
{
    BoxEffectRig rig;
    rig.play(GardenAction::Harvest{});
    const stage::Rect B = rig.site().item->frame();
    const auto parts = rig.particles();
    ASSERT_EQ(parts.size(), 12u);
    EXPECT_EQ(boxFrom(*parts[0]), (stage::Point{B.midX(), B.maxY()}));
    EXPECT_EQ(parts[3]->contents(), Effects::petal());

    BoxEffectRig gone;
    gone.site().screen = 3;
    gone.play(GardenAction::Rain{});
    EXPECT_TRUE(gone.particles().empty());
}
