// The one-line hover text of a worker's job.

#include "Overlay/JobText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Job sessionJob()
{
    return Job(Craft::garden, Job::Kind::claude, std::nullopt, 1, 0);
}

Job hobbyJob()
{
    Job j(Craft::garden, Job::Kind::hobby, std::nullopt, 1, 0);
    j.garden.plants = {std::nullopt, std::nullopt, std::nullopt};
    return j;
}

Plant plantOf(PlantKind kind, double growth, double water = 0.6, bool bug = false, bool golden = false)
{
    Plant p;
    p.kind = kind;
    p.growth = growth;
    p.water = water;
    p.bug = bug;
    p.golden = golden;
    return p;
}

}  // namespace

TEST(JobText, ACodingSessionTellsWhatTheAgentDoesHowMuchIsDoneAndHowItGoes)
{
    struct Case {
        std::function<void(Job&)> arrange;
        bool dozing;
        std::string text;
    } cases[] = {
        {[](Job& j) { j.workSeconds = 59; }, false, "Claude \u00b7 thinking"},
        {[](Job& j) {
             j.label = "shop";
             j.lastTool = ClaudeTool::build;
             j.blocks = 12;
             j.helpers = 1;
             j.weather = SessionWeather::sunny;
             j.workSeconds = 754;
         },
         false, "shop \u00b7 editing files \u00b7 12 edits \u00b7 1 helper \u00b7 tests passed \u2600\ufe0e \u00b7 12 min"},
        {[](Job& j) {
             j.needsYou = true;
             j.phase = Job::Phase::finished;
         },
         false, "Claude \u00b7 needs you"},
        {[](Job& j) { j.phase = Job::Phase::leaving; }, false, "Claude \u00b7 done \u2713"},
        {[](Job& j) {
             j.lastTool = ClaudeTool::look;
             j.blocks = 1;
             j.helpers = 2;
             j.weather = SessionWeather::rain;
         },
         false, "Claude \u00b7 reading \u00b7 1 edit \u00b7 2 helpers \u00b7 a failed command"},
        {[](Job& j) {
             j.lastTool = ClaudeTool::run;
             j.weather = SessionWeather::storm;
             j.workSeconds = 120;
         },
         false, "Claude \u00b7 running commands \u00b7 stormy \u26c8 \u00b7 2 min"},
        {[](Job& j) { j.lastTool = ClaudeTool::web; }, false, "Claude \u00b7 on the web"},
        {[](Job& j) { j.lastTool = ClaudeTool::spawn; }, false, "Claude \u00b7 sent out helpers"},
        {[](Job& j) { j.lastTool = ClaudeTool::plan; }, false, "Claude \u00b7 planning"},
        {[](Job& j) { j.lastTool = ClaudeTool::other; }, false, "Claude \u00b7 thinking"},
        // A dozing worker on a session still tells the session.
        {[](Job& j) { j.blocks = 2; }, true, "Claude \u00b7 thinking \u00b7 2 edits"},
    };
    for (const Case& k : cases) {
        Job j = sessionJob();
        k.arrange(j);
        EXPECT_EQ(PropArt::describe(j, k.dozing), k.text);
    }
}

TEST(JobText, AHobbyTellsEachPlantOfTheBoxOrTheHarvestOrThatTheWorkerDozes)
{
    struct Case {
        std::function<void(Job&)> arrange;
        bool dozing;
        std::string text;
    } cases[] = {
        {[](Job& j) {
             j.garden.plants[0] = plantOf(PlantKind::tulip, 1);
             j.garden.plants[2] = plantOf(PlantKind::cherryBlossom, 0.46, 0.6, false, true);
         },
         false, "Tulip in bloom \u00b7 empty spot \u00b7 Golden cherry blossom 46%"},
        // The bug is told first, then thirst, then bloom.
        {[](Job& j) {
             j.garden.plants[0] = plantOf(PlantKind::tulip, 0.3, 0.1, true);
             j.garden.plants[1] = plantOf(PlantKind::tulip, 1, 0.1);
             j.garden.plants[2] = plantOf(PlantKind::daisy, 0.995);
         },
         false, "Tulip has a bug! \u00b7 Tulip is thirsty \u00b7 Daisy 100%"},
        {[](Job& j) { j.garden.plants[2] = plantOf(PlantKind::carrot, 0.004); }, false,
         "empty spot \u00b7 empty spot \u00b7 Carrot 0%"},
        // A giant fills the box: it alone is told.
        {[](Job& j) {
             j.garden.plants[0] = plantOf(PlantKind::tulip, 1);
             j.garden.plants[1] = plantOf(PlantKind::giantPumpkin, 0.5);
         },
         false, "Giant pumpkin 50%"},
        {[](Job& j) {
             j.phase = Job::Phase::finished;
             j.garden.plants[0] = plantOf(PlantKind::tulip, 1);
             j.garden.plants[1] = plantOf(PlantKind::daisy, 1, 0.6, false, true);
             j.garden.plants[2] = plantOf(PlantKind::carrot, 1);
         },
         false, "Harvest! tulip, golden daisy, carrot"},
        {[](Job& j) {
             j.phase = Job::Phase::leaving;
             j.garden.plants[2] = plantOf(PlantKind::cherryBlossom, 1);
         },
         false, "Harvest! cherry blossom"},
        {[](Job& j) { j.garden.plants[0] = plantOf(PlantKind::tulip, 1); }, true, "Zzz\u2026 the garden waits for you"},
    };
    for (const Case& k : cases) {
        Job j = hobbyJob();
        k.arrange(j);
        EXPECT_EQ(PropArt::describe(j, k.dozing), k.text);
    }
}
