#include "DisplayList.h"
#include "Image.h"
#include "Stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace stage;

namespace {

// The festival petals: three cells at 1.2 a second, 7 s lifetime, from a line.
EmitterConfig petals()
{
    EmitterConfig c;
    c.position = {960, 800};
    c.size = {1440, 1};
    c.shape = EmitterShape::line;
    for (int i = 0; i < 3; ++i) {
        EmitterCell cell;
        cell.contents = Image::make(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
        cell.birthRate = 1.2;
        cell.lifetime = 7;
        cell.velocity = 25;
        cell.velocityRange = 15;
        cell.emissionLongitude = -std::numbers::pi / 2;
        cell.emissionRange = 0.5;
        cell.yAcceleration = -30;
        cell.spin = 1.2;
        cell.spinRange = 2.5;
        cell.scale = 3;
        cell.scaleRange = 1;
        c.cells.push_back(cell);
    }
    return c;
}

Layer::Ref emitterLayer()
{
    Layer::Ref l = Layer::make(LayerKind::emitter);
    l->setBounds({0, 0, 1920, 1080});
    l->setAnchorPoint({0, 0});
    l->setEmitter(petals());
    return l;
}

}  // namespace

TEST(Emitter, ParticleCountsFollowRateAndLifetime)
{
    Stage stage(0, 7);
    Layer::Ref e = emitterLayer();
    struct Case {
        double t;
        std::size_t count;
    };
    // Each cell is born every 1/1.2 s from the start and lives 7 s: 8 or 9
    // of each alive once the first have died.
    const Case cases[] = {{0, 0}, {0.5, 0}, {1, 3}, {2, 6}, {5.1, 18}, {6.99, 24}, {10.1, 27}, {20.1, 27}};
    for (const Case& c : cases) {
        stage.advance(c.t);
        EXPECT_EQ(stage.particles(*e).size(), c.count) << c.t;
    }
    // Stopping births lets the living fly out within their lifetime.
    e->setEmitterBirthRate(0);
    stage.advance(23.1);
    EXPECT_GT(stage.particles(*e).size(), 0u);
    stage.advance(27.01);
    EXPECT_EQ(stage.particles(*e).size(), 0u);
}

TEST(Emitter, SameSeedSameParticlesHoweverTimeIsStepped)
{
    Stage coarse(0, 42), fine(0, 42), other(0, 43);
    Layer::Ref a = emitterLayer(), b = emitterLayer(), c = emitterLayer();
    coarse.particles(*a);
    fine.particles(*b);
    other.particles(*c);
    coarse.advance(4);
    for (int i = 1; i <= 240; ++i)
        fine.advance(i / 60.0);
    other.advance(4);
    const auto& pa = coarse.particles(*a);
    const auto& pb = fine.particles(*b);
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        EXPECT_NEAR(pa[i].born, pb[i].born, 1e-9);
        EXPECT_EQ(pa[i].velocity, pb[i].velocity);
        EXPECT_EQ(pa[i].origin, pb[i].origin);
    }
    EXPECT_NE(other.particles(*c)[0].origin, pa[0].origin);
}

TEST(Emitter, ParticlesFlyDownTheConeAndStayOnTheLine)
{
    Stage stage(0, 3);
    Layer::Ref e = emitterLayer();
    stage.particles(*e);
    stage.advance(6);
    for (const Particle& p : stage.particles(*e)) {
        EXPECT_GE(p.origin.x, 960 - 720);
        EXPECT_LE(p.origin.x, 960 + 720);
        EXPECT_EQ(p.origin.y, 800);
        const double angle = std::atan2(p.velocity.y, p.velocity.x);
        EXPECT_NEAR(angle, -std::numbers::pi / 2, 0.25 + 1e-9);
        const double speed = std::hypot(p.velocity.x, p.velocity.y);
        EXPECT_GE(speed, 10 - 1e-9);
        EXPECT_LE(speed, 40 + 1e-9);
        EXPECT_GE(p.scale, 2);
        EXPECT_LE(p.scale, 4);
    }
}

TEST(Emitter, AnEmitterAsksForFramesWhileItLives)
{
    Stage stage(0, 1);
    Layer::Ref root = Layer::make();
    root->setBounds({0, 0, 1920, 1080});
    root->setAnchorPoint({0, 0});
    Layer::Ref e = emitterLayer();
    root->addSublayer(e);
    EXPECT_TRUE(buildDisplayList(stage, root).animating);
    stage.advance(3);
    const DisplayList list = buildDisplayList(stage, root);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].particles.size(), 9u);
    e->setEmitterBirthRate(0);
    stage.advance(11);
    EXPECT_FALSE(buildDisplayList(stage, root).animating);
}

TEST(Emitter, RemovingCellsDropsTheirParticlesAtOnce)
{
    Stage stage(0, 5);
    Layer::Ref e = emitterLayer();
    stage.particles(*e);
    stage.advance(3);
    ASSERT_EQ(stage.particles(*e).size(), 9u);
    EmitterConfig fewer = e->emitter();
    fewer.cells.resize(1);
    e->setEmitter(fewer);
    const std::vector<Particle>& left = stage.particles(*e);
    EXPECT_EQ(left.size(), 3u);
    for (const Particle& p : left)
        EXPECT_EQ(p.cell, 0);
}
