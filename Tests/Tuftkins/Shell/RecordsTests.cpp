#include "Defaults.h"
#include "Shell/Records.h"

#include <gtest/gtest.h>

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

TEST(GroveRecord, AWrongTypeAnywhereMakesTheWholeRecordUnreadable)
{
    const json good = Records::encodeGrove(sampleGrove());
    const std::vector<json::json_pointer> spots{
        json::json_pointer("/tasks"),           json::json_pointer("/plants/0/kind"),
        json::json_pointer("/plants/1/golden"), json::json_pointer("/village/0/roofY"),
        json::json_pointer("/gems/ruby"),       json::json_pointer("/todayKey"),
        json::json_pointer("/festivalDone"),    json::json_pointer("/plants")};
    for (const auto& spot : spots) {
        json bad = good;
        bad[spot] = bad[spot].is_string() ? json(3) : json("3");
        EXPECT_EQ(Records::decodeGrove(bad), std::nullopt) << spot.to_string();
    }
    json unknownKind = good;
    unknownKind["plants"][0]["kind"] = "Bouncecap";
    EXPECT_EQ(Records::decodeGrove(unknownKind), std::nullopt);
    json missing = good;
    missing["village"][0].erase("biome");
    EXPECT_EQ(Records::decodeGrove(missing), std::nullopt);
    EXPECT_EQ(Records::decodeGrove(json::array()), std::nullopt);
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

Bonsai sampleTree()
{
    Bonsai b;
    b.project = "tuftkins";
    b.seed = std::numeric_limits<std::uint64_t>::max();
    b.species = BonsaiSpecies::wisteria;
    b.form = BonsaiForm::cascade;
    b.pot = 2;
    b.branches = {BonsaiBranch{1, 4, 1, 0}, BonsaiBranch{-1, 0, 0, 2}};
    b.sessions = 14;
    b.minutes = 95.5;
    b.firstSeen = 1.6e9;
    b.lastSeen = 1.7e9;
    b.currentSession = "abc";
    b.currentBranch = 1;
    b.milestones = {"first bloom"};
    b.repoCommits = 120;
    b.repoSince = 1.5e9;
    return b;
}

TEST(BonsaiRecord, RoundTripsExactlyIncludingTheFullSeed)
{
    const BonsaiBook book{{sampleTree(), Bonsai{"other", 7}}};
    const json j = json::parse(Records::encodeBonsaiBook(book).dump());
    EXPECT_EQ(j["trees"][0]["seed"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(j["trees"][1].contains("currentSession"));
    EXPECT_EQ(Records::decodeBonsaiBook(j), book);
}

TEST(BonsaiRecord, ReadsNullsAsAbsentAndRejectsBadTreesWhole)
{
    json j = Records::encodeBonsaiBook(BonsaiBook{{sampleTree()}});
    j["trees"][0]["repoSince"] = nullptr;
    j["trees"][0]["extra"] = "ignored";
    const auto book = Records::decodeBonsaiBook(j);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->trees[0].repoSince, std::nullopt);

    for (const auto& [key, value] : std::vector<std::pair<std::string, json>>{
             {"species", "oak"}, {"form", 3}, {"seed", -1}, {"pot", "2"}, {"branches", json::array({1})}}) {
        json bad = Records::encodeBonsaiBook(BonsaiBook{{sampleTree()}});
        bad["trees"][0][key] = value;
        EXPECT_EQ(Records::decodeBonsaiBook(bad), std::nullopt) << key;
    }
    EXPECT_EQ(Records::decodeBonsaiBook(json::object()), std::nullopt);  // "trees" is required
}

TEST(BonsaiRecord, ACurrentBranchOutOfRangeIsDropped)
{
    json j = Records::encodeBonsaiBook(BonsaiBook{{sampleTree()}});
    j["trees"][0]["currentBranch"] = 2;
    EXPECT_EQ(Records::decodeBonsaiBook(j)->trees[0].currentBranch, std::nullopt);
    j["trees"][0]["currentBranch"] = -1;
    EXPECT_EQ(Records::decodeBonsaiBook(j)->trees[0].currentBranch, std::nullopt);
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
