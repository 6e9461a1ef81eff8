#include "Defaults.h"
#include "Engine/World.h"
#include "Store/Records.h"
#include "TestBonsai.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <limits>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

Grove sampleGrove()
{
    Grove g;
    g.plants = {GrovePlant{GroveKind::bouncecap, 0.3, 4.5, 2, 9000, true},
                GrovePlant{GroveKind::wishwillow, 0.44, 0, 0, -1, false}};
    g.tasks = 12;
    House h;
    h.biome = "snow";
    h.blocks = 40;
    h.x = 0.5;
    h.w = 96;
    h.h = 120;
    h.project = "tuftkins";
    h.builtAt = 1.7e9;
    h.roofY = 78;
    g.village = {h};
    g.digCharges = 3;
    g.gems = {{"ruby", 2}};
    g.todayKey = "2026-12-16";
    g.todayTasks = 4;
    g.festivalDone = true;
    g.featured = 1;
    g.nextCornerChange = 1.7e9 + 0.25;
    return g;
}

TEST(GroveRecord, RoundTripsWithAndWithoutItsOptionalMembers)
{
    const Grove full = sampleGrove();
    EXPECT_EQ(Records::decodeGrove(json::parse(Records::encodeGrove(full).dump())), full);

    const Grove fresh;
    const json j = Records::encodeGrove(fresh);
    EXPECT_FALSE(j.contains("todayKey"));
    EXPECT_FALSE(j.contains("featured"));
    EXPECT_FALSE(j.contains("nextCornerChange"));
    EXPECT_EQ(Records::decodeGrove(j), fresh);
    EXPECT_EQ(Records::decodeGrove(json::object()), fresh);
}

TEST(GroveRecord, AWrongTypeAtTheTopMakesTheWholeRecordUnreadable)
{
    const json good = Records::encodeGrove(sampleGrove());
    const std::vector<json::json_pointer> spots{json::json_pointer("/tasks"),    json::json_pointer("/gems/ruby"),
                                                json::json_pointer("/todayKey"), json::json_pointer("/festivalDone"),
                                                json::json_pointer("/plants"),   json::json_pointer("/village")};
    for (const auto& spot : spots) {
        json bad = good;
        bad[spot] = bad[spot].is_string() ? json(3) : json("3");
        EXPECT_EQ(Records::decodeGrove(bad), std::nullopt) << spot.to_string();
    }
    EXPECT_EQ(Records::decodeGrove(json::array()), std::nullopt);
}

TEST(GroveRecord, ABadPlantOrHouseIsDroppedAlone)
{
    const json good = Records::encodeGrove(sampleGrove());
    const Grove whole = sampleGrove();
    struct Case {
        const char* what;
        json record;
        std::size_t plants;
        std::size_t houses;
    };
    json unknownKind = good;
    unknownKind["plants"][0]["kind"] = "moonflower";  // a kind from a newer version
    json wrongType = good;
    wrongType["plants"][1]["golden"] = "yes";
    json missingMember = good;
    missingMember["village"][0].erase("biome");
    json notAnObject = good;
    notAnObject["village"].push_back(7);
    for (const Case& c : {Case{"unknown kind", unknownKind, 1, 1}, Case{"wrong type", wrongType, 1, 1},
                          Case{"missing member", missingMember, 2, 0}, Case{"not an object", notAnObject, 2, 1}}) {
        const auto read = Records::decodeGroveRecord(c.record);
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(read->grove.plants.size(), c.plants) << c.what;
        EXPECT_EQ(read->grove.village.size(), c.houses) << c.what;
        EXPECT_EQ(read->skipped, 1) << c.what;
        EXPECT_EQ(read->grove.tasks, whole.tasks) << c.what;  // the rest of the grove survives
        EXPECT_EQ(read->grove.gems, whole.gems) << c.what;
    }
}

TEST(GroveRecord, NullReadsAsMissingAtTheTopAndInAHouse)
{
    json record = Records::encodeGrove(sampleGrove());
    for (const char* key : {"plants", "tasks", "village", "digCharges", "gems", "todayKey", "todayTasks",
                            "festivalDone", "featured", "nextCornerChange"})
        record[key] = nullptr;
    EXPECT_EQ(Records::decodeGrove(record), Grove{});

    record = Records::encodeGrove(sampleGrove());
    for (const char* key : {"project", "day", "builtAt", "owner", "roofY", "roofHalfW"})
        record["village"][0][key] = nullptr;
    const auto read = Records::decodeGroveRecord(record);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->skipped, 0);
    ASSERT_EQ(read->grove.village.size(), 1U);
    EXPECT_EQ(read->grove.village[0].owner, std::nullopt);
    EXPECT_EQ(read->grove.village[0].roofY, std::nullopt);
    EXPECT_EQ(read->grove.village[0].biome, "snow");
}

TEST(GroveRecord, TheFeaturedPlantFollowsItsPlantPastDroppedOnes)
{
    json j = Records::encodeGrove(sampleGrove());  // featured 1: the wishwillow
    j["plants"][0]["kind"] = "moonflower";
    auto g = Records::decodeGrove(j);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->featured, 0);
    EXPECT_EQ(g->plants.at(0).kind, GroveKind::wishwillow);

    // The featured plant itself dropped: the corner is left empty.
    j = Records::encodeGrove(sampleGrove());
    j["plants"][1].erase("x");
    g = Records::decodeGrove(j);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->featured, -1);
}

TEST(GroveRecord, ReadingKeepsTheStoredValueAsideWhenAnythingWasDropped)
{
    Defaults d;
    json stored = Records::encodeGrove(sampleGrove());
    stored["plants"][0].erase("sparks");
    d.set("grove.v1", stored);
    std::vector<std::string> lines;
    const auto log = [&](const std::string& l) { lines.push_back(l); };
    const auto g = Records::readGrove(d, "grove.v1", log);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->plants.size(), 1u);
    EXPECT_EQ(*d.find("grove.v1.bad"), stored);
    EXPECT_EQ(lines.size(), 1u);

    // A clean record keeps nothing aside and logs nothing.
    Defaults clean;
    clean.set("grove.v1", Records::encodeGrove(sampleGrove()));
    EXPECT_EQ(Records::readGrove(clean, "grove.v1", log), sampleGrove());
    EXPECT_EQ(clean.find("grove.v1.bad"), nullptr);
    EXPECT_EQ(lines.size(), 1u);

    // Not a grove at all: kept aside, nothing read.
    clean.set("grove.v1", json{{"tasks", "3"}});
    EXPECT_EQ(Records::readGrove(clean, "grove.v1", log), std::nullopt);
    EXPECT_EQ(*clean.find("grove.v1.bad"), (json{{"tasks", "3"}}));
    EXPECT_EQ(lines.size(), 2u);
}

TEST(GroveRecord, AFeaturedIndexNamingNoPlantIsDropped)
{
    json j = Records::encodeGrove(sampleGrove());
    for (const std::int64_t index : {2, 99, -2}) {
        j["featured"] = index;
        const auto g = Records::decodeGrove(j);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->featured, std::nullopt) << index;
    }
    j["featured"] = -1;  // corner mode with nothing shown
    EXPECT_EQ(Records::decodeGrove(j)->featured, -1);
}

TEST(GroveRecord, ANumberJSONCannotHoldIsNotWritten)
{
    Grove g = sampleGrove();
    g.plants[0].sparks = std::numeric_limits<double>::infinity();
    EXPECT_THROW(Records::encodeGrove(g), json::exception);
}

TEST(BonsaiRecord, ABadTreeIsSkippedAndTheStoredBookKeptBeforeTheNextSave)
{
    Defaults d;
    json stored = Records::encodeBonsaiBook(BonsaiBook{{TestBonsai::storedTree(), Bonsai{"other", 7}}});
    stored["trees"][0]["species"] = "oak";  // from a newer version
    d.set("bonsai.v1", stored);
    std::vector<std::string> lines;
    const auto log = [&](const std::string& l) { lines.push_back(l); };

    const auto book = Records::readBonsaiBook(d, "bonsai.v1", log);

    ASSERT_TRUE(book);
    EXPECT_EQ(*book, (BonsaiBook{{Bonsai{"other", 7}}}));
    EXPECT_EQ(*d.find("bonsai.v1.bad"), stored);
    EXPECT_EQ(lines, std::vector<std::string>{"Tuftkins: stored bonsai.v1 had 1 unreadable tree(s); skipped them "
                                              "and kept the stored value as bonsai.v1.bad"});
}

TEST(BonsaiRecord, AValueThatIsNoBookIsKeptAsideAndNothingRead)
{
    Defaults d;
    d.set("bonsai.v1", json{{"trees", 3}});
    std::vector<std::string> lines;
    EXPECT_EQ(Records::readBonsaiBook(d, "bonsai.v1", [&](const std::string& l) { lines.push_back(l); }), std::nullopt);
    EXPECT_EQ(*d.find("bonsai.v1.bad"), (json{{"trees", 3}}));
    EXPECT_EQ(lines.size(), 1u);

    // A good book reads without a backup or a line.
    Defaults fresh;
    fresh.set("bonsai.v1", Records::encodeBonsaiBook(BonsaiBook{{TestBonsai::storedTree()}}));
    EXPECT_EQ(Records::readBonsaiBook(fresh, "bonsai.v1", [&](const std::string& l) { lines.push_back(l); }),
              (BonsaiBook{{TestBonsai::storedTree()}}));
    EXPECT_EQ(fresh.find("bonsai.v1.bad"), nullptr);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(BonsaiRecord, ATreeGrownBySessionsSurvivesARestartThroughTheSettingsFile)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tuftkins-bonsai-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::filesystem::path file = folder / "defaults.json";
    std::vector<std::string> lines;
    const auto log = [&](const std::string& l) { lines.push_back(l); };

    World before(1);
    before.wallClock = 1.7e9;
    before.bonsaiStart("tuftkins", "s1", std::nullopt, std::nullopt, 120, 1.5e9);
    before.bonsaiGrow("tuftkins", BonsaiPart::leaf, 55);
    before.bonsaiGrow("tuftkins", BonsaiPart::fruit, 1);
    before.bonsaiEnd("tuftkins");
    before.bonsaiStart("tuftkins", "s2", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    before.bonsaiGrow("tuftkins", BonsaiPart::bloom, 2);
    before.bonsaiEnd("tuftkins");
    Bonsai widest = Bonsai::planted("widest", 1.7e9);
    widest.seed = std::numeric_limits<std::uint64_t>::max();
    before.seedBonsai(widest);
    {
        Defaults saved(file, log, 0);
        saved.set("bonsai.v1", Records::encodeBonsaiBook(before.bonsaiBook));
    }

    Defaults reopened(file, log, 0);
    const auto book = Records::readBonsaiBook(reopened, "bonsai.v1", log);
    ASSERT_TRUE(book);
    World after(2);
    after.loadBonsai(*book);
    EXPECT_EQ(after.bonsaiBook, before.bonsaiBook);
    EXPECT_EQ(after.bonsaiBook.trees.at(1).seed, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(after.bonsaiBook.trees.at(0).milestones, std::vector<std::string>{"edits-50"});
    EXPECT_TRUE(lines.empty());
    std::filesystem::remove_all(folder);
}

TEST(RecordRead, AnUnreadableRecordIsKeptAsideAndLoggedOnce)
{
    Defaults d;
    const json bad = {{"tasks", "3"}};
    d.set("grove.v1", bad);
    std::vector<std::string> lines;
    const auto log = [&](const std::string& l) { lines.push_back(l); };
    EXPECT_EQ(Records::read<Grove>(d, "grove.v1", Records::decodeGrove, log), std::nullopt);
    EXPECT_EQ(*d.find("grove.v1.bad"), bad);
    EXPECT_EQ(lines, std::vector<std::string>{"Tuftkins: stored grove.v1 could not be read; kept it as grove.v1.bad"});

    d.remove("grove.v1");
    EXPECT_EQ(Records::read<Grove>(d, "grove.v1", Records::decodeGrove, log), std::nullopt);
    EXPECT_EQ(lines.size(), 1u);  // absent is not unreadable
}

}  // namespace
