#include "Link/TerrariumNote.h"
#include "Office/TestOfficeText.h"

#include <gtest/gtest.h>

using State = TerrariumStatus::State;

TEST(TerrariumStatusNote, DictionaryFormRoundsAtToOneDecimalAndTheCodedFormKeepsIt)
{
    const TerrariumStatus status({{"s1", "Project 1", State::waiting}},
                                 {{"Project 1", State::done, 12.25}, {"Project 1", State::thinking, 12.24}});
    const auto note = status.json();
    EXPECT_EQ(note["recent"][0]["at"].get<double>(), 12.3);
    EXPECT_EQ(note["recent"][1]["at"].get<double>(), 12.2);
    EXPECT_EQ(note["sessions"][0], (nlohmann::json{{"id", "s1"}, {"project", "Project 1"}, {"state", "waiting"}}));
    const nlohmann::json coded = status;
    EXPECT_EQ(coded["recent"][0]["at"].get<double>(), 12.25);
    EXPECT_EQ(coded.get<TerrariumStatus>(), status);
    EXPECT_EQ(TerrariumStatus{}.json(), nlohmann::json::parse(R"({"type":"status","sessions":[],"recent":[]})"));
}

TEST(TerrariumStatusNote, ReadingDropsBadElementsButNotAWrongFrame)
{
    using nlohmann::json;
    EXPECT_FALSE(TerrariumStatus::fromJSON(json::parse(R"({"type":"hello","sessions":[],"recent":[]})")));
    EXPECT_FALSE(TerrariumStatus::fromJSON(json::parse(R"({"type":"status","sessions":[]})")));
    EXPECT_FALSE(TerrariumStatus::fromJSON(json::parse(R"({"type":"status","sessions":[1],"recent":[]})")));
    const auto read = TerrariumStatus::fromJSON(json::parse(R"({"type":"status","recent":[
        {"project":"A","state":"done","at":"12"}, {"project":"B","state":"Done","at":3}],
        "sessions":[{"id":"s1","project":"A","state":"thinking"},{"id":"s2","project":"A","state":"asleep"}]})"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->sessions.size(), 1u);
    EXPECT_EQ(read->sessions[0].id, "s1");
    ASSERT_EQ(read->recent.size(), 1u);
    EXPECT_EQ(read->recent[0].at, 0);
    EXPECT_THROW((json::parse(R"({"type":"status","sessions":[{"id":"s","project":"p","state":"Done"}],"recent":[]})")
                      .get<TerrariumStatus>()),
                 json::exception);
}

TEST(TerrariumBoardRecord, RepeatsAreNoChangeAndRecentKeepsTheLastFive)
{
    TerrariumBoard board;
    EXPECT_TRUE(board.record("agent-a", "alpha", State::thinking, 1));
    EXPECT_FALSE(board.record("agent-a", "alpha", State::thinking, 2));
    EXPECT_TRUE(board.record("agent-a", "alpha", State::waiting, 3));
    EXPECT_EQ(board.recent.size(), 2u);
    for (int i = 0; i < 5; ++i)
        board.record("agent-a", "alpha", i % 2 ? State::thinking : State::done, 10 + i);
    ASSERT_EQ(board.recent.size(), 5u);
    EXPECT_EQ(board.recent.front().at, 10);
    EXPECT_EQ(board.recent.back().at, 14);
    // A new project name alone is a change.
    EXPECT_TRUE(board.record("agent-a", "beta", State::done, 20));
    EXPECT_EQ(board.live.at("agent-a").id, "s1");
}

TEST(TerrariumBoardRecord, ShortIdsAliasesAndGoneSessions)
{
    const AsciiOfficeText text;
    TerrariumBoard board;
    EXPECT_FALSE(board.record("never", "ghost", std::nullopt, 1));
    EXPECT_EQ(board.aliases.at("ghost"), 1);
    board.aliases = {{"A", 1}, {"B", 3}};
    board.record("x", "C", State::thinking, 1);
    board.record("y", "C", State::waiting, 2);
    EXPECT_EQ(board.aliases.at("C"), 4);
    const auto hidden = board.snapshot(false, text);
    ASSERT_EQ(hidden.sessions.size(), 2u);
    EXPECT_EQ(hidden.sessions[0], (TerrariumStatus::Session{"s1", "Project 4", State::thinking}));
    EXPECT_EQ(hidden.sessions[1], (TerrariumStatus::Session{"s2", "Project 4", State::waiting}));
    EXPECT_TRUE(board.record("x", "C", std::nullopt, 3));
    EXPECT_EQ(board.order, std::vector<std::string>{"y"});
    board.record("x", "C", State::thinking, 4);
    EXPECT_EQ(board.live.at("x").id, "s3");
    EXPECT_EQ(board.order.back(), "x");
    EXPECT_EQ(board.name("unknown", false, text), "Project 1");
    EXPECT_EQ(board.name(std::string(40, 'n'), true, text), std::string(32, 'n'));
}

TEST(TerrariumBoardRecord, TheAliasesKeptAcrossRunsStayBounded)
{
    const AsciiOfficeText text;
    TerrariumBoard board;
    // A project of a huge name is known by its first bytes only.
    std::string longName;  // 7,000 bytes of two-byte characters
    for (int i = 0; i < 3500; ++i)
        longName += "\xC3\xA9";
    board.record("live", longName, State::thinking, 1);
    ASSERT_EQ(board.aliases.size(), 1u);
    EXPECT_LE(board.aliases.begin()->first.size(), TerrariumBoard::aliasNameMax);
    EXPECT_EQ(board.aliases.begin()->first.size() % 2, 0u) << "no character is cut in two";
    EXPECT_EQ(board.name(longName, false, text), "Project 1");
    // Every project ever seen: the first seen go, the live one stays.
    for (int i = 0; i < 500; ++i)
        board.record("s" + std::to_string(i), "project " + std::to_string(i), std::nullopt, 2);
    EXPECT_EQ(board.aliases.size(), TerrariumBoard::aliasesMax);
    EXPECT_EQ(board.name(longName, false, text), "Project 1");
    EXPECT_EQ(board.name("project 499", false, text), "Project 501");
    EXPECT_FALSE(board.aliases.contains("project 0"));
}

TEST(TerrariumBoardPrune, ADoneSessionLingersExactlyHalfAnHour)
{
    TerrariumBoard board;
    board.record("d", "p", State::done, 100);
    board.record("t", "p", State::thinking, 100);
    EXPECT_FALSE(board.prune(1900));
    EXPECT_TRUE(board.live.contains("d"));
    EXPECT_TRUE(board.prune(1900.5));
    EXPECT_FALSE(board.live.contains("d"));
    EXPECT_EQ(board.order, std::vector<std::string>{"t"});
    EXPECT_FALSE(board.prune(1e9));
    EXPECT_EQ(board.recent.size(), 2u);
}
