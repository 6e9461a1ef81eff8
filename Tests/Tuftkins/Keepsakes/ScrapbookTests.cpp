#include "Keepsakes/Scrapbook.h"

#include "Defaults.h"
#include "KeepsakeFixture.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using KeepsakeTest::localTime;
using Kind = MossSprout::Kind;

struct Moss {
    KeepsakeTest::GuiApp gui;
    Defaults defaults;
    double now = localTime(2025, 3, 7, 12, 0);
    DayLog log{defaults, [this] { return now; }, nullptr};
    Scrapbook book;

    const nlohmann::json& stored() const { return defaults.find(StoredKeys::dayLog)->at("2025-03-07"); }
};

const std::vector<std::string> sevenFields{"daisies", "mushrooms", "berries", "dandelions", "fireflies", "tufts",
                                           "boxed"};

TEST(Scrapbook, OneDaisyMakesAllSevenCountsPresent)
{
    Moss m;
    m.book.record({SproutEvent::Picked{Kind::daisy, Vec2{}, 1}}, {}, m.log);
    for (const std::string& field : sevenFields)
        EXPECT_EQ(m.stored().at(field), field == "daisies" ? 1 : 0) << field;
}

TEST(Scrapbook, RecorderCountsByTheRules)
{
    Moss m;
    m.book.record({}, {MossEvent::Tended{1, 1}}, m.log);
    m.book.record({SproutEvent::SeedsBlown{Vec2{}, 1.0, std::nullopt}, SproutEvent::Watered{Vec2{}, 1}}, {},
                  m.log);
    EXPECT_EQ(m.defaults.find(StoredKeys::dayLog), nullptr);  // nothing counted, nothing written

    m.book.record({SproutEvent::Picked{Kind::friendBloom, Vec2{}, 1}}, {}, m.log);
    for (const std::string& field : sevenFields)
        EXPECT_EQ(m.stored().at(field), 0) << field;

    m.book.record({SproutEvent::Ate{Vec2{}, 2}, SproutEvent::SeedsBlown{Vec2{}, 1.0, 3},
                   SproutEvent::Boxed{Vec2{}, 1}, SproutEvent::CaughtFirefly{Vec2{}, 1},
                   SproutEvent::Picked{Kind::mushroom, Vec2{}, 1}},
                  {MossEvent::Planted{1, 1}, MossEvent::Planted{2, 1}}, m.log);
    const nlohmann::json expected{{"daisies", 0}, {"mushrooms", 1}, {"berries", 1}, {"dandelions", 1},
                                  {"fireflies", 1}, {"tufts", 2},   {"boxed", 1}};
    for (const auto& [field, count] : expected.items())
        EXPECT_EQ(m.stored().at(field), count) << field;
}

TEST(Scrapbook, SentencesOfADay)
{
    // Lists are joined the en_US way ("a, b, and c").
    KeepsakeTest::GuiApp gui;
    struct Case {
        std::function<void(DayLogDay&)> day;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {[](DayLogDay& d) {
             d.tasks = 2;
             d.projects = std::map<std::string, std::int64_t>{{"alpha", 5}, {"beta", 9}, {"delta", 1}, {"gamma", 1}};
         },
         {"Claude finished 2 tasks on beta, alpha, and delta."}},  // the locale's own list (en_US)
        {[](DayLogDay& d) { d.projects = std::map<std::string, std::int64_t>{{"a<b", 3}}; },
         {"Claude worked on a<b."}},
        {[](DayLogDay& d) {
             d.tasks = 1;
             d.daisies = 1;
             d.mushrooms = 3;
             d.berries = 1;
             d.fireflies = 1;
         },
         {"Claude finished a task.", "Picked a daisy and 3 mushrooms from the moss.", "Ate a sprig of berries.",
          "Caught a firefly after dark, and let it go."}},
        {[](DayLogDay& d) {
             d.mushrooms = 0;
             d.berries = 3;
             d.dandelions = 2;
             d.boxed = 1;
             d.tufts = 4;
             d.fireflies = 2;
             d.anniversaries = std::vector<std::string>{"Kindlet: 100 days together"};
         },
         {"Ate 3 sprigs of berries.", "Blew 2 dandelion clocks; the seeds flew off to grow more moss.",
          "Put a daisy in the window box at home.", "Planted 4 tufts of moss.",
          "Kindlet: 100 days together. A flower crown all day.", "Caught 2 fireflies after dark, and let them go."}},
        {[](DayLogDay& d) { d.daisies = 0; }, {}},
    };
    for (const Case& c : cases) {
        DayLogDay day;
        c.day(day);
        EXPECT_EQ(Scrapbook::lines(day), c.lines);
    }
}

TEST(Scrapbook, PressedFlowerOfADay)
{
    DayLogDay day;
    EXPECT_EQ(Scrapbook::pressed(day), std::nullopt);
    day.berries = 1;
    EXPECT_EQ(Scrapbook::pressed(day), Kind::berries);
    day.dandelions = 2;
    EXPECT_EQ(Scrapbook::pressed(day), Kind::dandelion);
    day.daisies = 1;
    EXPECT_EQ(Scrapbook::pressed(day), Kind::daisy);
}

TEST(Scrapbook, PagesNewestFirstWithTurnedFlowersAndALeafyShoot)
{
    Moss m;
    EXPECT_NE(Scrapbook::page(m.log).find("<h2>Nothing pressed yet</h2>"), std::string::npos);

    m.log.add([](DayLogDay& d) { d.daisies = 1; }, m.now);
    m.log.add([](DayLogDay& d) { d.dandelions = 1; }, m.now - 86400);
    m.log.add([](DayLogDay& d) { d.tasks = 1; }, m.now - 3 * 86400);
    m.log.add([](DayLogDay& d) {
        d.projects = std::map<std::string, std::int64_t>{{"x&y", 1}};
        d.mushrooms = 1;
    }, m.now - 5 * 86400);
    m.log.add([](DayLogDay& d) { d.tasks = 9; }, m.now - 40 * 86400);
    const std::string html = Scrapbook::page(m.log);
    const std::regex flowers(R"re(<img class="flower[^"]*" alt="([^"]+)"[^>]*?(?:rotate\((-?[0-9]+)deg\))?">)re");
    std::vector<std::string> seen;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), flowers); it != std::sregex_iterator(); ++it)
        seen.push_back((*it)[1].str() + " " + (*it)[2].str());
    EXPECT_EQ(seen, (std::vector<std::string>{"pressed daisy -12", "pressed dandelion 9", "pressed shoot ",
                                              "pressed mushroom 9"}));
    EXPECT_NE(html.find("<h2>Friday, March 7</h2>"), std::string::npos);
    EXPECT_NE(html.find("<li>Claude worked on x&amp;y.</li>"), std::string::npos);
    EXPECT_EQ(html.find("Claude finished 9 tasks"), std::string::npos);  // older than 30 days
    EXPECT_NE(html.find("src=\"data:image/png;base64,"), std::string::npos);
}

}  // namespace
