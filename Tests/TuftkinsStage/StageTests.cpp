#include "Stage.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace stage;

namespace {

Animation fade(double duration)
{
    return Animation::basic("opacity", 1.0, 0.0, duration);
}

struct StageScene {
    Stage stage{10};
    Layer::Ref root = Layer::make();
    Layer::Ref layer = Layer::make();
    std::vector<std::string> log;
    StageScene() { root->addSublayer(layer); }
    std::function<void(bool)> note(std::string name)
    {
        return [this, name](bool finished) { log.push_back(name + (finished ? " finished" : " stopped")); };
    }
};

}  // namespace

TEST(StageCompletion, FinishedAtTheEndAndRemovedUnlessAskedToStay)
{
    StageScene s;
    Animation a = fade(0.5);
    a.completion = s.note("fade");
    s.stage.add(s.layer, "fade", a);
    s.stage.advance(10.49);
    EXPECT_TRUE(s.log.empty());
    s.stage.advance(10.5);
    EXPECT_EQ(s.log, (std::vector<std::string>{"fade finished"}));
    EXPECT_FALSE(s.layer->hasAnimations());

    Animation held = fade(0.5);
    held.removedOnCompletion = false;
    held.fillMode = FillMode::forwards;
    s.stage.add(s.layer, "held", held);
    s.stage.advance(12);
    ASSERT_NE(s.layer->animation("held"), nullptr);
    EXPECT_EQ(s.layer->presentation(s.stage.time()).opacity, 0);
    EXPECT_FALSE(s.layer->isAnimating(s.stage.time()));
}

TEST(StageCompletion, ANewAnimationUnderTheSameKeyStopsTheOld)
{
    StageScene s;
    Animation first = fade(1);
    first.completion = s.note("first");
    Animation second = fade(1);
    second.completion = s.note("second");
    s.stage.add(s.layer, "fade", first);
    s.stage.add(s.layer, "fade", second);
    EXPECT_EQ(s.layer->animationKeys(), (std::vector<std::string>{"fade"}));
    EXPECT_TRUE(s.log.empty());  // completions never run inside the caller
    s.stage.advance(10.1);
    EXPECT_EQ(s.log, (std::vector<std::string>{"first stopped"}));
    s.stage.advance(11);
    EXPECT_EQ(s.log, (std::vector<std::string>{"first stopped", "second finished"}));
}

TEST(StageCompletion, RemovesTheLayerWhenAsked)
{
    StageScene s;
    Animation a = fade(0.3);
    a.removesLayerOnCompletion = true;
    s.stage.add(s.layer, "fx", a);
    s.stage.advance(10.2);
    EXPECT_EQ(s.layer->superlayer(), s.root);
    s.stage.advance(10.3);
    EXPECT_EQ(s.layer->superlayer(), nullptr);
    EXPECT_TRUE(s.root->sublayers().empty());
}

TEST(StageCompletion, ALayerThatDiesEndsItsAnimationsUnfinished)
{
    StageScene s;
    Layer::Ref doomed = Layer::make();
    Animation a = fade(5);
    a.completion = s.note("orphan");
    s.stage.add(doomed, "fx", a);
    doomed.reset();
    s.stage.advance(10.01);
    EXPECT_EQ(s.log, (std::vector<std::string>{"orphan stopped"}));
    EXPECT_EQ(s.stage.runningAnimationCount(), 0u);
}

TEST(StageTransaction, CompletesWhenItsLastAnimationEndsEvenWithFutureBeginTimes)
{
    // A staggered burst: particle i begins 0.3 + 0.05 i seconds from now.
    StageScene s;
    int done = 0;
    double doneAt = 0;
    s.stage.transaction(
        [&] {
            for (int i = 0; i < 5; ++i) {
                Layer::Ref p = Layer::make();
                s.root->addSublayer(p);
                Animation a = fade(0.8);
                a.beginTime = s.stage.time() + 0.3 + 0.05 * i;
                a.removesLayerOnCompletion = true;
                s.stage.add(p, "fx", a);
            }
        },
        [&] {
            ++done;
            doneAt = s.stage.time();
        });
    for (double t = 10; t < 12; t += 1.0 / 60) {
        s.stage.advance(t);
        if (t < 10 + 0.3 + 0.2 + 0.8 - 1e-9) {
            ASSERT_EQ(done, 0) << t;
        }
    }
    EXPECT_EQ(done, 1);
    EXPECT_GE(doneAt, 11.3 - 1e-9);
    EXPECT_LT(doneAt, 11.3 + 1.0 / 60);
    EXPECT_EQ(s.root->sublayers().size(), 1u);  // only the first layer is left
}

TEST(StageTransaction, EmptyTransactionsCompleteOnTheNextAdvanceAndNestedOnesCountInner)
{
    StageScene s;
    std::vector<std::string> order;
    s.stage.begin();
    s.stage.setCompletion([&] { order.push_back("outer"); });
    s.stage.begin();
    s.stage.setCompletion([&] { order.push_back("inner"); });
    s.stage.add(s.layer, "a", fade(1));
    s.stage.commit();
    s.stage.commit();
    s.stage.transaction([] {}, [&] { order.push_back("empty"); });
    EXPECT_TRUE(order.empty());
    s.stage.advance(10);
    EXPECT_EQ(order, (std::vector<std::string>{"empty"}));
    s.stage.advance(11);
    EXPECT_EQ(order, (std::vector<std::string>{"empty", "inner", "outer"}));
}

TEST(StageTransaction, AnAnimationRepeatingForeverKeepsItsTransactionOpenUntilRemoved)
{
    StageScene s;
    bool done = false;
    s.stage.transaction(
        [&] {
            Animation pulse = Animation::basic("shadowRadius", 5.0, 14.0, 1.1);
            pulse.autoreverses = true;
            pulse.repeatCount = std::numeric_limits<double>::infinity();
            s.stage.add(s.layer, "pulse", pulse);
        },
        [&] { done = true; });
    s.stage.advance(1000);
    EXPECT_FALSE(done);
    EXPECT_TRUE(s.layer->isAnimating(1000));
    s.stage.remove(s.layer, "pulse");
    s.stage.advance(1000);
    EXPECT_TRUE(done);
}

TEST(StageDeferred, RunsInTimeOrderAndOnlyWhileItsOwnerLives)
{
    StageScene s;
    std::vector<std::string> order;
    auto owner = std::make_shared<int>(0);
    auto gone = std::make_shared<int>(0);
    s.stage.after(9, owner, [&] { order.push_back("remove emitter"); });
    s.stage.after(0.3, owner, [&] { order.push_back("bark 1"); });
    s.stage.after(0.48, gone, [&] { order.push_back("bark 2"); });
    s.stage.after(0.3, owner, [&] { order.push_back("dust"); });
    s.stage.after(0.1, {}, [&] { order.push_back("ownerless"); });
    gone.reset();
    EXPECT_EQ(s.stage.nextEventTime(), 10.1);
    s.stage.advance(10.5);
    EXPECT_EQ(order, (std::vector<std::string>{"bark 1", "dust"}));
    s.stage.advance(19);
    EXPECT_EQ(order, (std::vector<std::string>{"bark 1", "dust", "remove emitter"}));
    EXPECT_EQ(s.stage.nextEventTime(), std::nullopt);
}

TEST(StageClock, NeverRunsBackwards)
{
    StageScene s;
    s.stage.advance(20);
    s.stage.advance(15);
    EXPECT_EQ(s.stage.time(), 20);
    Animation a = fade(1);
    s.stage.add(s.layer, "a", a);
    EXPECT_EQ(s.layer->animation("a")->beginTime, 20);
    EXPECT_EQ(s.stage.nextEventTime(), 21);
}

TEST(StageClock, TellsItsOwnerOfEverythingScheduledSoAFrameCanBeAskedFor)
{
    StageScene s;
    int told = 0;
    s.stage.setOnScheduled([&told] { ++told; });
    const auto owner = std::make_shared<int>(0);
    struct Case {
        const char* what;
        std::function<void()> act;
        int tells;
    } cases[] = {
        {"an animation", [&] { s.stage.add(s.layer, "a", fade(1)); }, 1},
        {"its removal, whose completion comes due", [&] { s.stage.remove(s.layer, "a"); }, 1},
        {"deferred work", [&] { s.stage.after(3, owner, [] {}); }, 1},
        {"an empty transaction", [&] { s.stage.transaction([] {}, [] {}); }, 1},
        {"the clock moving on", [&] { s.stage.advance(30); }, 0},
    };
    for (const Case& k : cases) {
        const int before = told;
        k.act();
        EXPECT_EQ(told - before, k.tells) << k.what;
    }
}
