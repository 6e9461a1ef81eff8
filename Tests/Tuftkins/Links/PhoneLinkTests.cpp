#include "Links/PhoneLink.h"

#include "Defaults.h"
#include "LinkTestSupport.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>

namespace {

struct PhoneRig {
    Defaults defaults;
    std::unique_ptr<RelayChannel> relay;
    double now = 1'700'000'000;
    std::unique_ptr<PhoneLink> phone;
    std::vector<PhoneLink::Arrival> arrivals;

    explicit PhoneRig(std::string relayBase = "http://relay.invalid")
        : relay((ensureLinkApplication(), std::make_unique<RelayChannel>(std::move(relayBase))))
    {
        phone = std::make_unique<PhoneLink>(PhoneLink::Env{defaults, *relay, [this] { return now; }, nullptr,
                                                           "https://pages.example/tuftkins/web/",
                                                           [](const std::string&) { return std::optional<std::string>(); }});
        phone->onArrive = [this](const PhoneLink::Arrival& a) { arrivals.push_back(a); };
    }

    void message(const nlohmann::json& note, const std::string& id = "m1")
    {
        phone->handleLine(nlohmann::json{{"event", "message"}, {"id", id}, {"message", note.dump()}}.dump());
    }
};

nlohmann::json jump(const std::string& species) { return {{"type", "jump"}, {"to", "mac"}, {"species", species}}; }

}  // namespace

TEST(PhoneLink, JumpsToTheComputerArriveWithTheirHarvest)
{
    PhoneRig rig;
    auto note = jump("mossbun");
    for (int i = 0; i < 40; ++i)
        note["harvest"].push_back({{"kind", i == 1 ? "plastic" : "tulip"}, {"golden", i == 0}});
    rig.message(note, "m7");
    ASSERT_EQ(rig.arrivals.size(), 1u);
    EXPECT_EQ(rig.arrivals[0].species, "mossbun");
    // The first 30 entries are read; the one of no plant kind is skipped.
    ASSERT_EQ(rig.arrivals[0].harvest.size(), 29u);
    EXPECT_TRUE(rig.arrivals[0].harvest[0].golden);
    EXPECT_FALSE(rig.arrivals[0].harvest[1].golden);
    EXPECT_EQ(rig.arrivals[0].harvest[0].growth, 1.0);
    EXPECT_EQ(rig.arrivals[0].harvest[0].water, 0.3);
    EXPECT_EQ(rig.defaults.string(StoredKeys::phoneLastID), "m7");

    rig.message(jump(std::string(39, 's')), "m8");
    rig.message(jump(std::string(40, 's')), "m9");
    rig.message({{"type", "jump"}, {"to", "phone"}, {"species", "kindlet"}}, "m10");  // our own, back again
    ASSERT_EQ(rig.arrivals.size(), 2u);
    EXPECT_EQ(rig.arrivals[1].species, std::string(39, 's'));
    EXPECT_EQ(rig.defaults.string(StoredKeys::phoneLastID), "m10");
    // A line without an id is ignored whole.
    rig.phone->handleLine(nlohmann::json{{"event", "message"}, {"message", jump("x").dump()}}.dump());
    EXPECT_EQ(rig.arrivals.size(), 2u);
    EXPECT_EQ(rig.defaults.string(StoredKeys::phoneLastID), "m10");
}

// The id is kept to resume from, and goes into the next subscription's
// address: only a short word of id characters is one.
TEST(PhoneLink, OnlyAShortIdOfIdCharactersIsKept)
{
    PhoneRig rig;
    struct Case {
        std::string id;
        bool kept;
    };
    const std::vector<Case> cases{
        {"aB3-_z", true},
        {std::string(PhoneLink::maxMessageIDLength, 'q'), true},
        {std::string(PhoneLink::maxMessageIDLength + 1, 'q'), false},
        {std::string(2'000'000, 'q'), false},
        {"", false},
        {"m 1", false},
        {"m1&since=all", false},
        {"m\u00e91", false},
    };
    std::size_t arrivals = 0;
    for (const Case& c : cases) {
        rig.defaults.set(StoredKeys::phoneLastID, std::string("before"));
        rig.message(jump("kindlet"), c.id);
        EXPECT_EQ(rig.defaults.string(StoredKeys::phoneLastID), c.kept ? c.id : std::string("before"))
            << c.id.substr(0, 80);
        arrivals += c.kept ? 1 : 0;
        EXPECT_EQ(rig.arrivals.size(), arrivals) << c.id.substr(0, 80);
    }
}

TEST(PhoneLink, UnpairKeepsWhoIsOnThePhone)
{
    PhoneRig rig;
    int statuses = 0;
    rig.phone->onStatus = [&] { ++statuses; };
    const std::string unpaired = rig.phone->pairPage();
    EXPECT_NE(unpaired.find("<p>Not paired yet. Use the Tuftkins menu → Pair with Phone… to show the code.</p>"),
              std::string::npos)
        << unpaired;
    EXPECT_NE(unpaired.find("<style>"), std::string::npos) << "the page has the link pages' look";
    const auto code = rig.phone->pair();
    EXPECT_EQ(code.size(), 24u);
    EXPECT_EQ(code.find_first_not_of(PhoneLink::codeAlphabet), std::string::npos);
    EXPECT_EQ(rig.phone->pairURL(), "https://pages.example/tuftkins/web/?pair=" + code);
    rig.phone->sendToPhone("mossbun");
    rig.phone->sendToPhone("mossbun");
    EXPECT_EQ(rig.defaults.strings(StoredKeys::onPhone), (std::vector<std::string>{"mossbun", "mossbun"}));
    rig.phone->unpair();
    EXPECT_EQ(statuses, 1);
    EXPECT_FALSE(rig.phone->isPaired());
    EXPECT_EQ(rig.defaults.strings(StoredKeys::onPhone)->size(), 2u);
}

TEST(LinkNet, PairingTwiceKeepsOneCodeAndOneStreamThatResumesAfterTheLastId)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    PhoneRig rig(relay.base());
    const auto code = rig.phone->pair();
    EXPECT_EQ(rig.phone->pair(), code);
    ASSERT_TRUE(spinUntil([&] { return rig.phone->connected; }));
    auto gets = [&relay] {
        std::vector<nlohmann::json> out;
        for (const auto& entry : relay.log())
            if (entry["method"] == "GET")
                out.push_back(entry);
        return out;
    };
    ASSERT_EQ(gets().size(), 1u);
    EXPECT_EQ(gets()[0]["since"], std::to_string(1'700'000'000 - 120));
    // The phone sends one back; then the stream drops and resumes after it.
    relay.publish("tuftkins-" + code, jump("mossbun").dump());
    ASSERT_TRUE(spinUntil([&] { return rig.arrivals.size() == 1; }));
    const auto lastID = *rig.defaults.string(StoredKeys::phoneLastID);
    relay.dropStreams();
    ASSERT_TRUE(spinUntil([&] { return gets().size() == 2; }));
    EXPECT_EQ(gets()[1]["since"], lastID);
    // Our own jump comes back through the stream: its id is kept, nothing arrives.
    ASSERT_TRUE(spinUntil([&] { return rig.phone->connected; }));
    rig.phone->sendToPhone("kindlet");
    ASSERT_TRUE(spinUntil([&] { return rig.defaults.string(StoredKeys::phoneLastID) != lastID; }));
    EXPECT_EQ(rig.arrivals.size(), 1u);
    const auto sent = relay.messages().back();
    EXPECT_EQ(nlohmann::json::parse(sent["message"].get<std::string>()),
              (nlohmann::json{{"v", 1}, {"type", "jump"}, {"to", "phone"}, {"from", "mac"}, {"species", "kindlet"}}));
}
