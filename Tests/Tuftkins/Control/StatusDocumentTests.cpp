#include "Control/StatusDocument.h"

#include "FakeControlHost.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

using Ordered = nlohmann::ordered_json;

std::string boolText(bool b) { return b ? "true" : "false"; }

TEST(StatusDocument, FreshInstallIsCompleteWithEveryMemberInOrder)
{
    FakeControlHost host;
    const World& w = host.model;
    const std::string expected =
        R"({"ok":true,"tuftkins":[],"focus":null,"paused":false,"hidden":null,"away":false,"focusToday":0,)"
        R"("streak":0,"busy":[],"claude":[],"ledges":0,"trees":[],"expeditions":[],"chests":[],"who":[],)"
        R"("door":null,"flags":0,"ziplines":0,"stairs":0,"rails":0,"widgets":0,"pantry":0,"care":0,)"
        R"("houseStage":)" + std::to_string(w.houseStage()) + R"(,"birds":0,"critters":0,"ownDay":)" +
        boolText(w.ownDay()) + R"(,"barrel":0.3,"patch":)" + nlohmann::json(w.patchSaved()).dump() +
        R"(,"mail":0,"unread":)" + std::to_string(w.unreadMail()) + R"(,"mailOpen":false,"lanterns":0,"seeds":)" +
        nlohmann::json(w.seedTinSaved()).dump() + R"(,"leaves":0.0,"snow":0.0,"jar":0,"hive":)" +
        boolText(w.hasHive()) + R"(,"basket":null,"basketLanding":null,"ax":false,"menuBar":[],"topWalks":[]})";
    EXPECT_EQ(statusDocument(host.model, host.hostStatus), expected);
}

TEST(StatusDocument, SavesThatFailSayWhyAtTheEnd)
{
    FakeControlHost host;
    const std::string usual = statusDocument(host.model, host.hostStatus);
    host.hostStatus.saveProblem = "No space left on device";
    const std::string failing = statusDocument(host.model, host.hostStatus);
    EXPECT_EQ(failing, usual.substr(0, usual.size() - 1) + R"(,"saveError":"No space left on device"})");
}

// A desk with something of everything the document lists.
struct BusyDesk : ::testing::Test {
    FakeControlHost host;
    World& w = host.model;

    std::shared_ptr<Creature> add(std::int64_t id, std::string species, Vec2 pos)
    {
        auto c = std::make_shared<Creature>(id, TestSpecies::make({}, {}, 32, 32, 2.7, std::move(species)), pos);
        c->activity = Activity::idle;
        w.creatures.push_back(c);
        return c;
    }

    Ordered document() { return Ordered::parse(statusDocument(w, host.hostStatus)); }

    void SetUp() override
    {
        host.hostStatus = {"Focus 12:00", true, HideReason::call, true, 25.9, 3, Rect{0, 0, 1000, 800}, true};
        w.screens = {Rect{0, 100, 1000, 700}};  // walk line at 800

        auto hobbyist = add(1, "moss\"kin", {100.7, 300.2});
        hobbyist->groundOwner = -1;
        hobbyist->job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 1, 0);
        hobbyist->job->shelfSide = 1;

        auto coder = add(2, "emberkin", {-50.5, 820});
        coder->job = Job(Craft::garden, Job::Kind::claude, 7, 2, 0);
        coder->job->phase = Job::Phase::working;
        coder->job->blocks = 3;
        coder->job->workSeconds = 61.9;
        coder->job->shelfSide = -1;
        coder->homeUntil = 50;

        auto climber = add(3, "sprig", {400, 600});
        climber->activity = Activity::float_;
        climber->groundOwner = 12;
        Expedition toPlant;
        toPlant.goal = ExpeditionGoal::Plant{9};
        toPlant.phase = Expedition::Phase::homebound;
        toPlant.index = 1;
        toPlant.legs = {Leg{{}, {}, LegMethod::jump}, Leg{{}, {}, LegMethod::zip}};
        climber->expedition = toPlant;

        auto seeker = add(4, "pebble", {10, 700});
        Expedition toChest;
        toChest.goal = ExpeditionGoal::Treasure{5};
        seeker->expedition = toChest;

        w.chests = {Chest{5, {10.9, 700.5}, std::nullopt, 0, 4, true, 0}};
        w.menuBars = {std::nullopt, MenuBar{24, {Span{0, 300.9}, Span{400, 900}}}};
        w.surfaces = {Surface{7, Surface::Kind::windowTop, 790, 10.5, 200.5},
                      Surface{8, Surface::Kind::windowTop, 700, 0, 100},
                      Surface{-1, Surface::Kind::floor, 790, 0, 1000}};
        w.setDoor(-1);
        w.rainBarrel = 0.125;
        w.porchLeaves = 1;
        w.roofSnow = 0.5;
        w.basket = HomeBasket{};
        w.basket->phase = HomeBasket::Phase::riding;
        w.pantry = 4;
        w.fireflyJar = 2;
        BonsaiPlacement tree;
        tree.project = "p\"x";
        tree.base = {12.9, 34.2};
        tree.scale = 0.25;
        tree.slot = 2;
        w.bonsaiPlacements = {tree};
    }
};

TEST_F(BusyDesk, HostStateAndTroupe)
{
    const Ordered doc = document();
    EXPECT_EQ(doc["tuftkins"].dump(), R"(["moss\"kin","emberkin","sprig","pebble"])");
    EXPECT_EQ(doc["focus"], "Focus 12:00");
    EXPECT_EQ(doc["paused"], true);
    EXPECT_EQ(doc["hidden"], "call");
    EXPECT_EQ(doc["away"], true);
    EXPECT_EQ(doc["focusToday"], 25);
    EXPECT_EQ(doc["streak"], 3);
    EXPECT_EQ(doc["ax"], true);
}

TEST_F(BusyDesk, JobsListEveryWorkerAndCodingWorkersAgain)
{
    const Ordered doc = document();
    // y counts down from the first screen's top edge (800).
    EXPECT_EQ(doc["busy"].dump(), R"([{"tuftkin":"moss\"kin","craft":"garden","shelf":true,"x":100,"y":499},)"
                                  R"({"tuftkin":"emberkin","craft":"garden","shelf":true,"x":-50,"y":-20}])");
    EXPECT_EQ(doc["claude"].dump(), R"([{"tuftkin":"emberkin","phase":"working","blocks":3,"work":61,"window":7,)"
                                    R"("side":-1,"label":""}])");
}

TEST_F(BusyDesk, ACodingWorkerDozingWhileTheAgentWaitsIsResting)
{
    for (const auto& c : w.creatures)
        if (c->job && c->job->kind == Job::Kind::claude)
            c->job->resting = true;
    EXPECT_EQ(document()["claude"][0]["phase"], "resting");
}

TEST_F(BusyDesk, ExpeditionsChestsTreesAndWho)
{
    const Ordered doc = document();
    EXPECT_EQ(doc["expeditions"].dump(),
              R"([{"tuftkin":"sprig","goal":"summit","phase":"homebound","leg":1,"legs":["jump","zip"],"x":400,)"
              R"("y":200,"activity":"float"},{"tuftkin":"pebble","goal":"chest 5","phase":"outbound","leg":0,)"
              R"("legs":[],"x":10,"y":100,"activity":"idle"}])");
    EXPECT_EQ(doc["chests"].dump(), R"([{"id":5,"x":10,"y":99,"golden":true,"carriedBy":4}])");
    EXPECT_EQ(doc["trees"].dump(), R"([{"project":"p\"x","slot":2,"window":null,"x":12,"y":34,"scale":0.25}])");
    EXPECT_EQ(doc["who"][0].dump(), R"({"id":1,"species":"moss\"kin","activity":"idle","grounded":true,"x":100,)"
                                    R"("y":499,"job":true,"home":false,"ground":-1})");
    EXPECT_EQ(doc["who"][1].dump(), R"({"id":2,"species":"emberkin","activity":"idle","grounded":false,"x":-50,)"
                                    R"("y":-20,"job":true,"home":true,"ground":null})");
    EXPECT_EQ(doc["who"][2]["grounded"], false);  // floating
}

TEST_F(BusyDesk, HomeValuesMenuBarsAndHighWindowTops)
{
    const std::string text = statusDocument(w, host.hostStatus);
    EXPECT_NE(text.find(R"("door":-1,)"), std::string::npos);
    EXPECT_NE(text.find(R"("pantry":4,)"), std::string::npos);
    EXPECT_NE(text.find(R"("barrel":0.13,)"), std::string::npos);
    EXPECT_NE(text.find(R"("leaves":1.0,"snow":0.5,"jar":2,)"), std::string::npos);
    EXPECT_NE(text.find(R"("basket":"riding",)"), std::string::npos);
    EXPECT_NE(text.find(R"("menuBar":[null,[[0,300],[400,900]]],"topWalks":[[10,200,790]]})"), std::string::npos);
}

TEST_F(BusyDesk, WithoutAScreenYIsTheNegativeWorldY)
{
    host.hostStatus.firstScreen.reset();
    const Ordered doc = document();
    EXPECT_EQ(doc["who"][0]["y"], -300);
    EXPECT_EQ(doc["chests"][0]["y"], -700);
}

}  // namespace
