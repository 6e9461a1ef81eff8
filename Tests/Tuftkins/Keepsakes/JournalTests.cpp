#include "Keepsakes/Journal.h"

#include "Bonsai/Bonsai.h"
#include "Defaults.h"
#include "Engine/World.h"
#include "KeepsakeFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace {

using KeepsakeTest::localTime;

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::vector<int> heights(const std::string& html, const std::string& prefix)
{
    std::vector<int> out;
    const std::regex pattern(prefix + "([0-9]+)px");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi((*it)[1]));
    return out;
}

struct Garden {
    KeepsakeTest::GuiApp gui;
    World world{3};
    SpriteLibrary::SpeciesByID species;
    Defaults defaults;
    double now = localTime(2025, 3, 7, 12, 0);
    DayLog log{defaults, [this] { return now; }, nullptr};

    SessionRecord session(const std::string& project, double started, std::vector<SessionRecord::Minute> minutes = {})
    {
        SessionRecord s;
        s.session = project + std::to_string(started);
        s.project = project;
        s.started = started;
        s.ended = started + 600;
        s.minutes = std::move(minutes);
        return s;
    }
};

TEST(Journal, OutsideNamesAreEscapedEverywhere)
{
    Garden g;
    g.world.bonsaiBook.trees.push_back(Bonsai::planted("a<b>&c", g.now - 86400));
    House house;
    house.biome = "meadow";
    house.blocks = 6;
    house.project = "a<b>&c";
    house.owner = "x<y>";
    g.world.grove->village.push_back(house);
    const std::vector<SessionRecord> sessions{g.session("a<b>&c", g.now - 3600)};
    const std::string html = Journal::page(g.world, g.species, g.log, sessions, g.now);
    EXPECT_EQ(occurrences(html, "a<b>&c"), 0u);
    EXPECT_EQ(occurrences(html, "a&lt;b&gt;&amp;c"), 3u);  // tree card, session row, village entry
    EXPECT_NE(html.find("home of x&lt;y&gt;"), std::string::npos);
    EXPECT_NE(html.find("<h3>a&lt;b&gt;&amp;c </h3>"), std::string::npos);
}

TEST(Journal, FourteenBarsScaledToTheBusiestDay)
{
    Garden g;
    g.log.add([](DayLogDay& d) { d.tasks = 4; }, g.now - 3 * 86400);
    g.log.add([](DayLogDay& d) {
        d.tasks = 1;
        d.edits = 9;
    }, g.now);
    const std::string chart = Journal::bars(g.log.recent(14));
    const std::vector<int> h = heights(chart, "<i style=\"height:");
    ASSERT_EQ(h.size(), 14u);
    EXPECT_EQ(h[10], 72);
    EXPECT_EQ(h[13], 18);
    EXPECT_EQ(h[0], 2);
    EXPECT_NE(chart.find("title=\"2025-03-07: 1 tasks, 9 edits\""), std::string::npos);
    EXPECT_NE(chart.find("<span>Fr</span><b>1</b></div>"), std::string::npos);

    // Below two tasks a day the scale is 1: one task is a full bar.
    Garden quiet;
    quiet.log.add([](DayLogDay& d) { d.tasks = 1; }, quiet.now);
    const std::vector<int> q = heights(Journal::bars(quiet.log.recent(14)), "<i style=\"height:");
    EXPECT_EQ(q.back(), 72);
    EXPECT_EQ(q.front(), 2);
}

TEST(Journal, OnlyTheEightNewestSessionsNewestFirst)
{
    Garden g;
    std::vector<SessionRecord> sessions;
    for (int i = 0; i < 10; ++i)
        sessions.push_back(g.session("p" + std::to_string(i), g.now - 7200 + i * 60.0));
    sessions.back().minutes = {{3, 1, 0}, {0, 2, 0}, {0, 0, 0}};
    sessions.back().testsPassed = {1, 2};
    sessions.back().helpers = 1;
    sessions.back().tasks = {5};
    const std::string rows = Journal::sessionRows(sessions, g.now);
    EXPECT_EQ(occurrences(rows, "<div class=sess>"), 8u);
    EXPECT_LT(rows.find("<b>p9</b>"), rows.find("<b>p2</b>"));
    EXPECT_EQ(rows.find("<b>p1</b>"), std::string::npos);
    EXPECT_NE(rows.find("<i style=\"height:28px;opacity:1.0\"></i><i style=\"height:14px;opacity:0.4\"></i>"
                        "<i style=\"height:2px;opacity:0.4\"></i>"),
              std::string::npos);
    EXPECT_NE(rows.find("3 edits \u00B7 1 task \u00B7 2 green tests \u00B7 1 helper</span>"), std::string::npos);
}

TEST(Journal, TreeCardsCountWithTheirPluralsAndHours)
{
    struct Case {
        double minutes;
        std::int64_t tests;
        std::string numbers;
    };
    const std::vector<Case> cases{
        {5, 1,
         "<p><b>1</b> session \u00B7 <b>1</b> edit \u00B7 <b>1</b> task finished \u00B7 <b>1</b> test pass</p></div>"},
        {6, 2,
         "<p><b>1</b> session \u00B7 <b>1</b> edit \u00B7 <b>1</b> task finished \u00B7 <b>2</b> test passes \u00B7 "
         "0.1 h</p></div>"},
    };
    for (const Case& c : cases) {
        Garden g;
        Bonsai tree = Bonsai::planted("tuft", localTime(2025, 3, 1, 10, 0));
        tree.repoSince = localTime(2024, 11, 20, 10, 0);
        tree.sessions = 1;
        tree.minutes = c.minutes;
        tree.branches = {BonsaiBranch{1, 1, 1, c.tests}};
        tree.milestones = {"first-bloom"};
        g.world.bonsaiBook.trees.push_back(tree);
        const std::string cards = Journal::treeCards(g.world, g.now);
        EXPECT_NE(cards.find(c.numbers), std::string::npos) << cards;
        EXPECT_NE(cards.find("planted Nov 20, 2024"), std::string::npos);
        EXPECT_NE(cards.find("<p>Milestones: first bloom</p>"), std::string::npos);
    }
}

TEST(Journal, VillageGemsAndMerchantSentences)
{
    Garden g;
    House building;
    building.biome = "snow";
    building.blocks = 7;
    building.day = "Mar 5";
    House well;
    well.biome = "item:well";
    House mine;
    mine.biome = "mine";
    g.world.grove->village = {well, building, mine};
    EXPECT_EQ(Journal::villageList(g.world, g.species), "a project (7 edits, Mar 5)");
    EXPECT_EQ(Journal::gemsSentence(g.world), "No gems yet (0 digs earned).");
    g.world.grove->digCharges = 1;
    EXPECT_EQ(Journal::gemsSentence(g.world), "No gems yet (1 dig earned).");
    g.world.grove->gems = {{"starstone", 1}, {"amber", 3}, {"emerald", 0}};
    EXPECT_EQ(Journal::gemsSentence(g.world), "Gems: 3 amber, 1 starstone.");
    EXPECT_EQ(Journal::merchantSentence(g.world), "From the merchant: Stone well.");
    g.world.grove->village = {building};
    EXPECT_EQ(Journal::merchantSentence(g.world), "");
    const std::string html = Journal::page(g.world, g.species, g.log, {}, g.now);
    EXPECT_NE(html.find("<b>1</b>buildings"), std::string::npos);
    EXPECT_NE(html.find("No trees yet."), std::string::npos);
    EXPECT_NE(html.find("No finished sessions yet."), std::string::npos);
    EXPECT_EQ(html.find("<div class=card>"), std::string::npos);  // no screen, no village picture
}

// With the village off the page has no village section, buildings, digs or
// merchant, and the gems the expeditions found are said as theirs; with it
// on, all of them are there.
TEST(Journal, TheVillageIsSpokenOfOnlyWhileItIsOn)
{
    const std::regex villageWords(R"(\b(village|merchant|buildings?|house|mine|digs?)\b)", std::regex::icase);
    struct Case {
        bool villageOn;
        std::map<std::string, std::int64_t> gems;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases{
        {false, {}, {"<b>0</b>gems"}, {"Gems:", "treasure"}},
        {false, {{"amber", 3}}, {"<p class=muted>Gems: 3 amber. Found in treasure chests on expeditions.</p>"}, {}},
        {true,
         {{"amber", 3}},
         {"<b>1</b>buildings", "<h2>The village</h2>", "a project (7 edits)", "Gems: 3 amber.",
          "From the merchant: Stone well."},
         {"treasure"}},
    };
    for (const Case& c : cases) {
        Garden g;
        g.world.villageOn = c.villageOn;
        House building;
        building.biome = "snow";
        building.blocks = 7;
        House well;
        well.biome = "item:well";
        g.world.grove->village = {building, well};
        g.world.grove->digCharges = 2;
        g.world.grove->gems = c.gems;
        const std::string html = Journal::page(g.world, g.species, g.log, {}, g.now);
        const std::string label = std::string(c.villageOn ? "on" : "off") + " with " + std::to_string(c.gems.size());
        EXPECT_EQ(std::regex_search(html, villageWords), c.villageOn) << label;
        for (const std::string& part : c.shown)
            EXPECT_NE(html.find(part), std::string::npos) << label << ": " << part;
        for (const std::string& part : c.absent)
            EXPECT_EQ(html.find(part), std::string::npos) << label << ": " << part;
    }
}

}  // namespace
