#include "Bonsai/BonsaiRecord.h"
#include "TestBonsai.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// A tree with `count` branches whose edits are given in order.
Bonsai recordTreeWithEdits(const std::vector<std::int64_t>& edits)
{
    Bonsai t = Bonsai::planted("p", 0);
    for (std::size_t i = 0; i < edits.size(); ++i)
        t.branches.push_back(BonsaiBranch{i % 2 == 0 ? 1.0 : -1.0, edits[i], 0, 0});
    return t;
}

}  // namespace

TEST(BonsaiRecord, HashIsFnv1aAndPicksTheLooks)
{
    EXPECT_EQ(Bonsai::hash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Bonsai::hash("a"), 0xaf63dc4c8601ec8cull);  // the published FNV-1a 64 value of "a"
    EXPECT_EQ(Bonsai::hash("foobar"), 0x85944171f73967e8ull);

    const Bonsai empty = Bonsai::planted("", 1000);
    EXPECT_EQ(empty.seed, 0xcbf29ce484222325ull);
    EXPECT_EQ(empty.species, BonsaiSpecies::olive);
    EXPECT_EQ(empty.form, BonsaiForm::cascade);
    EXPECT_EQ(empty.pot, 2);
    EXPECT_EQ(empty.leanSide(), 1);
    EXPECT_EQ(empty.firstSeen, 1000);
    EXPECT_EQ(empty.lastSeen, 1000);
    EXPECT_TRUE(empty.branches.empty());
    EXPECT_EQ(empty.sessions, 0);
    EXPECT_FALSE(empty.currentBranch.has_value());

    // Looks follow the seed's bits for any name.
    for (const std::string name : {"tuftkins", "café", "x"}) {
        const Bonsai t = Bonsai::planted(name, 0);
        EXPECT_EQ(static_cast<std::uint64_t>(t.species), t.seed % 6) << name;
        EXPECT_EQ(static_cast<std::uint64_t>(t.form), (t.seed >> 8) & 3) << name;
        EXPECT_EQ(static_cast<std::uint64_t>(t.pot), (t.seed >> 16) & 3) << name;
        EXPECT_EQ(t.leanSide(), (t.seed & 0x1000000) ? -1 : 1) << name;
    }
}

TEST(BonsaiRecord, SessionsSproutAlternatingBranchesAndTheSameSessionContinues)
{
    Bonsai t = Bonsai::planted("p", 0);
    t.form = BonsaiForm::upright;
    EXPECT_TRUE(t.startSession("s1", 10));
    EXPECT_FALSE(t.startSession("s1", 20));  // the same session goes on
    EXPECT_EQ(t.sessions, 1);
    EXPECT_EQ(t.lastSeen, 20);
    EXPECT_TRUE(t.startSession("s2", 30));  // a new id while s1 is current
    t.endSession();
    EXPECT_EQ(t.currentBranch, 1);
    EXPECT_TRUE(t.startSession("s2", 40));  // ended and started again: new
    std::vector<double> sides;
    for (const auto& b : t.branches)
        sides.push_back(b.side);
    EXPECT_EQ(sides, (std::vector<double>{1, -1, 1}));

    Bonsai windswept = Bonsai::planted("p", 0);
    windswept.form = BonsaiForm::windswept;
    windswept.seed = 0x1000000;  // leans left
    for (const std::string id : {"a", "b", "c"})
        windswept.startSession(id, 0);
    for (const auto& b : windswept.branches)
        EXPECT_EQ(b.side, -1);
}

TEST(BonsaiRecord, TheThirteenthSessionReusesTheLeastGrownBranch)
{
    Bonsai t = recordTreeWithEdits({5, 5, 5, 5, 2, 5, 5, 2, 5, 5, 5, 5});
    t.sessions = 12;
    t.currentBranch = 11;
    t.currentSession = "old";
    EXPECT_FALSE(t.startSession("new", 99));
    EXPECT_EQ(t.sessions, 13);
    EXPECT_EQ(t.branches.size(), 12u);
    EXPECT_EQ(t.currentBranch, 4);  // 4 and 7 tie: the first
}

TEST(BonsaiRecord, GrowthBranchFallsBackWhenTheCurrentOneIsOutOfRange)
{
    Bonsai t = recordTreeWithEdits({3, 1, 2});
    EXPECT_EQ(t.growthBranch(), 1);
    t.currentBranch = 2;
    EXPECT_EQ(t.growthBranch(), 2);
    t.currentBranch = 7;  // as a stored record may say
    EXPECT_EQ(t.growthBranch(), 1);
    EXPECT_EQ(Bonsai::planted("p", 0).growthBranch(), std::nullopt);

    // A current branch out of range makes even the same session a new one.
    t.currentSession = "s";
    EXPECT_TRUE(t.startSession("s", 0));
    EXPECT_EQ(t.currentBranch, 3);
}

TEST(BonsaiRecord, StatureAndAge)
{
    Bonsai t = Bonsai::planted("p", 1000);
    EXPECT_EQ(t.stature(), 0);
    t.sessions = 12;
    EXPECT_DOUBLE_EQ(t.stature(), 0.2);
    t.sessions = 40;  // sessions past 12 add nothing
    EXPECT_DOUBLE_EQ(t.stature(), 0.2);
    t.repoCommits = 1023;
    EXPECT_DOUBLE_EQ(t.stature(), 0.35);
    t.branches = {BonsaiBranch{1, 1000000, 50, 50}};
    EXPECT_EQ(t.stature(), 1);

    EXPECT_EQ(t.ageDays(500), 0);  // a clock set back
    EXPECT_DOUBLE_EQ(t.ageDays(1000 + 86400 * 1.5), 1.5);
    t.repoSince = 1000 - 86400;
    EXPECT_DOUBLE_EQ(t.ageDays(1000), 1);
}

TEST(BonsaiRecord, RoundTripsExactlyIncludingTheLargestSeed)
{
    const BonsaiBook book{{TestBonsai::storedTree(), Bonsai{"other", (1ull << 53) + 1}}};
    const std::string text = encodeBonsaiBook(book).dump();
    EXPECT_NE(text.find("18446744073709551615"), std::string::npos);
    EXPECT_NE(text.find("9007199254740993"), std::string::npos);
    const json j = json::parse(text);
    EXPECT_FALSE(j["trees"][1].contains("currentSession"));
    EXPECT_FALSE(j["trees"][1].contains("repoSince"));
    const auto read = decodeBonsaiBook(j);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->skipped, 0);
    EXPECT_EQ(read->book, book);
}

TEST(BonsaiRecord, OnlyTheBadTreesAreSkipped)
{
    const std::vector<std::pair<std::string, json>> faults{
        {"species", "oak"},      {"form", "slanting"},  {"form", 3},           {"seed", -1},
        {"seed", 1.5},           {"pot", "2"},          {"branches", json::array({1})},
        {"milestones", json::array({7})}, {"project", nullptr},
    };
    for (const auto& [key, value] : faults) {
        json stored = encodeBonsaiBook(BonsaiBook{{Bonsai{"first", 1}, TestBonsai::storedTree(), Bonsai{"last", 3}}});
        stored["trees"][1][key] = value;
        const auto read = decodeBonsaiBook(stored);
        ASSERT_TRUE(read) << key;
        EXPECT_EQ(read->skipped, 1) << key;
        EXPECT_EQ(read->book, (BonsaiBook{{Bonsai{"first", 1}, Bonsai{"last", 3}}})) << key;
    }
    json missing = encodeBonsaiBook(BonsaiBook{{TestBonsai::storedTree()}});
    missing["trees"][0]["branches"][0].erase("fruit");
    EXPECT_EQ(decodeBonsaiBook(missing)->skipped, 1);

    EXPECT_EQ(decodeBonsaiBook(json::object()), std::nullopt);  // "trees" is required
    EXPECT_EQ(decodeBonsaiBook(json::array()), std::nullopt);
}

TEST(BonsaiRecord, NullsCountAsAbsentAndABranchOutOfRangeIsDropped)
{
    json j = encodeBonsaiBook(BonsaiBook{{TestBonsai::storedTree()}});
    j["trees"][0]["repoSince"] = nullptr;
    j["trees"][0]["branches"] = nullptr;
    j["trees"][0]["extra"] = "ignored";
    j["trees"][0].erase("firstSeen");
    const auto read = decodeBonsaiBook(j);
    ASSERT_TRUE(read);
    const Bonsai& t = read->book.trees.at(0);
    EXPECT_EQ(t.repoSince, std::nullopt);
    EXPECT_TRUE(t.branches.empty());
    EXPECT_EQ(t.firstSeen, 0);
    EXPECT_EQ(t.currentBranch, std::nullopt);  // branch 1 no longer exists

    const double inf = std::numeric_limits<double>::infinity();
    Bonsai bad = TestBonsai::storedTree();
    bad.minutes = inf;
    EXPECT_THROW(encodeBonsaiBook(BonsaiBook{{bad}}), json::exception);
}
