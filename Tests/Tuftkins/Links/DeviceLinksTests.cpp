// The doorway, crossing out and arrivals, on a delegate of fake host services
// whose links talk to no relay.
#include "Links/DeviceLinks.h"

#include "LinkTestSupport.h"
#include "Shell/ShellFixture.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace fs = std::filesystem;

namespace {

struct LinkedDesk {
    fs::path folder;
    ShellTest::Desk desk;
    DeviceLinks* links = nullptr;
    std::unique_ptr<AppDelegate> app;

    explicit LinkedDesk(std::string relayBase = "http://relay.invalid")
    {
        ensureLinkApplication();
        std::string pattern = (fs::temp_directory_path() / "links-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        // A relay address the channel refuses: nothing leaves the test.
        desk.defaults.set(StoredKeys::relayBase, relayBase);
        AppServices services;
        auto made = std::make_unique<DeviceLinks>(desk.defaults, desk.clocks, DeviceLinks::Options{folder});
        links = made.get();
        services.links = std::move(made);
        app = desk.launch(std::move(services));
        // No troupe of its own: each test brings whom it needs.
        while (!app->world.creatures.empty())
            app->world.remove(app->world.creatures.front()->id);
        app->saveRoster();
    }
    ~LinkedDesk()
    {
        app.reset();
        fs::remove_all(folder);
    }
    void peerSays(nlohmann::json note)
    {
        note["v"] = 1;
        note["from"] = "peer";
        links->bridge().dispatch(note);
    }
    // Runs the delegate's delayed steps that are due after that many seconds.
    void after(double seconds)
    {
        desk.clocks.advance(seconds);
        app->runDueActions(desk.clocks.media());
    }
    // The walk notes this desk's link sealed onto the relay, once there is one.
    std::vector<nlohmann::json> walksOn(FakeRelay& relay)
    {
        const auto room = *links->bridge().room();
        const auto key = NoteSeal::key(*links->bridge().secret(), room);
        std::vector<nlohmann::json> walks;
        spinUntil([&] {
            walks.clear();
            for (const auto& m : relay.messages())
                if (const auto plain = NoteSeal::open(m["message"].get<std::string>(), key, room)) {
                    const auto note = nlohmann::json::parse(plain->begin(), plain->end());
                    if (note["type"] == "walk")
                        walks.push_back(note);
                }
            return !walks.empty();
        });
        return walks;
    }
};

}  // namespace

TEST(LinkNet, TheDoorwayOpensWhileThePeerWasHeardWithinNinetySeconds)
{
    LinkedDesk d;
    ASSERT_TRUE(d.links->createScreenLink("left"));
    d.links->updateDoor();
    EXPECT_FALSE(d.app->world.door());
    d.peerSays({{"type", "hello"}, {"device", "mac"}, {"reply", true}});
    EXPECT_EQ(d.app->world.door(), -1.0);
    d.desk.clocks.advance(89);
    d.links->updateDoor();
    EXPECT_EQ(d.app->world.door(), -1.0);
    d.desk.clocks.advance(1);
    d.links->updateDoor();
    EXPECT_FALSE(d.app->world.door());
    // The other side: +1.
    ASSERT_TRUE(d.links->createScreenLink("right"));
    d.peerSays({{"type", "hello"}, {"reply", true}});
    EXPECT_EQ(d.app->world.door(), 1.0);
    d.links->unlinkScreen();
    EXPECT_FALSE(d.app->world.door());
}

TEST(LinkNet, ACreatureCrossingOutIsRememberedAsAwayAndComesBackWithAPostcard)
{
    LinkedDesk d;
    ASSERT_TRUE(d.links->createScreenLink("right"));
    d.peerSays({{"type", "hello"}, {"device", "mac"}, {"reply", true}});
    d.app->addCreature("kindlet");
    auto creature = d.app->world.creatures.back();
    const Rect screen = d.app->world.screens.front();
    creature->pos.y = screen.y;  // feet at the bottom edge
    d.app->world.pantry = 1;     // too little for a gift
    d.links->crossOut(creature);
    EXPECT_TRUE(d.app->world.creatures.empty());
    EXPECT_EQ(d.desk.defaults.strings(StoredKeys::bridgeAway), std::vector<std::string>{"kindlet"});
    EXPECT_EQ(d.app->world.pantry, 1);

    d.links->arriveThroughBridge({"kindlet", 0.2, -60, 0, false, d.links->bridge().owner, std::nullopt});
    ASSERT_EQ(d.app->world.creatures.size(), 1u);
    EXPECT_EQ(d.desk.defaults.strings(StoredKeys::bridgeAway), std::vector<std::string>{});
    ASSERT_TRUE(d.app->world.postcard);
    EXPECT_EQ(d.app->world.postcard->from, "a friend's computer");
    EXPECT_TRUE(d.app->world.mailWaiting);
    EXPECT_TRUE(d.app->guests.empty());
    EXPECT_EQ(ShellTest::rosterOf(d.app->world), std::vector<std::string>{"kindlet"});
}

TEST(LinkNet, AFriendsCreatureIsAGuestWithAGiftUntilThePantryIsFull)
{
    LinkedDesk d;
    ASSERT_TRUE(d.links->createScreenLink("right"));
    d.peerSays({{"type", "hello"}, {"device", "mac"}, {"reply", true}});
    d.app->world.pantry = 5;
    d.links->arriveThroughBridge({"flurrie", 0, -60, 0, false, std::string("friendowner"), std::string("pumpkin")});
    EXPECT_EQ(d.app->world.pantry, 6);
    d.links->arriveThroughBridge({"kindlet", 0, -60, 0, false, std::string("friendowner"), std::string("tomato")});
    EXPECT_EQ(d.app->world.pantry, 6);
    EXPECT_EQ(d.app->guests.size(), 2u);
    EXPECT_FALSE(d.app->world.postcard);
    // Guests stay out of the saved roster.
    EXPECT_EQ(d.desk.defaults.strings("roster"), std::vector<std::string>{});
    // A guest going home carries its own owner and is not ours to wait for.
    const auto guest = d.app->world.creatures.front();
    d.links->crossOut(guest);
    EXPECT_EQ(d.app->guests.size(), 1u);
    EXPECT_EQ(d.desk.defaults.strings(StoredKeys::bridgeAway).value_or(std::vector<std::string>{}),
              std::vector<std::string>{});
    // At most six guests at once, whatever a peer sends.
    for (int i = 0; i < 10; ++i)
        d.links->arriveThroughBridge({"dandelet", 0, -60, 0, false, std::string("friendowner"), std::nullopt});
    EXPECT_EQ(d.app->guests.size(), DeviceLinks::maxGuests);
}

// The tick hands every creature past the doorway to the link: a friend's
// creature that walks out there goes home as the friend's.
TEST(LinkNet, AGuestWalkingOutThroughTheDoorwayGoesHomeAsTheFriends)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    LinkedDesk d(relay.base());
    ASSERT_TRUE(d.links->createScreenLink("right"));
    d.peerSays({{"type", "hello"}, {"device", "mac"}, {"reply", true}});
    d.app->world.pantry = 6;  // enough for a gift, were it one of ours
    d.links->arriveThroughBridge({"flurrie", 0, -60, 0, false, std::string("friendowner"), std::nullopt});
    ASSERT_EQ(d.app->guests.size(), 1u);

    // Settled in on the floor, then sent home through the doorway.
    const auto tick = [&d] {
        d.desk.clocks.advance(1.0 / 60);
        d.app->tick();
    };
    const auto guest = d.app->world.creatures.front();
    for (int i = 0; i < 600 && !guest->isGrounded(); ++i)
        tick();
    guest->arrivedAt = d.app->world.clock - 10;
    ASSERT_TRUE(d.app->world.sendThroughDoor(guest->id, true));
    for (int i = 0; i < 1200 && !d.app->world.creatures.empty(); ++i)
        tick();
    ASSERT_TRUE(d.app->world.creatures.empty());

    EXPECT_TRUE(d.app->guests.empty());
    EXPECT_TRUE(d.app->guestSince.empty());
    // Not ours: nothing waits for it to come back, and it takes no food.
    EXPECT_EQ(d.desk.defaults.strings(StoredKeys::bridgeAway).value_or(std::vector<std::string>{}),
              std::vector<std::string>{});
    EXPECT_EQ(d.app->world.pantry, 6);

    const auto walks = d.walksOn(relay);
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0]["owner"], "friendowner");
    EXPECT_EQ(walks[0]["species"], "flurrie");
    EXPECT_FALSE(walks[0].contains("gift"));
}

// However a guest leaves, it stops counting toward the visitors' limit. Sent
// off from the menu it walks home through the doorway as the friend's, so
// the friend's screen stops waiting for it; it never lands on our phone.
TEST(LinkNet, EveryWayAGuestLeavesForgetsIt)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    struct Way {
        const char* name;
        std::function<void(LinkedDesk&, std::int64_t)> leave;
        bool walksHome = true;
    };
    const std::vector<Way> ways{
        {"Send One Home",
         [](LinkedDesk& d, std::int64_t id) { d.app->runMenuAction(MenuAction::removeCreature, id); }},
        {"Send Everyone Home",
         [](LinkedDesk& d, std::int64_t) {
             d.app->runMenuAction(MenuAction::sendEveryoneHome, {});
             d.after(2);
             d.app->tick();  // the goodbyes are taken by the tick
         }},
        {"Send to Phone",
         [](LinkedDesk& d, std::int64_t id) {
             d.links->sendToPhone(id);
             d.after(1);
         }},
        {"gone some other way, past its stay",
         [](LinkedDesk& d, std::int64_t id) {
             d.app->world.remove(id);  // as the ferry takes its riders
             d.desk.clocks.advance(300);
             d.peerSays({{"type", "hello"}, {"device", "mac"}});  // still heard from
             d.app->friendVisits();
         },
         false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        LinkedDesk d(relay.base());
        ASSERT_TRUE(d.links->createScreenLink("right"));
        d.peerSays({{"type", "hello"}, {"device", "mac"}, {"reply", true}});
        d.links->arriveThroughBridge({"flurrie", 0, -60, 0, false, std::string("friendowner"), std::nullopt});
        ASSERT_EQ(d.app->guests.size(), 1u);
        way.leave(d, d.app->world.creatures.front()->id);
        EXPECT_TRUE(d.app->world.creatures.empty());
        EXPECT_TRUE(d.app->guests.empty());
        EXPECT_TRUE(d.app->guestSince.empty());
        EXPECT_EQ(d.desk.defaults.strings(StoredKeys::onPhone).value_or(std::vector<std::string>{}),
                  std::vector<std::string>{});
        EXPECT_EQ(d.desk.defaults.strings(StoredKeys::bridgeAway).value_or(std::vector<std::string>{}),
                  std::vector<std::string>{});
        if (!way.walksHome)
            continue;
        const auto walks = d.walksOn(relay);
        ASSERT_EQ(walks.size(), 1u);
        EXPECT_EQ(walks[0]["owner"], "friendowner");
        EXPECT_EQ(walks[0]["species"], "flurrie");
    }
}

// Nothing walks back in over a link that is undone: ours over there come
// home at once, and are in the troupe the next start brings out.
TEST(LinkNet, UnlinkingBringsOursHomeFromOverTheLinkForGood)
{
    LinkedDesk d;
    ASSERT_TRUE(d.links->createScreenLink("right"));
    d.peerSays({{"type", "hello"}, {"device", "mac"}, {"reply", true}});
    d.app->addCreature("flurrie");
    d.app->addCreature("kindlet");
    const auto kindlet = d.app->world.creatures.back();
    d.links->crossOut(kindlet);
    ASSERT_EQ(d.desk.defaults.strings(StoredKeys::bridgeAway), std::vector<std::string>{"kindlet"});
    d.desk.defaults.set(StoredKeys::onPhone, std::vector<std::string>{"dandelet"});

    d.app->runMenuAction(MenuAction::unlinkScreen, {});
    EXPECT_FALSE(d.desk.defaults.contains(StoredKeys::bridgeAway));
    EXPECT_EQ(d.desk.defaults.strings(StoredKeys::onPhone), std::vector<std::string>{"dandelet"});
    EXPECT_EQ(ShellTest::rosterOf(d.app->world), (std::vector<std::string>{"flurrie", "kindlet"}));

    d.app->applicationWillTerminate();
    d.app.reset();
    d.links = nullptr;
    d.app = d.desk.launch();
    EXPECT_EQ(ShellTest::rosterOf(d.app->world), (std::vector<std::string>{"flurrie", "kindlet"}));
}

// A friend's creature visiting here walks home when this program quits, and
// when the link ends; the other side's end of the link lets ours go there.
TEST(LinkNet, GuestsGoHomeWhenTheProgramQuitsOrTheLinkEnds)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    struct Way {
        const char* name;
        std::function<void(LinkedDesk&)> end;
        bool toldTheEnd;
    };
    const std::vector<Way> ways{
        {"quit", [](LinkedDesk& d) { d.app->applicationWillTerminate(); }, false},
        {"unlink", [](LinkedDesk& d) { d.app->runMenuAction(MenuAction::unlinkScreen, {}); }, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        LinkedDesk d(relay.base());
        ASSERT_TRUE(d.links->createScreenLink("right"));
        d.peerSays({{"type", "hello"}, {"device", "mac"}, {"reply", true}});
        const auto room = *d.links->bridge().room();
        const auto key = NoteSeal::key(*d.links->bridge().secret(), room);
        d.links->arriveThroughBridge({"flurrie", 0, -60, 0, false, std::string("friendowner"), std::nullopt});
        ASSERT_EQ(d.app->guests.size(), 1u);
        way.end(d);
        EXPECT_TRUE(d.app->guests.empty());
        EXPECT_TRUE(d.app->world.creatures.empty());
        std::vector<nlohmann::json> walks, ends;
        ASSERT_TRUE(spinUntil([&] {
            walks.clear();
            ends.clear();
            for (const auto& m : relay.messages())
                if (m["topic"] == "tuftkins-room-" + room)
                    if (const auto plain = NoteSeal::open(m["message"].get<std::string>(), key, room)) {
                        const auto note = nlohmann::json::parse(plain->begin(), plain->end());
                        (note["type"] == "walk" ? walks : ends).push_back(note);
                    }
            return !walks.empty() && (!way.toldTheEnd || !ends.empty());
        }));
        ASSERT_EQ(walks.size(), 1u);
        EXPECT_EQ(walks[0]["owner"], "friendowner");
        EXPECT_EQ(walks[0]["species"], "flurrie");
        if (way.toldTheEnd) {
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends[0]["type"], "unlink");
            EXPECT_EQ(ends[0]["owner"], d.links->bridge().owner);
        }
    }

    // The friend ends the link: its creatures here went home with it.
    LinkedDesk d;
    ASSERT_TRUE(d.links->createScreenLink("right"));
    d.peerSays({{"type", "hello"}, {"device", "mac"}, {"reply", true}});
    d.links->arriveThroughBridge({"flurrie", 0, -60, 0, false, std::string("friendowner"), std::nullopt});
    d.links->arriveThroughBridge({"kindlet", 0, -60, 0, false, std::string("otherfriend"), std::nullopt});
    ASSERT_EQ(d.app->guests.size(), 2u);
    d.peerSays({{"type", "unlink"}, {"owner", "friendowner"}});
    ASSERT_EQ(d.app->guests.size(), 1u);
    EXPECT_EQ(d.app->guests.begin()->second, "otherfriend");
    EXPECT_EQ(ShellTest::rosterOf(d.app->world), std::vector<std::string>{"kindlet"});
}

TEST(LinkNet, FriendTintsAreBrightFnvColours)
{
    EXPECT_EQ(DeviceLinks::friendTint("abcdefghij"), 0xE85EF2u);
    for (const char* owner : {"", "a", "zzzzzzzzzz"}) {
        const auto tint = DeviceLinks::friendTint(owner);
        EXPECT_EQ(tint & 0x404040u, 0x404040u) << owner;
        EXPECT_EQ(tint & ~0xffffffu, 0u) << owner;
    }
}

TEST(LinkNet, APhoneArrivalBringsTheCreatureAndItsHarvestHome)
{
    LinkedDesk d;
    d.desk.defaults.set(StoredKeys::onPhone, std::vector<std::string>{"kindlet", "flurrie", "kindlet"});
    std::vector<Plant> harvest(5);
    harvest[0].golden = true;
    d.links->arriveFromPhone({"kindlet", harvest});
    // One arrival takes one entry: the second kindlet is still on the phone.
    EXPECT_EQ(d.desk.defaults.strings(StoredKeys::onPhone), (std::vector<std::string>{"flurrie", "kindlet"}));
    EXPECT_TRUE(d.app->world.creatures.empty());
    d.after(0.5);
    ASSERT_EQ(d.app->world.creatures.size(), 1u);
    EXPECT_EQ(ShellTest::rosterOf(d.app->world), std::vector<std::string>{"kindlet"});
    // An unloaded species stays on the phone.
    d.links->arriveFromPhone({"ghostkin", {}});
    EXPECT_EQ(d.desk.defaults.strings(StoredKeys::onPhone), (std::vector<std::string>{"flurrie", "kindlet"}));
}

// Whoever can write to the link (the relay, a peer that holds the secret) can
// send arrivals: each brings out a creature only for one of ours that is
// away there, one for each, however many notes come.
TEST(LinkNet, ArrivalsBringBackOnlyTheCreaturesThatAreAway)
{
    struct Case {
        const char* name;
        const char* awayKey;
        std::function<void(LinkedDesk&)> flood;
    };
    const std::vector<Case> cases{
        {"phone notes", StoredKeys::onPhone,
         [](LinkedDesk& d) {
             for (int i = 0; i < 20; ++i)
                 for (const char* species : {"kindlet", "flurrie", "dandelet"})
                     d.links->arriveFromPhone({species, std::vector<Plant>(30)});
         }},
        {"walks claiming our owner id", StoredKeys::bridgeAway,
         [](LinkedDesk& d) {
             for (int i = 0; i < 20; ++i)
                 for (const char* species : {"kindlet", "flurrie", "dandelet"})
                     d.links->arriveThroughBridge({species, 0, -60, 0, false, d.links->bridge().owner, std::nullopt});
         }},
        {"walks with no owner", StoredKeys::bridgeAway,
         [](LinkedDesk& d) {
             for (int i = 0; i < 20; ++i)
                 for (const char* species : {"kindlet", "flurrie", "dandelet"})
                     d.links->arriveThroughBridge({species, 0, -60, 0, false, std::nullopt, std::nullopt});
         }},
        {"ferries", StoredKeys::bridgeAway,
         [](LinkedDesk& d) {
             for (int i = 0; i < 20; ++i) {
                 d.links->ferryArrivesThroughBridge({"kindlet", "flurrie", "dandelet"}, 0.5);
                 d.after(120);  // the ferry has sailed off again
                 d.app->tick();
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedDesk d;
        ASSERT_TRUE(d.links->createScreenLink("right"));
        d.peerSays({{"type", "hello"}, {"device", "mac"}, {"reply", true}});
        d.desk.defaults.set(c.awayKey, std::vector<std::string>{"kindlet", "kindlet", "mossling"});
        c.flood(d);
        d.after(2);
        std::vector<std::string> out = ShellTest::rosterOf(d.app->world);
        std::sort(out.begin(), out.end());
        EXPECT_EQ(out, (std::vector<std::string>{"kindlet", "kindlet"}));
        EXPECT_TRUE(d.app->guests.empty());
        EXPECT_EQ(d.desk.defaults.strings(c.awayKey), std::vector<std::string>{"mossling"});
        EXPECT_EQ(d.desk.defaults.strings("roster"), (std::vector<std::string>{"kindlet", "kindlet"}));
    }
}

TEST(LinkNet, AFerryCarryingAFriendsCreatureHomeCountsOnlyOursAway)
{
    LinkedDesk d;
    d.app->addCreature("kindlet");
    const std::int64_t ours = d.app->world.creatures.back()->id;
    d.app->addCreature("flurrie");
    const std::int64_t guest = d.app->world.creatures.back()->id;
    d.app->guestArrived(guest, "a friend");
    // The ferry sails off with both aboard.
    d.app->world.remove(ours);
    d.app->world.remove(guest);
    d.links->ferryCrossedOut({"kindlet", "flurrie"}, {ours, guest}, 0.5);
    EXPECT_EQ(d.desk.defaults.strings(StoredKeys::bridgeAway), std::vector<std::string>{"kindlet"});
    EXPECT_FALSE(d.app->guests.contains(guest));
}

TEST(LinkNet, CrossingOutSendsTheHeightAboveTheFloorAndTheFerrySailsEvenEmpty)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    LinkedDesk d(relay.base());
    ASSERT_TRUE(d.links->createScreenLink("right"));
    d.peerSays({{"type", "hello"}, {"reply", true}});  // a tablet: no gifts
    const Rect screen = d.app->world.screens.front();
    d.app->world.pantry = 6;
    for (const double feet : {screen.y, screen.y + screen.h - 40}) {
        d.app->addCreature("kindlet");
        auto c = d.app->world.creatures.back();
        c->pos.y = feet;
        d.links->crossOut(c);
    }
    d.links->ferryCrossedOut({}, {}, 0.25);
    EXPECT_EQ(d.desk.defaults.strings(StoredKeys::bridgeAway), (std::vector<std::string>{"kindlet", "kindlet"}));
    EXPECT_EQ(d.app->world.pantry, 6);

    const auto room = *d.links->bridge().room();
    const auto key = NoteSeal::key(*d.links->bridge().secret(), room);
    std::vector<nlohmann::json> walks, ferries;
    ASSERT_TRUE(spinUntil([&] {
        walks.clear();
        ferries.clear();
        for (const auto& m : relay.messages()) {
            const auto plain = NoteSeal::open(m["message"].get<std::string>(), key, room);
            if (!plain)
                continue;
            const auto note = nlohmann::json::parse(plain->begin(), plain->end());
            if (note["type"] == "walk")
                walks.push_back(note);
            if (note["type"] == "visitor")
                ferries.push_back(note);
        }
        return walks.size() == 2 && ferries.size() == 1;
    }));
    std::vector<double> heights;
    for (const auto& w : walks) {
        heights.push_back(w["y"].get<double>());
        EXPECT_EQ(w["owner"], d.links->bridge().owner);
        EXPECT_FALSE(w.contains("gift"));
        EXPECT_EQ(w["to"], "left");
    }
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(ferries[0]["riders"], nlohmann::json::array());
    EXPECT_EQ(ferries[0]["kind"], "ferry");
    EXPECT_EQ(ferries[0]["y"], 0.25);
}

TEST(LinkNet, AHarvestOfMoreThanFourPlantsIsToldInShort)
{
    std::vector<Plant> harvest(5);
    harvest[0].golden = true;
    harvest[1].kind = PlantKind::cherryBlossom;
    EXPECT_EQ(DeviceLinks::homecomingText({}), "I'm back! 📱→💻");
    EXPECT_EQ(DeviceLinks::homecomingText(harvest), "I'm back! Grew: golden tulip, cherry blossom, tulip, tulip…");
    harvest.pop_back();
    EXPECT_EQ(DeviceLinks::homecomingText(harvest), "I'm back! Grew: golden tulip, cherry blossom, tulip, tulip");
}

// The coding sessions' states reach a linked Terrarium through the board:
// the agent's hook events go in at the control interface, sealed status
// notes come out at the relay, and the project's alias is kept for the next run.
TEST(LinkNet, CodingSessionsReachALinkedTerrariumBoard)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    LinkedDesk d(relay.base());
    ASSERT_TRUE(d.links->createScreenLink("right"));
    d.peerSays({{"type", "hello"}, {"terrarium", true}, {"reply", true}});

    const auto room = *d.links->bridge().room();
    const auto key = NoteSeal::key(*d.links->bridge().secret(), room);
    const auto statuses = [&] {
        std::vector<nlohmann::json> out;
        for (const auto& m : relay.messages()) {
            const auto plain = NoteSeal::open(m["message"].get<std::string>(), key, room);
            if (!plain)
                continue;
            const auto note = nlohmann::json::parse(plain->begin(), plain->end());
            if (note["type"] == "status")
                out.push_back(note);
        }
        return out;
    };
    const auto hook = [&](const std::string& event) {
        d.app->control.handleControl("POST", "/claude",
                                     {{"event", event}, {"session", "a1"}, {"project", "tuftproj"}});
    };

    // A Terrarium that just said hello gets the board as it is: empty.
    ASSERT_TRUE(spinUntil([&] { return statuses().size() == 1; }));
    EXPECT_EQ(statuses()[0]["sessions"], nlohmann::json::array());

    hook("start");
    ASSERT_TRUE(spinUntil([&] { return statuses().size() == 2; }));
    const auto first = statuses()[1];
    ASSERT_EQ(first["sessions"].size(), 1u);
    // Names stay hidden unless the user shows them: the alias stands in.
    EXPECT_EQ(first["sessions"][0]["project"], "Project 1");
    EXPECT_EQ(first["sessions"][0]["state"], "thinking");
    EXPECT_EQ(*d.desk.defaults.find("terrarium.aliases"), (nlohmann::json{{"tuftproj", 1}}));

    // The same state again is no change; the next one is.
    hook("tool");
    hook("attention");
    ASSERT_TRUE(spinUntil([&] { return statuses().size() >= 3; }));
    hook("end");
    ASSERT_TRUE(spinUntil([&] { return statuses().size() >= 4; }));
    const auto notes = statuses();
    ASSERT_EQ(notes.size(), 4u);
    std::multiset<std::size_t> sessionCounts;
    for (std::size_t i = 2; i < notes.size(); ++i)
        sessionCounts.insert(notes[i]["sessions"].size());
    // The last two may reach the relay in either order: waiting, then gone.
    EXPECT_EQ(sessionCounts, (std::multiset<std::size_t>{0, 1}));
}
