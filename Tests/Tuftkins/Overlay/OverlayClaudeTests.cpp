// The momentary reactions to a coding session's work, on the headless panels.

#include "Overlay/OverlayRig.h"

#include "BuildArt.h"
#include "Effects.h"
#include "Layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using LayerRef = std::shared_ptr<stage::Layer>;

// A work-site renderer with one build site drawn for worker 1.
class OneBuildSite final : public EcoRenderer {
public:
    LayerRef layer = stage::Layer::make();
    std::optional<BuildSite> buildSite(std::int64_t workerID) const override
    {
        if (workerID != 1)
            return std::nullopt;
        return BuildSite{0, layer, Biome(Biome::meadow)};
    }
};

struct ClaudeRig : OverlayRig {
    OneBuildSite* site = nullptr;
    std::shared_ptr<Creature> worker;

    ClaudeRig() : OverlayRig({screen0}, [] { return 0.5; })
    {
        auto props = std::make_unique<OneBuildSite>();
        site = props.get();
        site->layer->setBounds({0, 0, 90, 60});
        site->layer->setAnchorPoint({0, 0});
        site->layer->setPosition({400, 100});
        overlay->install(std::move(props));
        worker = standing(1, {300, 0});
        worker->job = Job(Craft::garden, Job::Kind::claude, 7, 1, 0);
        overlay->render();
    }

    std::vector<LayerRef> named(const std::string& name) const { return rootLayersNamed(*this, name); }
    // Where each burst particle starts.
    std::vector<stage::Point> burstStarts() const
    {
        std::vector<stage::Point> out;
        for (const auto& l : named("fx"))
            out.push_back(l->position());
        return out;
    }
};

stage::Point cellMiddle(const stage::Rect& frame, const BuildArt::Cell& cell)
{
    return {frame.minX() + (5.0 * cell.column + 2) * 3, frame.minY() + (5.0 * cell.row + 2) * 3};
}

TEST(OverlayClaude, TheBlockThatCompletesTheHouseBurstsTwiceAndLaterBlocksStayOnTheLastCell)
{
    const auto& cells = BuildArt::cells(Biome::meadow);
    ASSERT_FALSE(cells.empty());
    const auto n = static_cast<std::int64_t>(cells.size());

    ClaudeRig rig;
    const stage::Rect frame = rig.site->layer->frame();
    rig.overlay->handleClaude({ClaudeWorkEvent::PlacedBlock{1, n}});
    const auto starts = rig.burstStarts();
    ASSERT_EQ(starts.size(), 13u);  // 3 at the block, 10 over the finished house
    const stage::Point last = cellMiddle(frame, cells.back());
    EXPECT_EQ(std::count(starts.begin(), starts.end(), last), 3);
    EXPECT_EQ(std::count(starts.begin(), starts.end(), stage::Point{frame.midX(), frame.maxY()}), 10);
    ASSERT_TRUE(rig.site->layer->animation("thunk"));
    EXPECT_EQ(rig.site->layer->animation("thunk")->keyPath, "transform.scale.y");
    EXPECT_EQ(rig.site->layer->animation("thunk")->duration, 0.25);

    ClaudeRig more;
    more.overlay->handleClaude({ClaudeWorkEvent::PlacedBlock{1, n + 5}});
    const auto again = more.burstStarts();
    EXPECT_EQ(again, std::vector<stage::Point>(3, last));

    ClaudeRig first;
    first.overlay->handleClaude({ClaudeWorkEvent::PlacedBlock{1, 1}});
    EXPECT_EQ(first.burstStarts(), std::vector<stage::Point>(3, cellMiddle(frame, cells.front())));
}

TEST(OverlayClaude, NoBlockYetStillThunksAndAMissingSiteOrWorkerPlaysNothing)
{
    ClaudeRig rig;
    rig.overlay->handleClaude({ClaudeWorkEvent::PlacedBlock{1, 0}});
    EXPECT_TRUE(rig.named("fx").empty());
    EXPECT_TRUE(rig.site->layer->animation("thunk"));

    ClaudeRig other;
    other.overlay->handleClaude({ClaudeWorkEvent::PlacedBlock{2, 3}, ClaudeWorkEvent::Web{2},
                                 ClaudeWorkEvent::HelperLeft{2, 0}, ClaudeWorkEvent::Run{2}});
    EXPECT_TRUE(other.named("fx").empty());
    EXPECT_TRUE(other.named("float").empty());
    other.worker->job.reset();
    other.overlay->handleClaude({ClaudeWorkEvent::PlacedBlock{1, 3}});
    EXPECT_TRUE(other.named("fx").empty());
}

TEST(OverlayClaude, ThePaperBirdFliesTheWayTheWorkerFaces)
{
    for (const double facing : {1.0, -1.0}) {
        ClaudeRig rig;
        rig.worker->facing = facing;
        rig.overlay->handleClaude({ClaudeWorkEvent::Web{1}});
        const auto birds = rig.named("fx");
        ASSERT_EQ(birds.size(), 1u);
        EXPECT_EQ(birds[0]->contents(), ClaudeIcons::paperBird());
        const stage::Animation* flight = birds[0]->animation("fx");
        ASSERT_TRUE(flight);
        ASSERT_EQ(flight->values.size(), 4u);
        const auto p0 = std::get<stage::Point>(flight->values[0]);
        const auto far = std::get<stage::Point>(flight->values[2]);
        EXPECT_EQ(far.x - p0.x, 260 * facing);
        EXPECT_EQ(far.y - p0.y, 190);
        EXPECT_EQ(std::get<stage::Point>(flight->values[3]), p0);
        EXPECT_EQ(flight->duration, 2.4);
    }
}

TEST(OverlayClaude, AFinishedHelperBurstsAndThanksForTwoSeconds)
{
    ClaudeRig rig;
    rig.overlay->showBubble("busy", 1, 30);
    rig.overlay->handleClaude({ClaudeWorkEvent::HelperLeft{1, 0}});
    EXPECT_EQ(rig.named("fx").size(), 4u);
    const auto text = rig.overlay->bubbleText(1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(*text == "A helper's back!" || *text == "Thanks, little one." || *text == "One part done.") << *text;
    rig.now += 2.1;
    rig.overlay->render();
    EXPECT_FALSE(rig.overlay->bubbleText(1));
}

TEST(OverlayClaude, CommandsSteamAndPlansRaiseAFlag)
{
    ClaudeRig rig;
    rig.overlay->handleClaude({ClaudeWorkEvent::Run{1}, ClaudeWorkEvent::Plan{1}, ClaudeWorkEvent::Look{1},
                               ClaudeWorkEvent::HelperJoined{1, 1}});
    const auto rising = rig.named("float");
    ASSERT_EQ(rising.size(), 3u);
    EXPECT_EQ(rising[0]->contents(), Effects::steam());
    EXPECT_EQ(rising[1]->contents(), Effects::steam());
    EXPECT_EQ(rising[2]->contents(), ClaudeIcons::flag());
}

}  // namespace
