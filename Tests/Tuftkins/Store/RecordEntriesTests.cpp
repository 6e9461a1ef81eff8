#include "Companion/Companion.h"
#include "Companion/CompanionAI.h"
#include "Companion/CreationLog.h"
#include "Companion/SessionLog.h"
#include "Defaults.h"
#include "Keepsakes/DayLog.h"
#include "Store/Records.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Log = std::function<void(const std::string&)>;

json questStep(const std::string& text, json done)
{
    return {{"text", text}, {"done", std::move(done)}};
}

json session(const std::string& id)
{
    SessionRecord r;
    r.session = id;
    r.project = "tuftkins";
    r.started = 1.7e9;
    r.ended = 1.7e9 + 60;
    r.minutes = {{1, 2, 0}};
    return encodeSessionRecord(r);
}

json message(const std::string& text, double at)
{
    return {{"role", "user"}, {"text", text}, {"at", at}};
}

json dayLogDay(json tasks)
{
    return {{"tasks", std::move(tasks)}, {"edits", 1}, {"houses", 0}, {"gems", 0}, {"minutes", 0}};
}

json focusPlant(json kind)
{
    return {{"kind", std::move(kind)}, {"stage", 4}, {"day", "2026-03-01"}, {"minutes", 25}};
}

// A record with one bad field: what its store keeps of it after the next
// write (`survives`, as `load` reports it), the stored value kept aside
// before that write, and the one line logged.
struct Case {
    std::string key;
    json stored;
    // Loads the record through its store, makes the store write once, and
    // reports what survived.
    std::function<json(Defaults&, const Log&)> load;
    json survives;
    std::string what;  // as the line names the skipped entries
};

std::vector<Case> cases()
{
    std::vector<Case> out;

    // Nine examples and five steps of the user's, one of them damaged.
    json quest = json::array();
    for (int i = 0; i < 9; ++i)
        quest.push_back(questStep("example " + std::to_string(i), false));
    for (int i = 0; i < 5; ++i)
        quest.push_back(questStep("mine " + std::to_string(i), i == 2 ? json("yes") : json(i % 2 == 0)));
    out.push_back({"quest.v1", quest,
                   [](Defaults& d, const Log& log) {
                       QuestStore store(
                           d, [] { return 1.7e9; }, log);
                       store.add("one more");
                       return json(d.find("quest.v1")->size());
                   },
                   14, "step(s)"});

    json roster = json::array({"kindlet", 7, "flurrie", "kindlet"});
    out.push_back({"roster", roster,
                   [](Defaults& d, const Log& log) {
                       return json(Records::readStrings(d, "roster", log).value_or(std::vector<std::string>{}));
                   },
                   json::array({"kindlet", "flurrie", "kindlet"}), "species id(s)"});

    json chat = json::array();
    for (int i = 0; i < 10; ++i)
        chat.push_back(i == 4 ? message("x", i) : message("said " + std::to_string(i), i));
    chat[4]["text"] = 42;
    out.push_back({"chat.kindlet", chat,
                   [](Defaults& d, const Log& log) {
                       CompanionAI ai(CompanionAIHost{d, nullptr, nullptr, std::nullopt, [] { return 1.7e9; },
                                                      [] { return std::int64_t{9}; }, [] { return 0.0; }, nullptr,
                                                      log});
                       SpeciesInfo kindlet = TestSpecies::basic();
                       kindlet.id = "kindlet";
                       // No key: the built-in answer is stored beside the user's line.
                       ai.reply("hello", kindlet, Bond{}, CompanionAI::Day{}, [](auto&&...) {});
                       return json(d.find("chat.kindlet")->size());
                   },
                   11, "message(s)"});

    json sessions = json::array();
    for (int i = 0; i < 6; ++i)
        sessions.push_back(session("s" + std::to_string(i)));
    sessions[3]["helpers"] = "two";
    out.push_back({"sessions.v1", sessions,
                   [](Defaults& d, const Log& log) {
                       SessionLog sessionLog(
                           d, [] { return 1.8e9; }, log);
                       sessionLog.begin("new", "tuftkins", std::nullopt);
                       sessionLog.end("new");
                       return json(d.find("sessions.v1")->size());
                   },
                   6, "session(s)"});

    const json focusLog = {{"minutesByDay", {{"2026-03-01", 50}, {"2026-03-02", "75"}, {"2026-03-03", 25.5}}},
                           {"sessions", 6}};
    out.push_back({"focusLog.v1",
                   focusLog,
                   [](Defaults& d, const Log& log) {
                       FocusLogStore store(d, log);
                       store.record(25, "2026-03-04");
                       return *d.find("focusLog.v1");
                   },
                   {{"minutesByDay", {{"2026-03-01", 50}, {"2026-03-03", 25.5}, {"2026-03-04", 25}}}, {"sessions", 7}},
                   "value(s)"});

    json plants = json::array();
    for (int i = 0; i < 5; ++i)
        plants.push_back(focusPlant(i == 1 ? json(1.5) : json(i)));
    out.push_back({"focusGarden.v1",
                   json{{"plants", plants}, {"total", 12}, {"lastWatered", "2026-03-01"}},
                   [](Defaults& d, const Log& log) {
                       FocusGardenModel model(d, log);
                       model.water("2026-03-02");
                       const json* garden = d.find("focusGarden.v1");
                       return json{{"plants", garden->at("plants").size()}, {"total", garden->at("total")}};
                   },
                   {{"plants", 4}, {"total", 12}},
                   "value(s)"});

    out.push_back({"dailyCare.v1",
                   json{{"streakCount", "3"}, {"best", 9}, {"snacksToday", 1}, {"lastFed", "2026-03-01"}},
                   [](Defaults& d, const Log& log) {
                       FocusGardenModel model(d, log);
                       model.save();
                       return *d.find("dailyCare.v1");
                   },
                   {{"streakCount", 0}, {"best", 9}, {"snacksToday", 1}, {"lastFed", "2026-03-01"}},
                   "value(s)"});

    const json bonds = {{"kindlet", {{"days", 40}, {"pets", 12}}}, {"flurrie", {{"days", "many"}}}};
    out.push_back({"bonds.v1", bonds,
                   [](Defaults& d, const Log& log) {
                       BondStore store(
                           d, [] { return std::string("2026-03-01"); }, log);
                       store.save();
                       const json& saved = *d.find("bonds.v1");
                       return saved.contains("kindlet") ? saved["kindlet"]["days"] : json();
                   },
                   40, "value(s)"});

    const json days = {{"2026-03-01", dayLogDay(3)}, {"2026-03-02", dayLogDay("three")}, {"2026-03-03", dayLogDay(5)}};
    out.push_back({"daylog.v1",
                   days,
                   [](Defaults& d, const Log& log) {
                       DayLog dayLog(
                           d, [] { return 1.8e9; }, log);
                       json kept = json::object();
                       for (const auto& [day, entry] : dayLog.days())
                           kept[day] = entry.tasks;
                       return kept;
                   },
                   // Field by field: the day with a bad count keeps the rest.
                   {{"2026-03-01", 3}, {"2026-03-02", 0}, {"2026-03-03", 5}},
                   "value(s)"});

    const json creations = {{"2026-03-01", {{"garden", 2}}}, {"2026-03-02", {{"garden", 1.5}}}};
    out.push_back({"creations.v1",
                   creations,
                   [](Defaults& d, const Log& log) {
                       CreationLog creationLog(
                           d, [] { return std::string("2026-03-03"); }, log);
                       creationLog.add(Craft::garden);
                       return *d.find("creations.v1");
                   },
                   {{"2026-03-01", {{"garden", 2}}}, {"2026-03-03", {{"garden", 1}}}},
                   "count(s)"});
    return out;
}

TEST(RecordEntries, OneBadFieldCostsOnlyItsEntryAndTheStoredValueIsKeptAside)
{
    for (const Case& c : cases()) {
        Defaults d;
        d.set(c.key, c.stored);
        std::vector<std::string> lines;
        const json survived = c.load(d, [&](const std::string& line) { lines.push_back(line); });
        EXPECT_EQ(survived, c.survives) << c.key;
        ASSERT_TRUE(d.contains(c.key + ".bad")) << c.key;
        EXPECT_EQ(*d.find(c.key + ".bad"), c.stored) << c.key;
        EXPECT_EQ(lines, std::vector<std::string>{"Tuftkins: stored " + c.key + " had 1 unreadable " + c.what +
                                                  "; skipped them and kept the stored value as " + c.key + ".bad"})
            << c.key;
    }
}

TEST(RecordEntries, ARecordThatIsNoRecordAtAllIsKeptAsideWhole)
{
    for (const Case& c : cases()) {
        Defaults d;
        d.set(c.key, "scribbled over");
        std::vector<std::string> lines;
        c.load(d, [&](const std::string& line) { lines.push_back(line); });
        EXPECT_EQ(*d.find(c.key + ".bad"), "scribbled over") << c.key;
        EXPECT_EQ(lines, std::vector<std::string>{"Tuftkins: stored " + c.key + " could not be read; kept it as " +
                                                  c.key + ".bad"})
            << c.key;
    }
}

TEST(RecordEntries, ASecondDifferentFaultDoesNotEraseTheFirstCopy)
{
    Defaults d;
    std::vector<std::string> lines;
    const Log log = [&](const std::string& line) { lines.push_back(line); };
    const auto damaged = [](int n) { return json::array({questStep("mine", false), questStep("step", n)}); };

    for (int n = 1; n <= 4; ++n) {
        d.set("quest.v1", damaged(n));
        QuestStore(
            d, [] { return 1.7e9; }, log)
            .save();
    }
    // The newest copy where it always was, the older ones beside it, and the
    // oldest beyond the bound dropped.
    EXPECT_EQ(Records::badKeys("quest.v1"),
              (std::vector<std::string>{"quest.v1.bad", "quest.v1.bad.2", "quest.v1.bad.3"}));
    EXPECT_EQ(*d.find("quest.v1.bad"), damaged(4));
    EXPECT_EQ(*d.find("quest.v1.bad.2"), damaged(3));
    EXPECT_EQ(*d.find("quest.v1.bad.3"), damaged(2));
    EXPECT_FALSE(d.contains("quest.v1.bad.4"));
    EXPECT_EQ(lines.size(), 4U);

    // A value already kept is neither kept twice nor reported again.
    EXPECT_FALSE(Records::keepAside(d, "quest.v1", damaged(3)));
    d.set("quest.v1", damaged(2));
    QuestStore again(
        d, [] { return 1.7e9; }, log);
    EXPECT_EQ(*d.find("quest.v1.bad"), damaged(4));
    EXPECT_EQ(*d.find("quest.v1.bad.3"), damaged(2));
    EXPECT_EQ(lines.size(), 4U);
}

TEST(RecordEntries, TheOtherKeptAsideRecordsKeepSeveralCopiesToo)
{
    // Each way a record is kept aside goes through the same bounded copies.
    Defaults d;
    d.set("bonds.v1", json{{"kindlet", {{"days", "a"}}}});
    BondStore first(d, [] { return std::string("2026-03-01"); });
    d.set("bonds.v1", json{{"kindlet", {{"days", "b"}}}});
    BondStore second(d, [] { return std::string("2026-03-01"); });
    EXPECT_EQ(*d.find("bonds.v1.bad"), (json{{"kindlet", {{"days", "b"}}}}));
    EXPECT_EQ(*d.find("bonds.v1.bad.2"), (json{{"kindlet", {{"days", "a"}}}}));

    d.set("moss.care", "wet");
    Records::readNumber(d, "moss.care", nullptr);
    d.set("moss.care", "dry");
    Records::readNumber(d, "moss.care", nullptr);
    EXPECT_EQ(*d.find("moss.care.bad"), "dry");
    EXPECT_EQ(*d.find("moss.care.bad.2"), "wet");
}

}  // namespace
