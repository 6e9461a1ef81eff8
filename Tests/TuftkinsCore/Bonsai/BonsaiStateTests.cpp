#include "Engine/World.h"
#include "Office/TestOfficeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

Bonsai tree(std::string project, double lastSeen = 0)
{
    Bonsai t;
    t.project = std::move(project);
    t.lastSeen = lastSeen;
    return t;
}

std::vector<std::string> projects(const std::vector<Bonsai>& trees)
{
    std::vector<std::string> names;
    for (const auto& t : trees)
        names.push_back(t.project);
    return names;
}

}  // namespace

TEST(BonsaiState, NewWorldHasNoTreesAndNothingAttached)
{
    World world(42);
    EXPECT_TRUE(world.bonsaiBook.trees.empty());
    EXPECT_TRUE(world.liveBonsai.empty());
    EXPECT_TRUE(world.bonsaiPlacements.empty());
    EXPECT_TRUE(world.terminalLedges.empty());
    EXPECT_TRUE(world.attachedSurfaces.empty());
    EXPECT_TRUE(world.attachedOwnerWindow.empty());
    EXPECT_TRUE(world.bonsaiEvents.empty());
    EXPECT_FALSE(world.showNursery);
    EXPECT_EQ(world.nurserySide(), 1);
    EXPECT_TRUE(world.officeRoofs.empty());
}

TEST(BonsaiState, DrainReturnsEventsOnceInOrder)
{
    World world(42);
    const std::vector<BonsaiEvent> queued{
        BonsaiEvent::Planted{"tuft"},
        BonsaiEvent::Sprouted{"tuft", 0},
        BonsaiEvent::Grew{"tuft", "leaf", 0},
        BonsaiEvent::Milestone{"tuft", "50 edits"},
        BonsaiEvent::Moved{"tuft", true},
    };
    world.bonsaiEvents = queued;

    EXPECT_EQ(world.drainBonsaiEvents(), queued);
    EXPECT_TRUE(world.bonsaiEvents.empty());
    EXPECT_TRUE(world.drainBonsaiEvents().empty());
}

TEST(BonsaiState, EventsCompareByCaseAndPayload)
{
    EXPECT_EQ(BonsaiEvent(BonsaiEvent::Grew{"a", "bloom", 2}), BonsaiEvent(BonsaiEvent::Grew{"a", "bloom", 2}));
    EXPECT_NE(BonsaiEvent(BonsaiEvent::Grew{"a", "bloom", 2}), BonsaiEvent(BonsaiEvent::Grew{"a", "fruit", 2}));
    EXPECT_NE(BonsaiEvent(BonsaiEvent::Planted{"a"}), BonsaiEvent(BonsaiEvent::Shed{"a"}));
    const BonsaiEvent moved = BonsaiEvent::Moved{"a", false};
    ASSERT_NE(moved.as<BonsaiEvent::Moved>(), nullptr);
    EXPECT_FALSE(moved.as<BonsaiEvent::Moved>()->live);
    EXPECT_EQ(moved.as<BonsaiEvent::Planted>(), nullptr);
}

TEST(BonsaiState, BookFindsTheFirstTreeOfAProject)
{
    BonsaiBook book;
    book.trees = {tree("alpha"), tree("beta"), tree("alpha")};
    book.trees[0].seed = 7;
    book.trees[2].seed = 9;

    ASSERT_TRUE(book["alpha"].has_value());
    EXPECT_EQ(book["alpha"]->seed, 7u);
    EXPECT_EQ(book.index("alpha"), 0);
    EXPECT_EQ(book.index("beta"), 1);
    EXPECT_FALSE(book["gamma"].has_value());
    EXPECT_FALSE(book.index("Alpha").has_value());
    EXPECT_FALSE(book[""].has_value());
}

TEST(BonsaiState, TotalsSumEveryBranch)
{
    Bonsai t;
    EXPECT_EQ(t.edits(), 0);
    EXPECT_EQ(t.blooms(), 0);
    EXPECT_EQ(t.fruit(), 0);

    t.branches = {{1, 1, 2, 3}, {-1, 4, 5, 6}, {1, 10, 0, 0}};
    EXPECT_EQ(t.edits(), 15);
    EXPECT_EQ(t.blooms(), 7);
    EXPECT_EQ(t.fruit(), 9);
}

TEST(BonsaiState, PlantedAtIsTheEarlierOfPlantingAndFirstCommit)
{
    struct Case {
        double firstSeen;
        std::optional<double> repoSince;
        double plantedAt;
    };
    const Case cases[] = {
        {1000, std::nullopt, 1000},
        {1000, 400, 400},
        {1000, 2000, 1000},
        {0, 500, 0},  // a tree read without a planting time counts as planted at 0
    };
    for (const auto& c : cases) {
        Bonsai t;
        t.firstSeen = c.firstSeen;
        t.repoSince = c.repoSince;
        EXPECT_EQ(t.plantedAt(), c.plantedAt) << c.firstSeen;
    }
}

TEST(BonsaiState, NewRecordsStartEmpty)
{
    const Bonsai t;
    EXPECT_EQ(Bonsai::maxBranches, 12);
    EXPECT_FALSE(t.currentSession.has_value());
    EXPECT_FALSE(t.currentBranch.has_value());
    EXPECT_FALSE(t.repoSince.has_value());
    EXPECT_TRUE(t.branches.empty());
    EXPECT_TRUE(t.milestones.empty());

    const BonsaiPlacement placement;
    EXPECT_FALSE(placement.windowID.has_value());
    const LiveBonsai live;
    EXPECT_FALSE(live.windowID.has_value());
    EXPECT_FALSE(live.floorX.has_value());
}

TEST(BonsaiState, SpeciesAndFormTexts)
{
    struct SpeciesCase {
        BonsaiSpecies species;
        std::string_view raw;
        std::string_view display;
        bool deciduous;
    };
    const SpeciesCase species[] = {
        {BonsaiSpecies::pine, "pine", "Pine", false},         {BonsaiSpecies::maple, "maple", "Maple", true},
        {BonsaiSpecies::cherry, "cherry", "Cherry", true},    {BonsaiSpecies::juniper, "juniper", "Juniper", false},
        {BonsaiSpecies::wisteria, "wisteria", "Wisteria", true}, {BonsaiSpecies::olive, "olive", "Olive", false},
    };
    for (const auto& c : species) {
        EXPECT_EQ(rawValue(c.species), c.raw);
        EXPECT_EQ(name(c.species), c.display);
        EXPECT_EQ(deciduous(c.species), c.deciduous) << c.raw;
        EXPECT_EQ(parseBonsaiSpecies(c.raw), c.species);
        EXPECT_FALSE(parseBonsaiSpecies(c.display).has_value()) << "raw values are lower case";
    }
    EXPECT_FALSE(parseBonsaiSpecies("oak").has_value());

    struct FormCase {
        BonsaiForm form;
        std::string_view raw;
        std::string_view display;
    };
    const FormCase forms[] = {
        {BonsaiForm::upright, "upright", "formal upright"},
        {BonsaiForm::informal, "informal", "informal upright"},
        {BonsaiForm::windswept, "windswept", "windswept"},
        {BonsaiForm::cascade, "cascade", "cascade"},
    };
    for (const auto& c : forms) {
        EXPECT_EQ(rawValue(c.form), c.raw);
        EXPECT_EQ(name(c.form), c.display);
        EXPECT_EQ(parseBonsaiForm(c.raw), c.form);
    }
    EXPECT_FALSE(parseBonsaiForm("formal upright").has_value());

    EXPECT_EQ(name(BonsaiPart::leaf), "leaf");
    EXPECT_EQ(name(BonsaiPart::bloom), "bloom");
    EXPECT_EQ(name(BonsaiPart::fruit), "fruit");
}

TEST(BonsaiState, LoadClearsSessionsButKeepsTheLastBranch)
{
    World world(42);
    world.liveBonsai["other"] = LiveBonsai{5, std::nullopt};
    BonsaiBook book;
    book.trees = {tree("a"), tree("b")};
    book.trees[0].currentSession = "session-1";
    book.trees[0].currentBranch = 3;
    book.trees[1].currentBranch = 0;

    world.loadBonsai(book);

    ASSERT_EQ(world.bonsaiBook.trees.size(), 2u);
    EXPECT_FALSE(world.bonsaiBook.trees[0].currentSession.has_value());
    EXPECT_EQ(world.bonsaiBook.trees[0].currentBranch, 3);
    EXPECT_EQ(world.bonsaiBook.trees[1].currentBranch, 0);
    EXPECT_EQ(world.liveBonsai.size(), 1u);
    EXPECT_TRUE(world.bonsaiEvents.empty());
}

TEST(BonsaiState, SeedReplacesTheProjectsTreeAtTheEnd)
{
    World world(42);
    world.bonsaiBook.trees = {tree("a"), tree("b"), tree("c")};
    Bonsai demo = tree("a");
    demo.sessions = 9;

    world.seedBonsai(demo);

    EXPECT_EQ(projects(world.bonsaiBook.trees), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(world.bonsaiBook.trees.back().sessions, 9);
    EXPECT_TRUE(world.bonsaiEvents.empty());
}

TEST(BonsaiState, RestingTreesAreMostRecentFirstWithoutLiveOnes)
{
    World world(42);
    world.bonsaiBook.trees = {tree("a", 10), tree("b", 30), tree("live", 99), tree("c", 30), tree("d", 20)};
    world.liveBonsai["live"] = LiveBonsai{};

    EXPECT_EQ(projects(world.restingTrees()), (std::vector<std::string>{"b", "c", "d", "a"}));
}

TEST(BonsaiState, TreeUnderAPointIsTheLastPlacementWhoseScaledBoundsHoldIt)
{
    World world(42);
    BonsaiPlacement first;
    first.project = "first";
    first.base = {100, 50};
    first.scale = 2;
    first.layout.bounds = {-10, 0, 20, 30};  // covers x 80..120, y 50..110
    BonsaiPlacement second = first;
    second.project = "second";
    second.base = {115, 50};  // covers x 95..135
    world.bonsaiPlacements = {first, second};

    struct Case {
        Vec2 point;
        std::optional<std::string> project;
    };
    const Case cases[] = {
        {{85, 60}, "first"},
        {{100, 60}, "second"},  // inside both: the later wins
        {{80, 50}, "first"},    // corner, ends included
        {{135, 110}, "second"},
        {{79.9, 60}, std::nullopt},
        {{100, 110.1}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = world.bonsai(c.point);
        EXPECT_EQ(found ? std::optional<std::string>(found->project) : std::nullopt, c.project)
            << c.point.x << "," << c.point.y;
    }
}

TEST(BonsaiState, NurserySideIsStored)
{
    World world(42);
    world.setNurserySide(-1);
    EXPECT_EQ(world.nurserySide(), -1);
    EXPECT_EQ(world._nurserySide, -1);
}

TEST(OfficeState, NewOfficeHasEveryRoomOnAndHasSeenOnlyTheWorkshop)
{
    const AsciiOfficeText text;
    const UtcOfficeCalendar calendar;
    const Office office{text, calendar};
    EXPECT_EQ(office.rooms,
              (std::set<OfficeRoom>{OfficeRoom::workshop, OfficeRoom::railroad, OfficeRoom::aquarium,
                                    OfficeRoom::postOffice, OfficeRoom::factory, OfficeRoom::board, OfficeRoom::farm}));
    EXPECT_EQ(office.everSeen, std::set<OfficeRoom>{OfficeRoom::workshop});
    EXPECT_TRUE(office.farmHealthy());
    EXPECT_TRUE(office.log().empty());
    EXPECT_TRUE(office.trains().empty());
    EXPECT_TRUE(office.fish().empty());
    EXPECT_FALSE(office.signalRed().has_value());
    EXPECT_FALSE(office.lastDone().has_value());
}

TEST(OfficeState, RoomAndSeverityTextsAreExact)
{
    const std::pair<OfficeRoom, std::string_view> rooms[] = {
        {OfficeRoom::workshop, "workshop"}, {OfficeRoom::railroad, "railroad"}, {OfficeRoom::aquarium, "aquarium"},
        {OfficeRoom::postOffice, "postOffice"}, {OfficeRoom::factory, "factory"}, {OfficeRoom::board, "board"},
        {OfficeRoom::farm, "farm"},
    };
    for (const auto& [room, raw] : rooms) {
        EXPECT_EQ(rawValue(room), raw);
        EXPECT_EQ(parseOfficeRoom(raw), room);
    }
    EXPECT_FALSE(parseOfficeRoom("postoffice").has_value());
    EXPECT_FALSE(parseOfficeRoom("claude").has_value());

    for (auto severity : {OfficeEvent::Severity::info, OfficeEvent::Severity::good, OfficeEvent::Severity::warn,
                          OfficeEvent::Severity::urgent})
        EXPECT_EQ(parseOfficeSeverity(rawValue(severity)), severity);
    EXPECT_EQ(rawValue(OfficeEvent::Severity::warn), "warn");
    EXPECT_FALSE(parseOfficeSeverity("Warn").has_value());
    EXPECT_EQ(OfficeEvent{}.severity, OfficeEvent::Severity::info);
}

TEST(OfficeState, ReactionHandsBackItsEventInEveryCase)
{
    OfficeEvent event;
    event.source = "railroad";
    event.title = "Sale";
    const OfficeReaction reactions[] = {
        OfficeReaction::Animate{OfficeRoom::railroad, event},
        OfficeReaction::Sparkle{std::nullopt, event},
        OfficeReaction::Lantern{OfficeRoom::board, event},
        OfficeReaction::Urgent{std::nullopt, event},
    };
    for (const auto& reaction : reactions)
        EXPECT_EQ(reaction.event(), event);
}

TEST(OfficeState, RoofsJoinTheWorldsSurfaces)
{
    World world(42);
    const Surface roof{OwnerRange::officeRoof, Surface::Kind::shelf, 300, 100, 260};
    world.setOfficeRoofs({roof});
    EXPECT_EQ(world.officeRoofs, std::vector<Surface>{roof});
    EXPECT_NE(std::find(world.surfaces.begin(), world.surfaces.end(), roof), world.surfaces.end());
}

TEST(OfficeState, OnlyGroundedCreaturesOnTheRoofOrBoardAreOnTheOffice)
{
    struct Case {
        std::optional<std::int64_t> groundOwner;
        Activity activity;
        bool onOffice;
    };
    const Case cases[] = {
        {World::officeRoofOwner, Activity::idle, true},
        {World::officeBoardOwner, Activity::sleep, true},
        {World::officeRoofOwner, Activity::airborne, false},
        {World::officeRoofOwner, Activity::dragged, false},
        {World::officeRoofOwner, Activity::fly, false},
        {World::officeRoofOwner, Activity::float_, false},
        {OwnerRange::bonsaiPlacement, Activity::idle, false},
        {std::nullopt, Activity::idle, false},
    };
    World world(42);
    std::vector<std::int64_t> expected;
    std::int64_t id = 1;
    for (const auto& c : cases) {
        auto creature = std::make_shared<Creature>(id, SpeciesInfo{}, Vec2{});
        creature->groundOwner = c.groundOwner;
        creature->activity = c.activity;
        world.creatures.push_back(creature);
        if (c.onOffice)
            expected.push_back(id);
        ++id;
    }

    std::vector<std::int64_t> found;
    for (const Creature* c : world.onOffice())
        found.push_back(c->id);
    EXPECT_EQ(found, expected);
}

TEST(TerrariumState, StatusIsOfTypeStatusHoweverMade)
{
    EXPECT_EQ(TerrariumStatus{}.type, "status");
    const TerrariumStatus status({{"s1", "Project 1", TerrariumStatus::State::waiting}},
                                 {{"Project 1", TerrariumStatus::State::waiting, 12.25}});
    EXPECT_EQ(status.type, "status");
    ASSERT_EQ(status.sessions.size(), 1u);
    EXPECT_EQ(status.sessions[0].id, "s1");
    ASSERT_EQ(status.recent.size(), 1u);
    EXPECT_EQ(status.recent[0].at, 12.25);
}

TEST(TerrariumState, StateTextsAreCaseSensitive)
{
    const std::pair<TerrariumStatus::State, std::string_view> states[] = {
        {TerrariumStatus::State::thinking, "thinking"},
        {TerrariumStatus::State::waiting, "waiting"},
        {TerrariumStatus::State::done, "done"},
    };
    for (const auto& [state, raw] : states) {
        EXPECT_EQ(rawValue(state), raw);
        EXPECT_EQ(parseTerrariumState(raw), state);
    }
    EXPECT_FALSE(parseTerrariumState("Done").has_value());
    EXPECT_FALSE(parseTerrariumState("").has_value());
}

TEST(TerrariumState, NewBoardIsEmpty)
{
    const TerrariumBoard board;
    EXPECT_TRUE(board.live.empty());
    EXPECT_TRUE(board.order.empty());
    EXPECT_TRUE(board.recent.empty());
    EXPECT_TRUE(board.aliases.empty());
    EXPECT_EQ(board.nextID, 0);
    EXPECT_EQ(TerrariumBoard::recentMax, 5);
    EXPECT_EQ(TerrariumBoard::doneLinger, 1800);
}
