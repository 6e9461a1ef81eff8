#include "Image.h"
#include "Layer.h"
#include "Stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace stage;

namespace {

// A stage at media time 100 with one layer on it.
struct AnimationScene {
    Stage stage{100};
    Layer::Ref layer = Layer::make();
    AnimationScene() { layer->setBounds({0, 0, 10, 10}); }
    LayerState at(double t) const { return layer->presentation(t); }
};

double scaleOf(const LayerState& s) { return TransformParts::of(s.transform).scaleY; }

}  // namespace

TEST(KeyframeAnimation, HitsEachValueAtItsKeyTime)
{
    // The speech bubble's pop-in.
    AnimationScene s;
    s.stage.add(s.layer, "pop",
                Animation::keyframe("transform.scale", {0.3, 1.08, 1.0}, {0, 0.6, 1}, 0.25));
    EXPECT_NEAR(scaleOf(s.at(100)), 0.3, 1e-9);
    EXPECT_NEAR(scaleOf(s.at(100 + 0.6 * 0.25)), 1.08, 1e-9);
    EXPECT_NEAR(scaleOf(s.at(100 + 0.3 * 0.25)), 0.3 + 0.5 * (1.08 - 0.3), 1e-9);
    EXPECT_NEAR(scaleOf(s.at(100 + 0.8 * 0.25)), 1.04, 1e-9);
    // Ended and removed by default: the model shows again.
    EXPECT_NEAR(scaleOf(s.at(100.3)), 1, 1e-9);
}

TEST(KeyframeAnimation, DiscreteHoldsEachValueUntilTheNextKeyTime)
{
    AnimationScene s;
    Animation flap = Animation::keyframe("opacity", {0.1, 0.2, 0.3}, {}, 0.3);
    flap.calculationMode = CalculationMode::discrete;
    s.stage.add(s.layer, "flap", flap);
    struct Case {
        double t;
        double opacity;
    };
    for (const Case c : {Case{0, 0.1}, Case{0.099, 0.1}, Case{0.1, 0.2}, Case{0.25, 0.3}})
        EXPECT_DOUBLE_EQ(s.at(100 + c.t).opacity, c.opacity) << c.t;

    // Key times with one more entry than values.
    AnimationScene k;
    Animation uneven = Animation::keyframe("opacity", {0.1, 0.2}, {0, 0.8, 1}, 1);
    uneven.calculationMode = CalculationMode::discrete;
    k.stage.add(k.layer, "k", uneven);
    EXPECT_DOUBLE_EQ(k.at(100.79).opacity, 0.1);
    EXPECT_DOUBLE_EQ(k.at(100.81).opacity, 0.2);
}

TEST(KeyframeAnimation, PacedSpreadsTimeByDistance)
{
    AnimationScene s;
    Animation a = Animation::keyframe("position", {Point{0, 0}, Point{10, 0}, Point{10, 30}}, {0, 0.9, 1}, 1);
    a.calculationMode = CalculationMode::paced;  // key times are ignored
    s.stage.add(s.layer, "move", a);
    const Point p = s.at(100.5).position;
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
}

TEST(KeyframeAnimation, FollowsAPathWithSegmentTimingFunctions)
{
    AnimationScene s;
    Path route;
    route.moveTo({0, 0}).lineTo({100, 0}).lineTo({100, 300});
    s.stage.add(s.layer, "walk", Animation::keyframePath("position", route, 2));
    EXPECT_NEAR(s.at(100.5).position.x, 50, 1e-9);  // each leg gets half the time
    EXPECT_NEAR(s.at(101.5).position.y, 150, 1e-9);

    AnimationScene t;
    Animation eased = Animation::keyframe("opacity", {0.0, 1.0, 0.0}, {0, 0.5, 1}, 1);
    eased.timingFunctions = {TimingFunction::easeIn(), TimingFunction::linear()};
    t.stage.add(t.layer, "e", eased);
    EXPECT_LT(t.at(100.25).opacity, 0.5);
    EXPECT_NEAR(t.at(100.75).opacity, 0.5, 1e-9);
}

TEST(BasicAnimation, FromToByCombinations)
{
    struct Case {
        const char* what;
        std::optional<Value> from, to, by;
        double atHalf;
    };
    // The model opacity is 0.4.
    const Case cases[] = {
        {"from and to", 0.0, 1.0, std::nullopt, 0.5},
        {"from and by", 0.2, std::nullopt, 0.6, 0.5},
        {"by and to", std::nullopt, 1.0, 0.6, 0.7},
        {"from only runs to the model", 0.0, std::nullopt, std::nullopt, 0.2},
        {"to only runs from the model", std::nullopt, 1.0, std::nullopt, 0.7},
        {"by only adds to the model", std::nullopt, std::nullopt, 0.2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationScene s;
        s.layer->setOpacity(0.4);
        Animation a = Animation::basic("opacity", c.from, c.to, 1);
        a.by = c.by;
        s.stage.add(s.layer, "fade", a);
        EXPECT_NEAR(s.at(100.5).opacity, c.atHalf, 1e-9);
    }
}

TEST(AnimationTiming, FillModesBeforeAndAfterTheActiveTime)
{
    struct Case {
        FillMode mode;
        double before, after;  // opacity shown at 99 (before begin 100.5) and at 103
    };
    const Case cases[] = {
        {FillMode::removed, 0.4, 0.4},
        {FillMode::forwards, 0.4, 0.0},
        {FillMode::backwards, 1.0, 0.4},
        {FillMode::both, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        AnimationScene s;
        s.layer->setOpacity(0.4);
        Animation a = Animation::basic("opacity", 1.0, 0.0, 1);
        a.beginTime = 100.5;
        a.fillMode = c.mode;
        a.removedOnCompletion = false;
        s.stage.add(s.layer, "fade", a);
        EXPECT_DOUBLE_EQ(s.at(100.2).opacity, c.before) << static_cast<int>(c.mode);
        EXPECT_DOUBLE_EQ(s.at(103).opacity, c.after) << static_cast<int>(c.mode);
    }
}

TEST(AnimationTiming, RepeatAutoreverseSpeedAndOffset)
{
    auto opacityAt = [](Animation a, double t) {
        AnimationScene s;
        a.fillMode = FillMode::forwards;
        a.removedOnCompletion = false;
        s.stage.add(s.layer, "a", a);
        return s.at(100 + t).opacity;
    };
    Animation ramp = Animation::basic("opacity", 0.0, 1.0, 1);
    ramp.repeatCount = 2.3;
    EXPECT_NEAR(opacityAt(ramp, 1.25), 0.25, 1e-9);
    EXPECT_NEAR(opacityAt(ramp, 2.3), 0.3, 1e-9);  // ends partway through the third cycle
    EXPECT_NEAR(opacityAt(ramp, 9), 0.3, 1e-9);

    Animation pulse = Animation::basic("opacity", 0.0, 1.0, 1);
    pulse.autoreverses = true;
    EXPECT_NEAR(opacityAt(pulse, 0.5), 0.5, 1e-9);
    EXPECT_NEAR(opacityAt(pulse, 1.5), 0.5, 1e-9);
    EXPECT_NEAR(opacityAt(pulse, 1.75), 0.25, 1e-9);
    EXPECT_NEAR(opacityAt(pulse, 5), 0, 1e-9);

    Animation fast = Animation::basic("opacity", 0.0, 1.0, 1);
    fast.speed = 2;
    EXPECT_NEAR(opacityAt(fast, 0.25), 0.5, 1e-9);

    // A third of the way in from the start, wrapping round.
    Animation offset = Animation::basic("opacity", 0.0, 1.0, 0.8);
    offset.timeOffset = 0.8 / 3;
    offset.repeatCount = std::numeric_limits<double>::infinity();
    EXPECT_NEAR(opacityAt(offset, 0), 1.0 / 3, 1e-9);
    EXPECT_NEAR(opacityAt(offset, 0.8 * 2 / 3 + 0.08), 0.1, 1e-9);
}

TEST(AnimationTiming, TimingFunctionsKeepTheirEnds)
{
    for (const TimingFunction f : {TimingFunction::easeIn(), TimingFunction::easeOut(), TimingFunction::easeInEaseOut(),
                                   TimingFunction::standard()}) {
        EXPECT_EQ(f(0), 0);
        EXPECT_EQ(f(1), 1);
        double last = 0;
        for (int i = 1; i <= 20; ++i) {
            const double v = f(i / 20.0);
            EXPECT_GE(v, last);
            last = v;
        }
    }
    EXPECT_GT(TimingFunction::easeOut()(0.5), 0.5);
    EXPECT_LT(TimingFunction::easeIn()(0.5), 0.5);
    EXPECT_NEAR(TimingFunction::easeInEaseOut()(0.5), 0.5, 1e-9);
}

TEST(AnimationGroup, ChildrenTakeTheGroupDurationAndItsTimeline)
{
    // A burst particle: position, opacity and rotation grouped, begun later.
    AnimationScene s;
    Animation fly = Animation::basic("position", Point{0, 0}, Point{40, 20});
    Animation fade = Animation::keyframe("opacity", {0.0, 1.0, 1.0, 0.0}, {0, 0.1, 0.6, 1});
    Animation turn = Animation::basic("transform.rotation", std::nullopt, 1.0);
    Animation group = Animation::group({fly, fade, turn}, 2);
    group.beginTime = 100.5;
    group.fillMode = FillMode::forwards;
    group.removedOnCompletion = false;
    s.layer->setOpacity(0);
    s.stage.add(s.layer, "fx", group);

    EXPECT_EQ(s.at(100.4).opacity, 0);  // not begun: the model shows
    const LayerState mid = s.at(101.5);
    EXPECT_NEAR(mid.position.x, 20, 1e-9);
    EXPECT_NEAR(mid.opacity, 1, 1e-9);
    EXPECT_NEAR(TransformParts::of(mid.transform).rotation, 0.5, 1e-9);
    const LayerState end = s.at(110);
    EXPECT_EQ(end.position, (Point{40, 20}));
    EXPECT_NEAR(end.opacity, 0, 1e-9);
}

TEST(AnimationValues, AdditiveAddsToTheModelAndLaterKeysStackInOrder)
{
    AnimationScene s;
    s.layer->setPosition({100, 50});
    Animation wobble = Animation::basic("position", Point{0, 0}, Point{10, 0}, 1);
    wobble.additive = true;
    s.stage.add(s.layer, "wobble", wobble);
    EXPECT_EQ(s.at(100.5).position, (Point{105, 50}));

    Animation lift = Animation::basic("position.y", 0.0, 20.0, 1);
    lift.additive = true;
    s.stage.add(s.layer, "lift", lift);
    EXPECT_EQ(s.at(100.5).position, (Point{105, 60}));
}

TEST(AnimationValues, ScaleAndRotationKeysKeepAMirroredLayerMirrored)
{
    AnimationScene s;
    s.layer->setTransform(Transform::scale(-1, 1));
    s.stage.add(s.layer, "pop", Animation::basic("transform.scale", 2.0, 2.0, 1));
    const Transform t = s.at(100.5).transform;
    EXPECT_NEAR(t.a, -2, 1e-9);
    EXPECT_NEAR(t.d, 2, 1e-9);

    AnimationScene r;
    r.layer->setTransform(Transform::scale(-1, 1));
    r.stage.add(r.layer, "spin", Animation::basic("transform.rotation.z", 0.0, std::numbers::pi / 2, 1));
    const Transform q = r.at(101.5).transform;  // ended: the model again
    EXPECT_EQ(q, Transform::scale(-1, 1));
    const Point tip = r.at(100.999999).transform.apply(Point{1, 0});
    EXPECT_NEAR(tip.x, 0, 1e-4);
    EXPECT_NEAR(std::abs(tip.y), 1, 1e-4);
}

TEST(AnimationValues, UnknownKeyPathsAndWrongTypesChangeNothing)
{
    AnimationScene s;
    s.layer->setOpacity(0.7);
    s.stage.add(s.layer, "a", Animation::basic("opacityy", 0.0, 1.0, 1));
    s.stage.add(s.layer, "b", Animation::basic("opacity", Point{0, 0}, Point{1, 1}, 1));
    EXPECT_EQ(s.at(100.5), s.layer->model());
}

TEST(KeyframeAnimation, DiscreteContentsFlipThroughFramesForever)
{
    // A bird's flapping: two frames, 0.3 s a cycle, repeating forever.
    AnimationScene s;
    const ImageRef up = std::make_shared<const Image>();
    const ImageRef down = std::make_shared<const Image>();
    Animation flap = Animation::keyframe("contents", {up, down}, {}, 0.3);
    flap.calculationMode = CalculationMode::discrete;
    flap.repeatCount = std::numeric_limits<double>::infinity();
    s.stage.add(s.layer, "flap", flap);
    EXPECT_EQ(s.at(100.1).contents, up);
    EXPECT_EQ(s.at(100.2).contents, down);
    EXPECT_EQ(s.at(100 + 300 * 0.3 + 0.1).contents, up);
    s.stage.advance(1000);
    EXPECT_NE(s.layer->animation("flap"), nullptr);
    EXPECT_TRUE(s.layer->isAnimating(1000));
}
