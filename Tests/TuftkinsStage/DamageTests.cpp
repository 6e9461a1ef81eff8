#include "Damage.h"
#include "Image.h"
#include "Stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace stage;

namespace {

std::shared_ptr<const Image> sprite(int w, int h)
{
    return Image::make(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), 0xFF204060u));
}

// A 400 × 300 root (y up) with one 20 × 10 sprite whose feet stand at (100, 50).
struct DamageScene {
    Stage stage{0};
    Layer::Ref root = Layer::make();
    Layer::Ref sprite = Layer::make();
    DamageTracker tracker;
    DamageScene()
    {
        root->setBounds({0, 0, 400, 300});
        root->setAnchorPoint({0, 0});
        sprite->setBounds({0, 0, 20, 10});
        sprite->setAnchorPoint({0.5, 0});
        sprite->setPosition({100, 50});
        sprite->setContents(::sprite(4, 2));
        root->addSublayer(sprite);
        paint();  // the first paint damages everything
    }
    Region paint() { return tracker.update(buildDisplayList(stage, root)); }
};

// The sprite's device rectangle at feet (x, y): flipped, grown by the one
// pixel kept for smoothing.
IRect spriteAt(int x, int y) { return {x - 10 - 1, 300 - y - 10 - 1, 22, 12}; }

}  // namespace

TEST(Damage, FirstPaintCoversTheCanvasAndAnUnchangedRootNothing)
{
    Stage stage;
    Layer::Ref root = Layer::make();
    root->setBounds({0, 0, 400, 300});
    DamageTracker tracker;
    const DisplayList list = buildDisplayList(stage, root);
    EXPECT_EQ(tracker.update(list).rects(), (std::vector<IRect>{{0, 0, 400, 300}}));

    DamageScene s;
    const DisplayList again = buildDisplayList(s.stage, s.root);
    EXPECT_TRUE(s.tracker.update(again).isEmpty());
    EXPECT_FALSE(again.animating);
    s.stage.advance(5);
    EXPECT_TRUE(s.paint().isEmpty());
}

TEST(Damage, AMoveDamagesTheOldAndNewPlace)
{
    DamageScene s;
    s.sprite->setPosition({160, 50});
    const Region d = s.paint();
    Region expected;
    expected.add(spriteAt(100, 50));
    expected.add(spriteAt(160, 50));
    EXPECT_EQ(d.area(), expected.area());
    EXPECT_TRUE(d.intersects(spriteAt(100, 50)));
    EXPECT_TRUE(d.intersects(spriteAt(160, 50)));
    EXPECT_EQ(d.bounds(), (IRect{89, 239, 82, 12}));
    EXPECT_TRUE(s.paint().isEmpty());
}

TEST(Damage, HidingAndRemovingDamageWhereTheLayerWas)
{
    DamageScene s;
    s.sprite->setHidden(true);
    EXPECT_EQ(s.paint().rects(), (std::vector<IRect>{spriteAt(100, 50)}));
    EXPECT_TRUE(s.paint().isEmpty());
    s.sprite->setHidden(false);
    EXPECT_EQ(s.paint().rects(), (std::vector<IRect>{spriteAt(100, 50)}));
    s.sprite->removeFromSuperlayer();
    EXPECT_EQ(s.paint().rects(), (std::vector<IRect>{spriteAt(100, 50)}));
}

TEST(Damage, TheListAsksForTheHighestFrameRateOfWhatRuns)
{
    DamageScene s;
    EXPECT_EQ(buildDisplayList(s.stage, s.root).frameRate, 0);
    Animation glow = Animation::basic("opacity", 0.5, 1.0, 2);
    glow.repeatCount = std::numeric_limits<double>::infinity();
    glow.frameRate = slowFrameRate;
    s.stage.add(s.sprite, "glow", glow);
    EXPECT_EQ(buildDisplayList(s.stage, s.root).frameRate, slowFrameRate);
    s.stage.add(s.root, "hop", Animation::basic("position.y", 0.0, 5.0, 1));
    EXPECT_TRUE(std::isinf(buildDisplayList(s.stage, s.root).frameRate));
    s.stage.advance(1.5);  // the hop is over; the glow goes on
    EXPECT_EQ(buildDisplayList(s.stage, s.root).frameRate, slowFrameRate);
}

TEST(Damage, AnAnimationDamagesEachFrameUntilItEnds)
{
    DamageScene s;
    s.stage.add(s.sprite, "hop", Animation::basic("position.y", 50.0, 80.0, 1));
    s.stage.advance(0.5);
    DisplayList list = buildDisplayList(s.stage, s.root);
    EXPECT_TRUE(list.animating);
    Region d = s.tracker.update(list);
    Region expected;
    expected.add(spriteAt(100, 50));
    expected.add(spriteAt(100, 65));
    EXPECT_EQ(d.area(), expected.area());

    s.stage.advance(1.0);  // ended and removed: back at the model position
    list = buildDisplayList(s.stage, s.root);
    EXPECT_FALSE(list.animating);
    d = s.tracker.update(list);
    EXPECT_TRUE(d.intersects(spriteAt(100, 65)));
    EXPECT_TRUE(d.intersects(spriteAt(100, 50)));
    EXPECT_TRUE(s.paint().isEmpty());
}

TEST(Damage, AnAnimationWithAPaceOfItsOwnChangesOnlyAtItsStepsHoweverOftenItIsDrawn)
{
    // A 12-a-second rise drawn by 48 frames a second: a new picture every
    // fourth frame, nothing to repaint between, and its end at its time. Its
    // first frame starts drawing the layer at whole pixels, so that repaints.
    DamageScene s;
    Animation rise = Animation::basic("position.y", 50.0, 98.0, 1);
    rise.frameRate = 12;
    s.stage.add(s.sprite, "rise", std::move(rise));
    int changed = 0;
    for (int frame = 1; frame <= 47; ++frame) {
        s.stage.advance(frame / 48.0);
        const DisplayList list = buildDisplayList(s.stage, s.root);
        EXPECT_EQ(list.frameRate, 12);
        const Region d = s.tracker.update(list);
        if (frame == 1) {
            EXPECT_EQ(d.rects(), (std::vector<IRect>{spriteAt(100, 50)}));
        } else if (frame % 4 == 0) {
            SCOPED_TRACE(frame);
            ASSERT_FALSE(d.isEmpty());
            EXPECT_TRUE(d.intersects(spriteAt(100, 50 + 4 * frame / 4)));  // 4 points a step
            ++changed;
        } else {
            EXPECT_TRUE(d.isEmpty()) << frame;
        }
    }
    EXPECT_EQ(changed, 11);
    // Exact times are not paced: the end, and the layer's own presentation.
    EXPECT_DOUBLE_EQ(s.sprite->presentation(47 / 48.0).position.y, 50 + 48 * 47 / 48.0);
    s.stage.advance(1);
    EXPECT_FALSE(s.paint().isEmpty());
    EXPECT_DOUBLE_EQ(buildDisplayList(s.stage, s.root).items.back().state.position.y, 50);
}

// Two puffs of one pace that began at different times step in the same
// frames: drawn by 48 frames a second, the frames between their steps
// repaint nothing, so together they cost no more paints than one.
TEST(Damage, AnimationsOfOnePaceStepInTheSameFramesWhenEverTheyBegan)
{
    DamageScene s;
    Layer::Ref other = Layer::make();
    other->setBounds({0, 0, 20, 10});
    other->setPosition({300, 50});
    other->setContents(sprite(4, 2));
    s.root->addSublayer(other);
    s.paint();
    auto rise = [](double begin) {
        Animation a = Animation::basic("position.y", 50.0, 98.0, 2);
        a.frameRate = 12;
        a.beginTime = begin;
        return a;
    };
    s.stage.add(s.sprite, "rise", rise(0.01));
    s.stage.add(other, "rise", rise(1.0 / 48 * 2.5));
    int painted = 0;
    for (int frame = 4; frame < 96; ++frame) {
        s.stage.advance(frame / 48.0);
        if (!s.paint().isEmpty())
            ++painted;
    }
    // A step every fourth frame, and no frame between.
    EXPECT_EQ(painted, 23);
}

TEST(Damage, ChangingTheDrawingOrderDamagesBothLayers)
{
    DamageScene s;
    Layer::Ref other = Layer::make();
    other->setFrame({95, 45, 20, 20});
    other->setBackgroundColor({1, 0, 0, 1});
    s.root->addSublayer(other);
    s.paint();
    s.sprite->setZPosition(1);  // now above the square
    const Region d = s.paint();
    EXPECT_TRUE(d.intersects(spriteAt(100, 50)));
    EXPECT_TRUE(d.intersects({95, 235, 20, 20}));
}

// Groups of several items that swap places in the drawing order: wherever
// the stack of items over a pixel changed, the pixel is repainted, also where
// neither group's first item reaches, and by a tracker fed by one builder
// (which takes unchanged subtrees over) as by one fed fresh lists.
TEST(Damage, ItemsThatSwapPlacesInTheDrawingOrderRepaintEveryPixelWhoseStackChanged)
{
    constexpr int width = 96, height = 64;
    // What covers a pixel, bottom to top.
    auto stackAt = [](const DisplayList& list, int x, int y) {
        std::vector<const Layer*> stack;
        for (const DisplayItem& item : list.items)
            if (item.deviceRect.intersects({x, y, 1, 1}))
                stack.push_back(item.layer.get());
        return stack;
    };
    std::uint64_t state = 12345;
    auto next = [&](int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    };
    auto square = [](double x, double y, double w, double h) {
        auto layer = Layer::make();
        layer->setFrame({x, y, w, h});
        layer->setBackgroundColor({1, 0, 0, 1});
        return layer;
    };
    int missed = 0;
    for (int scene = 0; scene < 60; ++scene) {
        SCOPED_TRACE(scene);
        Stage stage{0};
        Layer::Ref root = Layer::make();
        root->setBounds({0, 0, width, height});
        root->setAnchorPoint({0, 0});
        std::vector<Layer::Ref> groups;
        // The first scene is the plain case: two groups of three, where only
        // the last of each overlap.
        if (scene == 0) {
            for (int g = 0; g < 2; ++g) {
                auto group = Layer::make();
                group->setFrame({0, 0, width, height});
                group->addSublayer(square(g == 0 ? 2 : 80, 50, 8, 8));
                group->addSublayer(square(g == 0 ? 12 : 70, 50, 8, 8));
                group->addSublayer(square(40 + 6 * g, 20, 12, 12));
                root->addSublayer(group);
                groups.push_back(group);
            }
        } else {
            for (int g = 0; g < 3; ++g) {
                auto group = Layer::make();
                group->setFrame({0, 0, width, height});
                for (int k = 1 + next(3); k > 0; --k)
                    group->addSublayer(square(next(width - 8), next(height - 8), 4 + next(24), 4 + next(24)));
                root->addSublayer(group);
                groups.push_back(group);
            }
        }
        DisplayListBuilder builder;
        DamageTracker incremental, fresh;
        const DisplayList before = buildDisplayList(stage, root);
        fresh.update(before);
        incremental.update(builder.build(stage, root));
        // Reorder: the groups, and sometimes the items within one.
        for (std::size_t g = 0; g < groups.size(); ++g)
            groups[g]->setZPosition(scene == 0 ? -static_cast<double>(g) : next(4));
        if (scene > 0 && next(2) == 0) {
            const auto& items = groups[0]->sublayers();
            items.front()->setZPosition(1);
        }
        const DisplayList after = buildDisplayList(stage, root);
        const Region fromFresh = fresh.update(after);
        const Region fromBuilder = incremental.update(builder.build(stage, root));
        EXPECT_EQ(fromBuilder.rects(), fromFresh.rects());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (stackAt(before, x, y) != stackAt(after, x, y) && !fromFresh.intersects({x, y, 1, 1}))
                    ++missed;
    }
    EXPECT_EQ(missed, 0);
}

// How a layer on the move lands on pixels differs from how a still one does:
// an animation that starts or ends without changing a value still repaints.
TEST(Damage, AnAnimationStartingOrEndingAloneRepaintsItsLayer)
{
    DamageScene s;
    s.stage.add(s.sprite, "hold", Animation::basic("position.y", 50.0, 50.0, 1));
    EXPECT_EQ(s.paint().rects(), (std::vector<IRect>{spriteAt(100, 50)}));
    s.stage.advance(0.5);
    EXPECT_TRUE(s.paint().isEmpty());
    s.stage.advance(1);
    EXPECT_EQ(s.paint().rects(), (std::vector<IRect>{spriteAt(100, 50)}));
    EXPECT_TRUE(s.paint().isEmpty());
}

TEST(Damage, ShadowsWidenTheDamage)
{
    DamageScene s;
    s.sprite->setShadow({0, 0, 0, 1}, 0.5, 4, {0, -3});
    const Region d = s.paint();
    // Blur spreads 1.5 × radius + 1 pixels around the content moved 3 pixels down.
    EXPECT_EQ(d.bounds(), (IRect{89 - 7, 239 + 3 - 7, 22 + 14, 12 + 14}));
}

// A shadow's blur comes in whole pixels: a radius within the step it shows
// already, or any change to a shadow that does not show, looks the same and
// damages nothing; the next step of the blur, or a shadow moved by a
// pixel, damages.
TEST(Damage, AShadowThatLooksTheSameDamagesNothing)
{
    struct Case {
        const char* name;
        double opacity, radius;
        Point offset;
        bool damages;
    };
    const std::vector<Case> cases{
        {"radius within the blur's step", 0.5, 4.4, {0, -3}, false},
        {"the blur's next step", 0.5, 5, {0, -3}, true},
        {"offset by a pixel", 0.5, 4, {0, -4}, true},
        {"offset by less than half a pixel", 0.5, 4, {0, -3.2}, false},
        {"radius and offset of a clear shadow", 0, 9, {5, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageScene s;
        s.sprite->setShadow({0, 0, 0, 1}, c.opacity, 4, {0, -3});
        s.paint();
        s.sprite->setShadow({0, 0, 0, 1}, c.opacity, c.radius, c.offset);
        EXPECT_EQ(!s.paint().isEmpty(), c.damages);
    }
}

TEST(Region, StaysDisjointAndCountsEachPixelOnce)
{
    Region r;
    r.add({0, 0, 10, 10});
    r.add({5, 5, 10, 10});
    r.add({2, 2, 3, 3});  // inside the first
    r.add({20, 0, 0, 5}); // empty
    EXPECT_EQ(r.area(), 100 + 100 - 25);
    for (std::size_t i = 0; i < r.rects().size(); ++i)
        for (std::size_t j = i + 1; j < r.rects().size(); ++j)
            EXPECT_FALSE(r.rects()[i].intersects(r.rects()[j]));
    EXPECT_EQ(r.bounds(), (IRect{0, 0, 15, 15}));
    Region joined;
    joined.add({0, 0, 10, 10});
    joined.add({10, 0, 5, 10});
    EXPECT_EQ(joined.rects(), (std::vector<IRect>{{0, 0, 15, 10}}));
}

TEST(Damage, ParticlesDamageOnlyTheirOwnSmallRectangles)
{
    DamageScene s;
    Layer::Ref e = Layer::make(LayerKind::emitter);
    e->setFrame({0, 0, 400, 300});
    EmitterConfig config;
    config.position = {200, 250};
    config.size = {300, 1};
    config.shape = EmitterShape::line;
    EmitterCell cell;
    cell.contents = Image::make(3, 3, std::vector<std::uint32_t>(9, 0xFFFFFFFFu));
    cell.birthRate = 10;
    cell.lifetime = 2;
    cell.velocity = 30;
    cell.emissionLongitude = -1.5;
    cell.scale = 2;
    config.cells = {cell};
    e->setEmitter(config);
    s.root->addSublayer(e);
    s.paint();
    for (int frame = 1; frame <= 120; ++frame) {
        s.stage.advance(frame / 60.0);
        const DisplayList list = buildDisplayList(s.stage, s.root);
        const Region d = s.tracker.update(list);
        std::int64_t bound = 0;
        for (const DisplayItem& item : list.items)
            for (const ParticleDraw& p : item.particles)
                bound += 2 * p.rect.area();  // its old and new place
        EXPECT_LE(d.area(), bound + 2 * 8 * 8) << frame;  // plus one born or died
        EXPECT_FALSE(d.intersects(spriteAt(100, 50))) << frame;
    }
}

TEST(DisplayList, HiddenAndTransparentSubtreesDrawNothingButAnimationsStillAskForFrames)
{
    DamageScene s;
    Layer::Ref group = Layer::make();
    group->setFrame({0, 0, 400, 300});
    s.root->addSublayer(group);
    group->addSublayer(s.sprite);
    EXPECT_EQ(buildDisplayList(s.stage, s.root).items.size(), 1u);
    group->setHidden(true);
    EXPECT_TRUE(buildDisplayList(s.stage, s.root).items.empty());
    group->setHidden(false);
    group->setOpacity(0);
    EXPECT_TRUE(buildDisplayList(s.stage, s.root).items.empty());
    // Fading the group in: drawn at once, with the opacity passed down.
    s.stage.add(group, "in", Animation::basic("opacity", 0.0, 1.0, 1));
    s.stage.advance(0.25);
    const DisplayList list = buildDisplayList(s.stage, s.root);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_NEAR(list.items[0].opacity, 0.25, 1e-9);
    EXPECT_TRUE(list.animating);
}

TEST(DisplayList, DeviceScaleMultipliesThePixels)
{
    DamageScene s;
    const DisplayList list = buildDisplayList(s.stage, s.root, 2);
    EXPECT_EQ(list.width, 800);
    EXPECT_EQ(list.height, 600);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].deviceRect, (IRect{179, 479, 42, 22}));  // frame (90, 50, 20, 10), grown a pixel
}

// Renderers set their whole tables on every tick: a value a layer already
// has, a path rebuilt equal included, must neither count as a change nor
// damage a pixel; a different one must do both, up to the root.
TEST(Damage, SettingEqualValuesChangesNothingAndDifferentOnesReachTheRoot)
{
    struct Case {
        const char* name;
        std::function<void(Layer&)> same;
        std::function<void(Layer&)> different;
    };
    auto rope = [](double sag) {
        Path p;
        p.moveTo({10, 80}).quadTo({60, 80 - sag}, {110, 80});
        return p;
    };
    auto dashed = [](double gap) {
        ShapeStyle style;
        style.dashPattern = {7, gap};
        return style;
    };
    const auto picture = sprite(4, 4);
    const std::vector<Case> cases{
        {"path", [&](Layer& l) { l.setPath(rope(9)); }, [&](Layer& l) { l.setPath(rope(10)); }},
        {"position", [](Layer& l) { l.setPosition({40, 40}); }, [](Layer& l) { l.setPosition({41, 40}); }},
        {"bounds", [](Layer& l) { l.setBounds({0, 0, 150, 100}); }, [](Layer& l) { l.setBounds({0, 0, 150, 90}); }},
        {"opacity", [](Layer& l) { l.setOpacity(0.5); }, [](Layer& l) { l.setOpacity(0.6); }},
        {"contents", [&](Layer& l) { l.setContents(picture); }, [&](Layer& l) { l.setContents(sprite(4, 4)); }},
        {"shadow", [](Layer& l) { l.setShadow({0, 0, 0, 1}, 0.5, 2, {0, -1}); },
         [](Layer& l) { l.setShadow({0, 0, 0, 1}, 0.5, 2, {0, -2}); }},
        {"stroke", [](Layer& l) { l.setStrokeColor({1, 0, 0, 1}); }, [](Layer& l) { l.setStrokeColor({0, 1, 0, 1}); }},
        {"dash", [&](Layer& l) { l.setShapeStyle(dashed(1.5)); }, [&](Layer& l) { l.setShapeStyle(dashed(2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        Layer::Ref root = Layer::make();
        root->setBounds({0, 0, 400, 300});
        root->setAnchorPoint({0, 0});
        Layer::Ref group = Layer::make();
        group->setFrame({0, 0, 400, 300});
        root->addSublayer(group);
        Layer::Ref line = Layer::make(LayerKind::shape);
        line->setAnchorPoint({0, 0});
        line->setFrame({0, 0, 150, 100});
        line->setPosition({40, 40});
        line->setOpacity(0.5);
        line->setContents(picture);
        line->setShadow({0, 0, 0, 1}, 0.5, 2, {0, -1});
        line->setStrokeColor({1, 0, 0, 1});
        line->setLineWidth(2.5);
        line->setShapeStyle(dashed(1.5));
        line->setPath(rope(9));
        group->addSublayer(line);
        DamageTracker tracker;
        tracker.update(buildDisplayList(stage, root));

        const std::uint64_t before = root->treeRevision();
        c.same(*line);
        EXPECT_EQ(root->treeRevision(), before);
        EXPECT_TRUE(tracker.update(buildDisplayList(stage, root)).isEmpty());

        c.different(*line);
        EXPECT_GT(root->treeRevision(), before);
        EXPECT_FALSE(tracker.update(buildDisplayList(stage, root)).isEmpty());
    }
}

// A builder that takes unchanged subtrees over from its last list must draw
// and damage exactly what a list built afresh draws and damages, whatever
// changed: a deep layer, a group's place or opacity, the drawing order, a
// subtree hidden, removed or animated, another canvas.
TEST(DisplayListBuilder, TakesOverOnlyWhatDidNotChangeAndDrawsAndDamagesLikeAFreshList)
{
    Stage stage{0};
    Layer::Ref root = Layer::make();
    root->setBounds({0, 0, 400, 300});
    root->setAnchorPoint({0, 0});
    // Four groups of three sprites, a group of groups among them.
    std::vector<Layer::Ref> groups, sprites;
    for (int g = 0; g < 4; ++g) {
        auto group = Layer::make();
        group->setFrame({20.0 + 90 * g, 40, 80, 200});
        root->addSublayer(group);
        groups.push_back(group);
        for (int k = 0; k < 3; ++k) {
            auto layer = Layer::make();
            layer->setFrame({10, 10 + 60.0 * k, 20, 12});
            layer->setContents(sprite(4, 3));
            group->addSublayer(layer);
            sprites.push_back(layer);
        }
    }
    groups[3]->removeFromSuperlayer();
    groups[2]->addSublayer(groups[3]);
    groups[3]->setPosition({40, 120});

    struct Step {
        const char* name;
        std::function<void()> change;
        std::size_t kept;  // items taken over
    };
    const std::vector<Step> steps{
        {"nothing", [] {}, 12},
        {"one sprite moves", [&] { sprites[4]->setPosition({12, 20}); }, 11},
        {"a nested sprite's picture", [&] { sprites[10]->setContents(sprite(3, 3)); }, 11},
        {"a group moves", [&] { groups[0]->setPosition({70, 140}); }, 9},
        {"a group fades", [&] { groups[1]->setOpacity(0.5); }, 9},
        {"an outer group moves its inner one", [&] { groups[2]->setPosition({230, 150}); }, 6},
        // Only the layer whose place changed is walked: what now lands
        // after other items than before is taken over all the same.
        {"the drawing order", [&] { groups[0]->setZPosition(5); }, 12},
        {"back", [&] { groups[0]->setZPosition(0); }, 12},
        {"a sprite hidden", [&] { sprites[1]->setHidden(true); }, 11},
        {"a group removed", [&] { groups[1]->removeFromSuperlayer(); }, 8},
        {"nothing again", [] {}, 8},
        {"an animation", [&] { stage.add(sprites[0], "hop", Animation::basic("position.y", 16.0, 40.0, 1)); }, 7},
        {"halfway", [&] { stage.advance(0.5); }, 7},
        {"ended", [&] { stage.advance(1.5); }, 7},
        {"still again", [] {}, 8},
        {"a sprite added", [&] {
             auto layer = Layer::make();
             layer->setFrame({40, 5, 8, 8});
             layer->setBackgroundColor({1, 0, 0, 1});
             groups[3]->addSublayer(layer);
         }, 8},
        {"a sprite added under the others, over one of them", [&] {
             auto layer = Layer::make();
             layer->setFrame({12, 14, 16, 8});
             layer->setBackgroundColor({0, 0, 1, 1});
             groups[0]->insertSublayer(layer, 0);
         }, 9},
    };

    DisplayListBuilder builder;
    DamageTracker incremental, fresh;
    builder.build(stage, root);
    incremental.update(builder.list());
    fresh.update(buildDisplayList(stage, root));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const DisplayList& list = builder.build(stage, root);
        const DisplayList expected = buildDisplayList(stage, root);
        EXPECT_EQ(builder.keptItems(), step.kept);
        ASSERT_EQ(list.items.size(), expected.items.size());
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            EXPECT_EQ(list.items[i].layer, expected.items[i].layer) << i;
            EXPECT_TRUE(list.items[i].paintsLike(expected.items[i])) << i;
        }
        EXPECT_EQ(list.animating, expected.animating);
        EXPECT_EQ(list.frameRate, expected.frameRate);
        const Region d = incremental.update(list);
        const Region e = fresh.update(expected);
        EXPECT_EQ(d.rects(), e.rects());
    }

    // Another canvas takes nothing over.
    EXPECT_EQ(builder.build(stage, root, 2).items.size(), 10u);
    EXPECT_EQ(builder.keptItems(), 0u);
}
