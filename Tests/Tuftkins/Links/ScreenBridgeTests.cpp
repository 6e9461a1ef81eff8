// The screen link's rules, fed sealed notes directly (the relay is one that
// takes nothing) or, for what it sends, through the fake relay.
#include "Links/ScreenBridge.h"

#include "Defaults.h"
#include "Link/TerrariumNote.h"
#include "LinkTestSupport.h"
#include "Links/Secrets.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>

#include <regex>

#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct BridgeRig {
    fs::path folder;
    Defaults defaults;
    Secrets secrets;
    std::unique_ptr<RelayChannel> relay;
    double now = 1'700'000'000;
    std::vector<std::function<void()>> beats;
    std::unique_ptr<ScreenBridge> bridge;
    std::vector<ScreenBridge::Walk> walks;
    std::vector<std::pair<std::vector<std::string>, double>> ferries;
    int statuses = 0;

    static fs::path makeFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "bridge-XXXXXX").string();
        return ::mkdtemp(pattern.data());
    }

    explicit BridgeRig(std::string relayBase = "http://relay.invalid")
        : folder(makeFolder()), secrets(folder / "Tuftkins"),
          relay((ensureLinkApplication(), std::make_unique<RelayChannel>(std::move(relayBase))))
    {
        bridge = std::make_unique<ScreenBridge>(ScreenBridge::Env{
            defaults, secrets, *relay, [this] { return now; }, nullptr,
            [this](double, std::function<void()> action) {
                beats.push_back(std::move(action));
                return std::function<void()>([] {});
            },
            "https://pages.example/tuftkins/web/", [](const std::string&) { return std::optional<std::string>("QR"); }});
        bridge->onWalk = [this](const ScreenBridge::Walk& w) { walks.push_back(w); };
        bridge->onFerry = [this](const std::vector<std::string>& r, double y) { ferries.emplace_back(r, y); };
        bridge->onStatus = [this] { ++statuses; };
    }
    ~BridgeRig()
    {
        bridge.reset();
        fs::remove_all(folder);
    }

    // A relay line carrying the note sealed under the link's room and secret.
    std::string line(nlohmann::json note, const std::string& id = {})
    {
        if (!note.contains("v"))
            note["v"] = 1;
        if (!note.contains("from"))
            note["from"] = "peerdev1";
        // The time it was sealed: now, unless given (null: none).
        if (!note.contains("t"))
            note["t"] = static_cast<std::int64_t>(now);
        else if (note["t"].is_null())
            note.erase("t");
        const auto room = *bridge->room();
        const auto sealed = *NoteSeal::seal(note.dump(), NoteSeal::key(*bridge->secret(), room), room,
                                            NoteSeal::newNonce());
        nlohmann::json out = {{"event", "message"}, {"message", sealed}};
        if (!id.empty())
            out["id"] = id;
        return out.dump();
    }
};

}  // namespace

TEST(ScreenBridge, CreateStoresARoomASideAndAPrivateSecret)
{
    BridgeRig rig;
    EXPECT_FALSE(rig.bridge->linked());
    EXPECT_EQ(rig.bridge->opposite(), "right");
    ASSERT_TRUE(rig.bridge->create("top"));
    EXPECT_EQ(rig.bridge->side(), "right");
    EXPECT_EQ(rig.bridge->opposite(), "left");
    const auto room = *rig.bridge->room();
    const auto secret = *rig.bridge->secret();
    EXPECT_EQ(room.size(), 12u);
    EXPECT_EQ(secret.size(), 26u);
    EXPECT_EQ(rig.bridge->friendCode(), room + "-" + secret);
    EXPECT_EQ(rig.bridge->inviteURL(),
              "https://pages.example/tuftkins/web/?room=" + room + "&side=left#k=" + secret);
    EXPECT_EQ(rig.bridge->invite(true),
              "https://pages.example/tuftkins/web/terrarium.html?room=" + room + "&side=left#k=" + secret);
    EXPECT_EQ(Secrets(rig.folder / "Tuftkins").get("bridge.secret"), secret);
    struct stat info {};
    ::stat((rig.folder / "Tuftkins" / "secrets.json").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The secret is not in the settings.
    EXPECT_EQ(rig.defaults.find("bridge.secret"), nullptr);
    ASSERT_TRUE(rig.bridge->create("left"));
    EXPECT_EQ(rig.bridge->side(), "left");
    EXPECT_NE(*rig.bridge->room(), room);
}

TEST(ScreenBridge, ASecretThatCannotBeStoredMakesNoLink)
{
    BridgeRig rig;
    fs::create_directories(rig.folder / "Tuftkins" / "secrets.json");
    EXPECT_FALSE(rig.bridge->create("left"));
    EXPECT_FALSE(rig.bridge->linked());
}

TEST(ScreenBridge, FriendCodesNeedARoomAndALongSecret)
{
    const std::string secret16 = "abcdefghjk234567";
    const struct {
        std::string code;
        std::optional<std::string> room;
    } cases[] = {
        {"  ABCD2345-" + secret16 + "\n", "abcd2345"},
        {"--abcd2345-" + secret16, "abcd2345"},
        {"abcd2345-" + secret16.substr(1), std::nullopt},  // 15-character secret
        {"abcd2345", std::nullopt},                          // no secret: never unsealed
        {"abcd234-" + secret16, std::nullopt},               // 7-character room
        {std::string(25, 'a') + "-" + secret16, std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        BridgeRig rig;
        EXPECT_EQ(rig.bridge->join(c.code), c.room.has_value()) << c.code;
        EXPECT_EQ(rig.bridge->room(), c.room) << c.code;
        if (c.room) {
            EXPECT_EQ(rig.bridge->side(), "left");
            EXPECT_EQ(rig.bridge->secret(), secret16);
        }
    }
}

TEST(ScreenBridge, WalksAndVisitorsForThisSideArrive)
{
    BridgeRig rig;
    ASSERT_TRUE(rig.bridge->create("right"));
    rig.bridge->handleLine(rig.line({{"type", "walk"}, {"to", "right"}, {"species", "mossbun"}, {"vx", 70},
                                     {"air", true}, {"owner", std::string(30, 'o')}, {"gift", "pumpkin"}}));
    rig.bridge->handleLine(rig.line({{"type", "walk"}, {"to", "left"}, {"species", "kindlet"}}));
    rig.bridge->handleLine(rig.line({{"type", "walk"}, {"species", "kindlet"}}));
    rig.bridge->handleLine(rig.line({{"type", "walk"}, {"to", "right"}, {"species", std::string(40, 'k')}}));
    rig.bridge->handleLine(rig.line({{"type", "walk"}, {"to", "right"}, {"species", std::string(39, 'k')},
                                     {"gift", "diamond"}}));
    ASSERT_EQ(rig.walks.size(), 2u);
    EXPECT_EQ(rig.walks[0].species, "mossbun");
    EXPECT_EQ(rig.walks[0].y, 0);
    EXPECT_EQ(rig.walks[0].vx, 70);
    EXPECT_TRUE(rig.walks[0].air);
    EXPECT_EQ(rig.walks[0].owner, std::string(24, 'o'));
    EXPECT_EQ(rig.walks[0].gift, "pumpkin");
    EXPECT_FALSE(rig.walks[1].gift);
    ASSERT_TRUE(rig.bridge->peerSeen);

    rig.bridge->handleLine(rig.line({{"type", "visitor"}, {"kind", "ferry"}, {"to", "right"},
                                     {"riders", {"a", std::string(40, 'x'), 3, "b", "c", "d", "e"}}}));
    rig.bridge->handleLine(rig.line({{"type", "visitor"}, {"kind", "boat"}, {"to", "right"}, {"riders", {"a"}}}));
    ASSERT_EQ(rig.ferries.size(), 1u);
    EXPECT_EQ(rig.ferries[0].first, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(rig.ferries[0].second, 0.5);
}

TEST(ScreenBridge, OnlyIntactNotesOfThePeerAreTakenAndEachOnlyOnce)
{
    BridgeRig rig;
    ASSERT_TRUE(rig.bridge->create("right"));
    const auto walk = rig.line({{"type", "walk"}, {"to", "right"}, {"species", "mossbun"}}, "relay-1");
    rig.bridge->handleLine(walk);
    // The next attempt replays the last 30 s: the same note comes again.
    rig.bridge->handleLine(walk);
    rig.now += 20;
    rig.bridge->handleLine(walk);
    EXPECT_EQ(rig.walks.size(), 1u);
    // Plain notes, our own notes, other versions and junk change nothing.
    const std::string plain =
        nlohmann::json{{"event", "message"},
                       {"message", R"({"v":1,"from":"peer","type":"walk","to":"right","species":"x"})"}}
            .dump();
    for (const auto& junk : {plain, rig.line({{"type", "walk"}, {"to", "right"}, {"species", "x"}, {"from", rig.bridge->device}}),
                             rig.line({{"type", "walk"}, {"to", "right"}, {"species", "x"}, {"v", 2}}),
                             std::string("not json"), std::string(R"({"event":"keepalive"})")})
        rig.bridge->handleLine(junk);
    EXPECT_EQ(rig.walks.size(), 1u);
    // Without its secret the link reads nothing.
    const auto sealedWalk = rig.line({{"type", "walk"}, {"to", "right"}, {"species", "kindlet"}});
    fs::remove(rig.folder / "Tuftkins" / "secrets.json");
    rig.bridge->unlink();
    rig.defaults.set(StoredKeys::bridgeRoom, "abcd2345efgh");
    rig.defaults.set(StoredKeys::bridgeSide, "right");
    rig.bridge->handleLine(sealedWalk);
    EXPECT_EQ(rig.walks.size(), 1u);
}

// The relay keeps notes for hours: one sealed longer ago than the replay
// memory (or as far ahead) is never taken, however it comes again.
TEST(ScreenBridge, ANoteIsTakenOnlyNearTheTimeSealedIntoIt)
{
    BridgeRig rig;
    ASSERT_TRUE(rig.bridge->create("right"));
    const nlohmann::json walk = {{"type", "walk"}, {"to", "right"}, {"species", "mossbun"}};
    const double now = rig.now;
    struct Case {
        nlohmann::json t;  // null: none
        bool taken;
    };
    const std::vector<Case> cases{
        {now, true},
        {now - ScreenBridge::replayMemory, true},
        {now - ScreenBridge::replayMemory - 1, false},
        {now + ScreenBridge::replayMemory, true},
        {now + ScreenBridge::replayMemory + 1, false},
        {nullptr, false},
        {"1700000000", false},
        {-1e308, false},
    };
    for (const Case& c : cases) {
        nlohmann::json note = walk;
        note["t"] = c.t;
        const auto before = rig.walks.size();
        rig.bridge->handleLine(rig.line(note));
        EXPECT_EQ(rig.walks.size() - before, c.taken ? 1u : 0u) << c.t.dump();
    }

    // Fresh when it came; the same note again once the memory has passed.
    const std::string fresh = rig.line(walk);
    rig.bridge->handleLine(fresh);
    const auto taken = rig.walks.size();
    rig.now += ScreenBridge::replayMemory + 1;
    rig.bridge->handleLine(fresh);
    rig.now += 3600;
    rig.bridge->handleLine(fresh);
    EXPECT_EQ(rig.walks.size(), taken);
}

// A start replays the link's last 30 s: a walk the last run took is not
// taken again, so it brings no second creature.
TEST(ScreenBridge, ANoteTakenBeforeARestartIsNotTakenAgain)
{
    BridgeRig rig;
    ASSERT_TRUE(rig.bridge->create("right"));
    const std::string walk = rig.line({{"type", "walk"}, {"to", "right"}, {"species", "inklet"}}, "relay-7");
    const std::string ferry =
        rig.line({{"type", "visitor"}, {"kind", "ferry"}, {"to", "right"}, {"riders", {"inklet"}}}, "relay-8");
    const std::string hello = rig.line({{"type", "hello"}, {"reply", true}}, "relay-9");
    for (const auto& line : {walk, ferry, hello})
        rig.bridge->handleLine(line);
    ASSERT_EQ(rig.walks.size(), 1u);
    ASSERT_EQ(rig.ferries.size(), 1u);

    rig.now += 20;
    rig.bridge = std::make_unique<ScreenBridge>(ScreenBridge::Env{
        rig.defaults, rig.secrets, *rig.relay, [&rig] { return rig.now; }, nullptr,
        [](double, std::function<void()>) { return std::function<void()>([] {}); }, "https://pages.example/", nullptr});
    rig.bridge->onWalk = [&rig](const ScreenBridge::Walk& w) { rig.walks.push_back(w); };
    rig.bridge->onFerry = [&rig](const std::vector<std::string>& r, double y) { rig.ferries.emplace_back(r, y); };
    for (const auto& line : {walk, ferry})
        rig.bridge->handleLine(line);
    EXPECT_EQ(rig.walks.size(), 1u);
    EXPECT_EQ(rig.ferries.size(), 1u);
    // A new note still comes in; the record forgets what the memory has passed.
    rig.bridge->handleLine(rig.line({{"type", "walk"}, {"to", "right"}, {"species", "mossbun"}}));
    EXPECT_EQ(rig.walks.size(), 2u);
    rig.now += ScreenBridge::replayMemory + 1;
    rig.bridge->handleLine(rig.line({{"type", "walk"}, {"to", "right"}, {"species", "kindlet"}}));
    const nlohmann::json* acted = rig.defaults.find(StoredKeys::bridgeActed);
    ASSERT_NE(acted, nullptr);
    EXPECT_EQ(acted->size(), 1u) << acted->dump();
}

TEST(ScreenBridge, UnlinkForgetsTheLinkButNotTheAwayListHabitatOrOwner)
{
    BridgeRig rig;
    ASSERT_TRUE(rig.bridge->create("left"));
    rig.defaults.set(StoredKeys::bridgeAway, std::vector<std::string>{"mossbun"});
    rig.defaults.set(StoredKeys::bridgeHabitat, "https://desk.example/home/");
    const std::string owner = rig.bridge->owner;
    rig.statuses = 0;
    rig.bridge->unlink();
    EXPECT_EQ(rig.statuses, 1);
    EXPECT_FALSE(rig.bridge->linked());
    EXPECT_FALSE(rig.bridge->secret());
    EXPECT_FALSE(Secrets(rig.folder / "Tuftkins").get("bridge.secret"));
    EXPECT_TRUE(rig.defaults.contains(StoredKeys::bridgeAway));
    EXPECT_TRUE(rig.defaults.contains(StoredKeys::bridgeHabitat));
    EXPECT_EQ(rig.defaults.string(StoredKeys::bridgeOwner), owner);
    const std::string noLink = rig.bridge->linkPage(false);
    EXPECT_NE(noLink.find("<p>No screen linked. Use the Tuftkins menu → Link Another Screen.</p>"), std::string::npos);
    EXPECT_NE(noLink.find("<style>"), std::string::npos) << "the page has the link pages' look";
}

TEST(ScreenBridge, OnlyAnHttpsHabitatTakesThePlaceOfTheCompanionPagesAndPagesEscapeIt)
{
    BridgeRig rig;
    ASSERT_TRUE(rig.bridge->create("right"));
    const auto room = *rig.bridge->room();
    rig.defaults.set(StoredKeys::bridgeHabitat, "http://desk.example/");
    EXPECT_EQ(rig.bridge->inviteURL()->rfind("https://pages.example/", 0), 0u);
    rig.defaults.set(StoredKeys::bridgeHabitat, "https://desk.example/t?a=1&b='2'");
    EXPECT_EQ(rig.bridge->invite(true),
              "https://desk.example/t?a=1&b='2'?room=" + room + "&side=left#k=" + *rig.bridge->secret());
    const auto page = rig.bridge->linkPage(false);
    EXPECT_EQ(page.find("b='2'"), std::string::npos);
    EXPECT_NE(page.find("a=1&amp;b=&#39;2&#39;?room=" + room + "&amp;side=left"), std::string::npos);
    EXPECT_NE(page.find("Waiting for the other screen to open the link…"), std::string::npos);
    EXPECT_NE(page.find("sealed with a key that's only in this code"), std::string::npos);
    // The command to type is never broken inside a word, as the address may be.
    EXPECT_NE(page.find("<code class=\"command\">tuftkin cross</code>"), std::string::npos);
    EXPECT_NE(page.find("code.command{word-break:normal;white-space:nowrap}"), std::string::npos);
}

TEST(ScreenBridge, ThePagesSpeakOfATabletAndThisComputer)
{
    BridgeRig rig;
    ASSERT_TRUE(rig.bridge->create("right"));
    const std::regex foreign(R"(\b(Mac|iPad|iPhone|Safari)\b)");
    const std::string link = rig.bridge->linkPage(false);
    const std::string terrarium = rig.bridge->terrariumPage(*rig.bridge->inviteURL());
    for (const std::string& page : {link, terrarium}) {
        std::smatch word;
        EXPECT_FALSE(std::regex_search(page, word, foreign)) << word.str();
    }
    EXPECT_NE(link.find("Put your tablet (or phone) against the <b>"), std::string::npos);
    EXPECT_NE(link.find("</b> edge of your computer, point its camera"), std::string::npos);
    EXPECT_NE(terrarium.find("<h1>Make this tablet a Terrarium</h1>"), std::string::npos);
}

TEST(ScreenBridge, TheDoorwayPeerCountsForNinetySeconds)
{
    BridgeRig rig;
    ASSERT_TRUE(rig.bridge->create("right"));
    rig.bridge->handleLine(rig.line({{"type", "hello"}, {"device", "mac"}, {"reply", true}}));
    EXPECT_TRUE(rig.bridge->peerIsMac);
    rig.now += 89;
    EXPECT_TRUE(rig.bridge->peerFresh());
    rig.now += 1;
    EXPECT_FALSE(rig.bridge->peerFresh());
}

// What the link sends, read back from the fake relay and opened by the Node peer.
TEST(LinkNet, HellosAndStatusNotesGoOutSealed)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    BridgeRig rig(relay.base());
    rig.bridge->status = [] { return std::optional<nlohmann::json>(TerrariumStatus{}.json()); };
    ASSERT_TRUE(rig.bridge->create("right"));
    // On opening it says hello.
    ASSERT_TRUE(spinUntil([&] { return relay.messages().size() == 1; }));
    // A Terrarium's hello without "reply": a reply hello, then the status.
    rig.bridge->dispatch({{"type", "hello"}, {"terrarium", true}, {"v", 1}, {"from", "tablet"}});
    ASSERT_TRUE(spinUntil([&] { return relay.messages().size() == 3; }));
    // A later reply hello from the same Terrarium brings no status.
    rig.bridge->dispatch({{"type", "hello"}, {"terrarium", true}, {"reply", true}});
    rig.bridge->sendStatus(TerrariumStatus{}.json());
    ASSERT_TRUE(spinUntil([&] { return relay.messages().size() == 4; }));
    rig.now += 90;
    rig.bridge->sendStatus(TerrariumStatus{}.json());
    rig.bridge->cross({{"type", "walk"}, {"species", "mossbun"}});
    ASSERT_TRUE(spinUntil([&] { return relay.messages().size() == 5; }));

    const auto room = *rig.bridge->room();
    const auto key = NoteSeal::key(*rig.bridge->secret(), room);
    std::vector<nlohmann::json> notes;
    for (const auto& m : relay.messages()) {
        EXPECT_EQ(m["topic"], "tuftkins-room-" + room);
        const auto plain = NoteSeal::open(m["message"].get<std::string>(), key, room);
        ASSERT_TRUE(plain) << m["message"];
        notes.push_back(nlohmann::json::parse(plain->begin(), plain->end()));
    }
    // The first hello went out alone; the rest may reach the relay in any order.
    EXPECT_EQ(notes[0]["type"], "hello");
    EXPECT_FALSE(notes[0].contains("reply"));
    EXPECT_EQ(notes[0]["device"], "mac");
    std::multiset<std::string> kinds;
    for (std::size_t i = 1; i < notes.size(); ++i)
        kinds.insert(notes[i]["type"].get<std::string>() + (notes[i].contains("reply") ? "+reply" : ""));
    EXPECT_EQ(kinds, (std::multiset<std::string>{"hello+reply", "status", "status", "walk"}));
    const auto walk = std::find_if(notes.begin(), notes.end(), [](const auto& n) { return n["type"] == "walk"; });
    EXPECT_EQ((*walk)["to"], "left");
    EXPECT_EQ((*walk)["from"], rig.bridge->device);
}

TEST(LinkNet, TheNodePeersSealedWalkBringsACreatureInAndOursOpensThere)
{
    ensureLinkApplication();
    if (std::system("node --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no node";
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    BridgeRig rig(relay.base());
    ASSERT_TRUE(rig.bridge->create("right"));
    ASSERT_TRUE(spinUntil([&] { return rig.bridge->connected; }));
    const auto room = *rig.bridge->room();
    const auto secret = *rig.bridge->secret();
    const std::string peer = TUFTKINS_SOURCE_DIR "/Tests/Support/note_peer.js";
    const std::string walk = R"({"v":1,"from":"nodepeer","type":"walk","to":"right","species":"mossbun","y":0.5})";
    ASSERT_EQ(std::system(("node " + peer + " publish " + relay.base() + " " + secret + " " + room + " '" + walk + "'")
                              .c_str()),
              0);
    rig.now = static_cast<double>(std::time(nullptr));
    ASSERT_TRUE(spinUntil([&] { return !rig.walks.empty(); }));
    EXPECT_EQ(rig.walks[0].species, "mossbun");
    EXPECT_EQ(rig.walks[0].y, 0.5);

    rig.bridge->cross({{"type", "walk"}, {"species", "kindlet"}});
    std::string envelope;
    ASSERT_TRUE(spinUntil([&] {
        for (const auto& m : relay.messages())
            if (const auto plain = NoteSeal::open(m["message"].get<std::string>(), NoteSeal::key(secret, room), room);
                plain && std::string(plain->begin(), plain->end()).find("kindlet") != std::string::npos)
                envelope = m["message"].get<std::string>();
        return !envelope.empty();
    }));
    FILE* pipe = ::popen(("node " + peer + " open " + secret + " " + room + " '" + envelope + "'").c_str(), "r");
    std::string out;
    char buffer[512];
    while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(nlohmann::json::parse(out)["species"], "kindlet");
}
