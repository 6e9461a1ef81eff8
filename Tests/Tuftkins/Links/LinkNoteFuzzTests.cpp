// A bounded fuzz of what the relay and a linked peer can send: sealed screen
// notes (forged, replayed, out of date, oversized, malformed) and phone
// notes, from a fixed seed, into a running troupe. However they come, the
// troupe stays within what was away plus the guests' limit, and every record
// stays whole and small.
#include "Links/DeviceLinks.h"

#include "LinkTestSupport.h"
#include "Shell/ShellFixture.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> sorted(std::vector<std::string> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// True when every entry of `part` is in `whole`, as often at least.
bool within(const std::vector<std::string>& part, const std::vector<std::string>& whole)
{
    const auto a = sorted(part);
    const auto b = sorted(whole);
    return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

class NoteFuzzer {
public:
    explicit NoteFuzzer(std::uint64_t seed, std::string owner) : rng_(seed), owner_(std::move(owner)) {}

    template <class T>
    const T& pick(const std::vector<T>& from)
    {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
    }
    double roll() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    bool chance(double p) { return roll() < p; }

    nlohmann::json species()
    {
        static const std::vector<nlohmann::json> pool{"kindlet", "flurrie", "dandelet", "mossling", "ghostkin", "",
                                                      std::string(39, 'k'), std::string(2000, 'k'), "<script>", 7,
                                                      nullptr, nlohmann::json::array({"kindlet"})};
        return pick(pool);
    }
    nlohmann::json owner()
    {
        const std::vector<nlohmann::json> pool{owner_, owner_, "friendA", "friendB", std::string(1000, 'o'), 42,
                                               nullptr};
        return pick(pool);
    }
    nlohmann::json number()
    {
        static const std::vector<nlohmann::json> pool{0, 0.5, 1, -1, 1e308, -1e308, 70, "3", nullptr, true};
        return pick(pool);
    }

    // A screen note, before sealing; `now` is the clock the troupe reads.
    nlohmann::json screenNote(double now)
    {
        static const std::vector<std::string> types{"walk", "walk", "walk", "visitor", "hello", "unlink", "status",
                                                    "jump", "?"};
        nlohmann::json note = {{"v", chance(0.95) ? nlohmann::json(1) : nlohmann::json(2)},
                               {"from", chance(0.95) ? "peerdev1" : "x"},
                               {"type", pick(types)}};
        const std::vector<nlohmann::json> times{now, now - 10, now - 301, now + 301, now - 86400, "now", nullptr};
        if (const auto t = pick(times); !t.is_null())
            note["t"] = t;
        note["to"] = chance(0.85) ? "right" : "left";
        note["species"] = species();
        note["owner"] = owner();
        note["y"] = number();
        note["vx"] = number();
        note["air"] = chance(0.5);
        if (chance(0.3))
            note["gift"] = chance(0.5) ? "pumpkin" : "diamond";
        note["kind"] = chance(0.9) ? "ferry" : "raft";
        nlohmann::json riders = nlohmann::json::array();
        for (int i = 0, n = std::uniform_int_distribution<int>(0, 8)(rng_); i < n; ++i)
            riders.push_back(species());
        note["riders"] = chance(0.9) ? riders : nlohmann::json("kindlet");
        if (chance(0.3))
            note["device"] = "mac";
        if (chance(0.01))
            note["filler"] = std::string(100'000, 'f');
        return note;
    }

    // The relay's line for a sealed note, mangled now and then.
    std::string relayLine(const std::string& sealed)
    {
        std::string message = sealed;
        const double roll = std::uniform_real_distribution<double>(0, 1)(rng_);
        if (roll < 0.05 && !message.empty())
            message[std::uniform_int_distribution<std::size_t>(0, message.size() - 1)(rng_)] ^= 0x20;
        else if (roll < 0.08)
            message = message.substr(0, message.size() / 2);
        else if (roll < 0.10)
            message = R"({"v":1,"from":"peerdev1","type":"walk","to":"right","species":"kindlet"})";
        nlohmann::json line = {{"event", chance(0.97) ? "message" : "keepalive"}, {"message", message}};
        if (chance(0.8))
            line["id"] = "r" + std::to_string(std::uniform_int_distribution<int>(0, 400)(rng_));
        if (chance(0.02))
            return "{\"event\":\"message\",\"message\":" + line.dump().substr(0, 40);
        return line.dump();
    }

    std::string phoneLine()
    {
        nlohmann::json harvest = nlohmann::json::array();
        for (int i = 0, n = std::uniform_int_distribution<int>(0, 60)(rng_); i < n; ++i)
            harvest.push_back({{"kind", chance(0.8) ? "tulip" : "plastic"}, {"golden", chance(0.1)}});
        nlohmann::json note = {{"type", "jump"}, {"to", chance(0.9) ? "mac" : "phone"}, {"species", species()},
                               {"harvest", harvest}};
        const std::vector<nlohmann::json> ids{"m1", "m2", "abc-DEF_9", std::string(65, 'i'), std::string(20'000, 'i'),
                                              "a b", "", 5};
        nlohmann::json line = {{"event", "message"}, {"id", pick(ids)}, {"message", note.dump()}};
        if (chance(0.05))
            return std::string(2000, '{');
        return line.dump();
    }

private:
    std::mt19937_64 rng_;
    std::string owner_;
};

}  // namespace

// In the link tests' process: it runs a Qt event loop of its own.
TEST(LinkNet, AFuzzOfRelayAndLinkNotesNeitherGrowsTheTroupeNorBreaksItsRecords)
{
    ensureLinkApplication();
    std::string pattern = (fs::temp_directory_path() / "notefuzz-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    ShellTest::Desk desk;
    desk.defaults.set(StoredKeys::relayBase, "http://relay.invalid");
    AppServices services;
    auto made = std::make_unique<DeviceLinks>(desk.defaults, desk.clocks, DeviceLinks::Options{folder});
    DeviceLinks* links = made.get();
    services.links = std::move(made);
    auto app = desk.launch(std::move(services));
    while (!app->world.creatures.empty())
        app->world.remove(app->world.creatures.front()->id);
    app->addCreature("kindlet");
    app->addCreature("flurrie");
    ASSERT_TRUE(links->createScreenLink("right"));
    const std::vector<std::string> awayThere{"kindlet", "dandelet"};
    const std::vector<std::string> onPhone{"mossling", "kindlet"};
    desk.defaults.set(StoredKeys::bridgeAway, awayThere);
    desk.defaults.set(StoredKeys::onPhone, onPhone);
    const std::size_t most = 2 + awayThere.size() + onPhone.size() + DeviceLinks::maxGuests;

    ScreenBridge& bridge = links->bridge();
    const auto room = *bridge.room();
    const auto key = NoteSeal::key(*bridge.secret(), room);
    NoteFuzzer fuzz(20261219, bridge.owner);
    std::vector<std::string> sent;
    for (int i = 0; i < 600; ++i) {
        const double roll = fuzz.roll();
        if (roll < 0.25) {
            links->phone().handleLine(fuzz.phoneLine());
        } else if (roll < 0.40 && !sent.empty()) {
            bridge.handleLine(fuzz.pick(sent));  // a replay
        } else {
            const auto note = fuzz.screenNote(desk.clocks.wall());
            const auto sealed = NoteSeal::seal(note.dump(), key, room, NoteSeal::newNonce());
            ASSERT_TRUE(sealed);
            const std::string line = fuzz.relayLine(*sealed);
            if (line.size() < 4096)
                sent.push_back(line);
            bridge.handleLine(line);
        }
        if (i % 25 == 0) {
            desk.clocks.advance(i % 200 == 0 ? 400 : 2);
            app->runDueActions(desk.clocks.media());
        }
        ASSERT_LE(app->world.creatures.size(), most) << "after note " << i;
    }
    desk.clocks.advance(10);
    app->runDueActions(desk.clocks.media());

    EXPECT_LE(app->world.creatures.size(), most);
    EXPECT_LE(app->guests.size(), DeviceLinks::maxGuests);
    // The records are whole: the lists are lists of names, only ever of those that were away.
    const auto away = desk.defaults.strings(StoredKeys::bridgeAway);
    const auto phone = desk.defaults.strings(StoredKeys::onPhone);
    ASSERT_TRUE(away);
    ASSERT_TRUE(phone);
    EXPECT_TRUE(within(*away, awayThere));
    EXPECT_TRUE(within(*phone, onPhone));
    std::vector<std::string> home;
    for (const auto& c : app->world.creatures)
        if (!app->guests.contains(c->id))
            home.push_back(c->species.id);
    EXPECT_EQ(desk.defaults.strings("roster"), home);
    // Everything that came home had been away: nobody new joined the troupe.
    std::vector<std::string> everyone{"kindlet", "flurrie"};
    everyone.insert(everyone.end(), awayThere.begin(), awayThere.end());
    everyone.insert(everyone.end(), onPhone.begin(), onPhone.end());
    EXPECT_TRUE(within(home, everyone));
    if (const auto last = desk.defaults.string(StoredKeys::phoneLastID))
        EXPECT_TRUE(PhoneLink::isMessageID(*last)) << last->substr(0, 80);
    if (const nlohmann::json* acted = desk.defaults.find(StoredKeys::bridgeActed))
        EXPECT_LE(acted->size(), ScreenBridge::maxActedNotes);
    // And small: no note left a trace of its size in the settings.
    std::size_t stored = 0;
    for (const char* k :
         {StoredKeys::bridgeAway, StoredKeys::onPhone, "roster", StoredKeys::phoneLastID, StoredKeys::bridgeActed})
        if (const nlohmann::json* value = desk.defaults.find(k))
            stored += value->dump().size();
    EXPECT_LT(stored, 32u * 1024);

    app.reset();
    fs::remove_all(folder);
}
