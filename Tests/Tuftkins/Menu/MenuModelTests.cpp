// The status menu and a creature's menu as pure trees built from a snapshot:
// the header, the roster sections, bonds, the grove, the project trees, the
// seed book and the creature's pop-up.

#include "Menu/MenuModel.h"
#include "Menu/MenuTestHelpers.h"
#include "SpriteLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace {

using MenuTest::find;
using MenuTest::titles;

MenuSnapshot withCreatures(std::vector<MenuSnapshot::CreatureOut> creatures)
{
    MenuSnapshot s;
    s.creatures = std::move(creatures);
    return s;
}

TEST(MenuHeader, CountMossAndPresence)
{
    struct Case {
        double minutes;
        double care;
        MenuSnapshot::Hidden hidden;
        bool away;
        std::string expected;
    };
    const std::vector<Case> cases{
        {10, 0.35, MenuSnapshot::Hidden::none, false, "Tuftkins: 2 out · the moss is thriving"},
        {10, 0.349, MenuSnapshot::Hidden::none, false, "Tuftkins: 2 out · the moss is thirsty"},
        {9.9, 0.1, MenuSnapshot::Hidden::none, false, "Tuftkins: 2 out"},
        {9.9, 0.1, MenuSnapshot::Hidden::none, true, "Tuftkins: 2 out · napping until you're back"},
        {20, 0.1, MenuSnapshot::Hidden::call, true, "Tuftkins: hiding while you're on a call"},
        {20, 0.1, MenuSnapshot::Hidden::manual, false, "Tuftkins: hidden (Ctrl+Alt+G to bring them back)"},
    };
    for (const Case& c : cases) {
        MenuSnapshot s = withCreatures({{1, "kindlet", "Kindlet"}, {2, "flurrie", "Flurrie"}});
        s.mossMinutes = c.minutes;
        s.mossCare = c.care;
        s.hidden = c.hidden;
        s.away = c.away;
        EXPECT_EQ(MenuModel::headerLine(s), c.expected) << c.minutes << " " << c.care;
    }
}

TEST(MenuMainList, NobodyOutHasNoSendItemsAndNoBonds)
{
    const MenuSnapshot s;
    const auto list = MenuModel::mainList(s);
    EXPECT_EQ(list[0].title, "Tuftkins: 0 out");
    EXPECT_FALSE(list[0].enabled);
    EXPECT_TRUE(list[1].separator);
    EXPECT_EQ(list[2].title, "Add a Tuftkin");
    EXPECT_EQ(find(list, "Send One Home"), nullptr);
    EXPECT_EQ(find(list, "Send Everyone Home"), nullptr);
    const MenuNode* more = find(list, "More");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->children.front().title, "Focus Timer");
    EXPECT_EQ(find(more->children, "Your Tuftkins"), nullptr);
    EXPECT_EQ(list.back().title, "Quit Tuftkins");
    EXPECT_EQ(list.back().action, MenuAction::quit);
    EXPECT_EQ(list.back().shortcut, "Ctrl+Q");
}

TEST(MenuMainList, EveryItemActsOrOpensASubmenu)
{
    MenuSnapshot s = withCreatures({{1, "kindlet", "Kindlet"}});
    s.postcardFrom = "Ana";
    const auto list = MenuModel::mainList(s);
    for (const std::string title : {"💌 A postcard from Ana", "Pause", "Hide Tuftkins"}) {
        const MenuNode* n = find(list, title);
        ASSERT_NE(n, nullptr) << title;
        EXPECT_TRUE(n->enabled) << title;
        EXPECT_NE(n->action, MenuAction::none) << title;
    }
    const MenuNode* weather = find(list, "Weather…");
    ASSERT_NE(weather, nullptr);
    ASSERT_FALSE(weather->children.empty());
    EXPECT_EQ(weather->children[0].action, MenuAction::askWeatherCity);
    EXPECT_EQ(find(list, "Hide Tuftkins")->toolTip, "Works anywhere with Ctrl+Alt+G");
    const MenuNode* send = find(list, "Send One Home");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->children[0].title, "Kindlet #1");
    EXPECT_EQ(send->children[0].argument, MenuArgument(std::int64_t{1}));
}

TEST(MenuMainList, WhatTheCompanionMadeTodaySitsAboveTheWeather)
{
    MenuSnapshot s = withCreatures({{1, "kindlet", "Kindlet"}});
    const auto without = MenuModel::mainList(s);
    EXPECT_TRUE(std::none_of(without.begin(), without.end(),
                             [](const MenuNode& n) { return n.title.starts_with("Made with Claude"); }));

    s.madeToday = "2 window boxes";
    const auto list = MenuModel::mainList(s);
    const auto made = std::find_if(list.begin(), list.end(),
                                   [](const MenuNode& n) { return n.title == "Made with Claude today: 2 window boxes"; });
    ASSERT_NE(made, list.end());
    EXPECT_FALSE(made->enabled);
    EXPECT_EQ(made->action, MenuAction::none);
    EXPECT_EQ(std::prev(made)->title, "Send Everyone Home");
    EXPECT_EQ(std::next(made)->title, "Weather…");

    // Nobody out: it follows "Add a Tuftkin" directly.
    s.creatures.clear();
    const auto alone = MenuModel::mainList(s);
    EXPECT_EQ(alone[3].title, "Made with Claude today: 2 window boxes");
    EXPECT_EQ(alone[2].title, "Add a Tuftkin");
}

TEST(MenuMainList, AControlPortHeldByAnotherProgramIsSaidUnderTheHeader)
{
    MenuSnapshot s = withCreatures({{1, "kindlet", "Kindlet"}});
    const auto ours = MenuModel::mainList(s);
    EXPECT_TRUE(
        std::none_of(ours.begin(), ours.end(), [](const MenuNode& n) { return n.title.starts_with("Control port"); }));

    s.controlPortTaken = 47920;
    const auto list = MenuModel::mainList(s);
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0].title, "Tuftkins: 1 out");
    EXPECT_EQ(list[1].title, "Control port 47920 is in use — retrying");
    EXPECT_FALSE(list[1].enabled);
    EXPECT_EQ(list[1].action, MenuAction::none);
    EXPECT_TRUE(list[2].separator);
}

TEST(MenuAddTuftkin, FamiliesSortedByBytesAndUnknownOnesAreCustom)
{
    MenuSnapshot s;
    s.species = {{"a", "apple", "moss", "blurb a", "dragon", nullptr},
                 {"z", "Zed", "fire", "blurb z", "dragon", nullptr},
                 {"m", "Mo", "air", "", "", nullptr},
                 {"q", "Quux", "air", "", "robots", nullptr}};
    const MenuNode add = MenuModel::addTuftkinMenu(s);
    EXPECT_EQ(titles(add.children),
              (std::vector<std::string>{"Dragons (2)", "Custom (2)", "---", "Surprise Party (5 random)"}));
    const MenuNode& dragons = add.children[0];
    EXPECT_EQ(titles(dragons.children),
              (std::vector<std::string>{"Add All Dragons (2)", "---", "Zed  ·  fire", "apple  ·  moss"}));
    EXPECT_EQ(dragons.children[0].argument, MenuArgument(std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(dragons.children[0].toolTip, "Every Dragons Tuftkin that isn't out yet drops in at once.");
    EXPECT_EQ(dragons.children[2].action, MenuAction::addCreature);
    EXPECT_EQ(dragons.children[2].toolTip, "blurb z");
    EXPECT_EQ(titles(add.children[1].children),
              (std::vector<std::string>{"Add All Custom (2)", "---", "Mo  ·  air", "Quux  ·  air"}));
}

TEST(MenuAddTuftkin, TheBuiltInTroupeIsListedUnderItsFamiliesAndNoneUnderCustom)
{
    std::vector<std::string> skipped;
    const auto species = SpriteLibrary::loadAll({std::filesystem::path(TUFTKINS_SOURCE_DIR) / "Species", std::nullopt},
                                                [&](const std::string& line) { skipped.push_back(line); });
    ASSERT_EQ(species.size(), 10u) << ::testing::PrintToString(skipped);
    MenuSnapshot s;
    for (const auto& [id, loaded] : species)
        s.species.push_back(
            {id, loaded.info.name, loaded.info.element, loaded.info.blurb, loaded.info.family, nullptr});
    const MenuNode add = MenuModel::addTuftkinMenu(s);
    EXPECT_EQ(titles(add.children),
              (std::vector<std::string>{"Animals (5)", "Insects & Bugs (1)", "Mythical Beasts (2)", "Spirits (2)",
                                        "---", "Surprise Party (5 random)"}));
}

TEST(MenuAddTuftkin, NoSpeciesLeavesOnlyTheParty)
{
    EXPECT_EQ(titles(MenuModel::addTuftkinMenu(MenuSnapshot{}).children),
              (std::vector<std::string>{"---", "Surprise Party (5 random)"}));
}

TEST(MenuYourTuftkins, HeartsAndBondLines)
{
    MenuSnapshot s = withCreatures({{1, "kindlet", "Kindlet"}, {2, "kindlet", "Kindlet"}, {3, "flurrie", "Flurrie"}});
    Bond fresh;
    fresh.daysTogether = 1;
    fresh.hoursTogether = 0.5;
    fresh.pets = 2;
    Bond close;
    close.daysTogether = 80;
    close.hoursTogether = 2.26;
    s.bonds = {{"kindlet", {fresh, 0, "New friend", 1.3}}, {"flurrie", {close, 4, "Kindred spirit", std::nullopt}}};
    const MenuNode yours = MenuModel::yourTuftkinsMenu(s);
    ASSERT_EQ(yours.children.size(), 4u);  // one line per species, a separator, the hint
    EXPECT_EQ(yours.children[0].title, "Kindlet   ♥♡♡♡♡  New friend");
    EXPECT_EQ(titles(yours.children[0].children),
              (std::vector<std::string>{"Together 1 day · 30 min", "Petted 2× · Poked 0×", "2 points to Pal"}));
    EXPECT_EQ(yours.children[1].title, "Flurrie   ♥♥♥♥♥  Kindred spirit");
    EXPECT_EQ(titles(yours.children[1].children),
              (std::vector<std::string>{"Together 80 days · 2.3 h", "Petted 0× · Poked 0×", "The closest bond there is",
                                        "Shows off its signature move when petted"}));
    EXPECT_EQ(MenuModel::timeTogether(0.999), "59 min");
}

TEST(MenuCreature, MoodsAndSections)
{
    struct Case {
        bool asleep;
        double energy;
        std::string mood;
    };
    for (const Case& c : std::vector<Case>{{false, 0.66, "full of beans"},
                                           {false, 0.65, "content"},
                                           {false, 0.3, "a bit sleepy"},
                                           {true, 1.0, "fast asleep"}})
        EXPECT_EQ(MenuModel::mood(c.asleep, c.energy), c.mood) << c.energy;

    CreatureSnapshot lazy{7, "Mossbun & <b>Co</b>", false, 0.5, false, std::nullopt, {}};
    EXPECT_EQ(titles(MenuModel::creatureMenu(lazy)),
              (std::vector<std::string>{"Mossbun & <b>Co</b> · content", "---", "Say hello"}));
    EXPECT_EQ(MenuModel::creatureMenu(lazy).back().argument, MenuArgument(CreatureAsk{7, "hello"}));

    CreatureSnapshot worker{3, "Kindlet", false, 0.9, true, "fix tests", {Idea::snack, Idea::dance}};
    const auto items = MenuModel::creatureMenu(worker);
    EXPECT_EQ(titles(items)[1], "Busy on your session: fix tests");
    EXPECT_EQ(items[3].argument, MenuArgument(CreatureAsk{3, "snack"}));
    EXPECT_EQ(items[3].title, std::string(title(Idea::snack)));
    worker.jobLabel.reset();
    EXPECT_EQ(titles(MenuModel::creatureMenu(worker))[1], "Busy on your session");
}

TEST(MenuGrove, PlantsNextPlotVillageAndGems)
{
    MenuSnapshot s;
    s.grove.tasks = 1;
    s.grove.digCharges = 1;
    s.grove.village = {House{"mine"}, House{"item:lamps"}, House{"item:well"}};
    s.owned = {VillageItem::lamps, VillageItem::well};
    MenuNode grove = MenuModel::groveItem(s);
    EXPECT_EQ(grove.title, "Grove · 1 Claude task");
    EXPECT_EQ(grove.children[1].title, "Today: 0 Claude tasks · village: 0 buildings");
    EXPECT_TRUE(grove.children[2].separator);
    EXPECT_EQ(grove.children[3].title, "Next plot (Sunberry) in 3 more tasks");
    std::string springCost;
    for (const auto& [gem, n] : cost(VillageItem::spring))
        springCost += (springCost.empty() ? "" : ", ") + std::to_string(n) + " " + std::string(rawValue(gem));
    EXPECT_NE(find(grove.children, "Next for the village: Hot spring (" + springCost + ")"), nullptr);
    EXPECT_EQ(grove.children.back().title, "Surprise Events");
    EXPECT_EQ(grove.children.back().checked, true);
    EXPECT_EQ(grove.children[grove.children.size() - 2].title, "Mine: no gems yet (1 dig earned)");

    s.grove.gems = {{"amber", 0}, {"emerald", 2}, {"starstone", 1}};
    grove = MenuModel::groveItem(s);
    EXPECT_EQ(grove.children[grove.children.size() - 2].title, "Gems: Emerald 2, Starstone 1");

    s.grove.tasks = 0;
    EXPECT_EQ(MenuModel::groveItem(s).title, "Grove · 0 Claude tasks");
    EXPECT_EQ(MenuModel::progressBar(0.5), "■■■□□□");
    EXPECT_EQ(MenuModel::progressBar(0.08), "□□□□□□");
    EXPECT_EQ(MenuModel::progressBar(0.09), "■□□□□□");
}

// With the village off the menu speaks of no buildings, no next village
// item and no merchant to call.
TEST(MenuGrove, WithTheVillageOffItsLinesAreLeftOut)
{
    MenuSnapshot s;
    s.villageOn = false;
    s.grove.village = {House{"mine"}};
    const auto items = MenuModel::groveItem(s).children;
    EXPECT_EQ(items[1].title, "Today: 0 Claude tasks");
    for (const MenuNode& n : items) {
        EXPECT_EQ(n.title.find("Next for the village"), std::string::npos) << n.title;
        EXPECT_NE(n.action, MenuAction::callMerchant) << n.title;
    }
}

// Every title and tool tip of a menu tree, depth first.
void collectTexts(const std::vector<MenuNode>& nodes, std::vector<std::string>& out)
{
    for (const MenuNode& n : nodes) {
        out.push_back(n.title);
        if (n.toolTip)
            out.push_back(*n.toolTip);
        collectTexts(n.children, out);
    }
}

// The whole status menu with the village off speaks of no village, house,
// mine, dig or merchant; with it on, the same menu does.
TEST(MenuVillageTexts, TheMenuSpeaksOfTheVillageOnlyWhileItIsOn)
{
    // The seed book's "poking a busy gardener can dig something up" is the
    // garden's, not the mine's: a dig of the mine is earned.
    const std::regex villageWords(R"(\b(village|merchant|buildings?|house|mine|digs|earns a dig)\b)",
                                  std::regex::icase);
    for (const bool on : {false, true}) {
        MenuSnapshot s = withCreatures({{1, "kindlet", "Kindlet"}});
        s.villageOn = on;
        s.grove.digCharges = 2;
        std::vector<std::string> texts;
        collectTexts(MenuModel::mainList(s), texts);
        std::vector<std::string> speaking;
        for (const std::string& text : texts)
            if (std::regex_search(text, villageWords))
                speaking.push_back(text);
        if (on)
            EXPECT_GE(speaking.size(), 7u);
        else
            EXPECT_TRUE(speaking.empty()) << speaking.front();
    }
}

// The texts that change with the village, each as it reads off and on.
TEST(MenuVillageTexts, EachTextReadsForTheVillageOffAndOn)
{
    struct Case {
        std::string item;  // the item whose text is looked at, in the grove or settings submenu or the more list
        bool toolTip;
        std::string off;  // a part of the text with the village off; empty: no such item
        std::string on;   // a part of it with the village on
    };
    const std::vector<Case> cases{
        {"Lantern Festival", true, "rise from the grove,", "rise from the village,"},
        {"Play a Claude Session Demo", true, "grows with every edit", "the house moves to the village"},
        {"Save Grove Time-lapse", false, "Save Grove Time-lapse", ""},
        {"Save Village Time-lapse", false, "", "Save Village Time-lapse"},
        {"Save Grove Snapshot", true, "a picture of your grove, the hanging home and the trees", ""},
        {"Save Village Snapshot", true, "", "a picture of your village"},
        {"Call the Merchant", true, "", "A traveling merchant"},
        {"Open Garden Journal", true, "their stories, the last two weeks", "their stories, the village, the last"},
        {"Sounds", true, "a project tree sprouts", "a house joins the village"},
        {"Gems: Amber 2", true, "treasure chests", "the mine"},
    };
    for (const bool on : {false, true}) {
        MenuSnapshot s;
        s.villageOn = on;
        s.grove.gems = {{"amber", 2}};
        std::vector<MenuNode> all = MenuModel::moreMenu(s);
        for (const std::vector<MenuNode>& inner :
             {MenuModel::groveItem(s).children, MenuModel::settingsMenu(s).children})
            all.insert(all.end(), inner.begin(), inner.end());
        for (const Case& c : cases) {
            const std::string& expected = on ? c.on : c.off;
            const MenuNode* n = find(all, c.item);
            if (expected.empty()) {
                EXPECT_EQ(n, nullptr) << c.item << (on ? " on" : " off");
                continue;
            }
            ASSERT_NE(n, nullptr) << c.item << (on ? " on" : " off");
            const std::string text = c.toolTip ? n->toolTip.value_or("") : n->title;
            EXPECT_NE(text.find(expected), std::string::npos) << c.item << (on ? " on: " : " off: ") << text;
        }
    }
}

TEST(MenuGrove, EverythingOwnedLeavesNoVillageLine)
{
    MenuSnapshot s;
    s.owned = {allVillageItems.begin(), allVillageItems.end()};
    const auto items = MenuModel::groveItem(s).children;
    const auto merchant = std::find_if(items.begin(), items.end(),
                                       [](const MenuNode& n) { return n.title == "Call the Merchant"; });
    ASSERT_NE(merchant, items.end());
    EXPECT_TRUE((merchant + 1)->separator);
    EXPECT_EQ(merchant->action, MenuAction::callMerchant);
}

TEST(MenuBonsai, NoTreesAndFourteenTrees)
{
    MenuSnapshot s;
    s.nurserySide = -1;
    MenuNode bonsai = MenuModel::bonsaiItem(s);
    EXPECT_EQ(bonsai.title, "Bonsai · 0 projects");
    ASSERT_EQ(bonsai.children.size(), 5u);
    EXPECT_EQ(bonsai.children[1].title, "No trees yet. Start a Claude Code session and one will take root.");
    EXPECT_TRUE(bonsai.children[2].separator);
    EXPECT_TRUE(bonsai.children[3].separator);
    EXPECT_EQ(bonsai.children[4].checked, false);

    for (int i = 0; i < 14; ++i) {
        Bonsai t;
        t.project = "p" + std::to_string(i);
        t.sessions = 1;
        t.lastSeen = i;
        s.trees.push_back(t);
    }
    s.liveProjects = {"p13"};
    bonsai = MenuModel::bonsaiItem(s);
    EXPECT_EQ(bonsai.title, "Bonsai · 14 projects");
    std::vector<std::string> lines, cards;
    std::vector<MenuArgument> tags;
    for (const MenuNode& n : bonsai.children) {
        if (n.title.starts_with("Save Tree Card: ")) {
            cards.push_back(n.title.substr(16));
            tags.push_back(n.argument);
        }
        else if (n.toolTip == "Resting in the nursery" || n.toolTip == "Growing on its terminal right now")
            lines.push_back(n.title);
    }
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "● p13  ·  pine  ·  1 session  ·  0 edits");
    EXPECT_EQ(lines[1], "p12  ·  pine  ·  1 session  ·  0 edits");
    EXPECT_EQ(cards, (std::vector<std::string>{"p13", "p12", "p11", "p10", "p9", "p8", "p7", "p6", "p5", "p4", "p3",
                                               "p2"}));
    EXPECT_EQ(tags.front(), MenuArgument(std::int64_t{0}));
    EXPECT_EQ(tags.back(), MenuArgument(std::int64_t{11}));
}

TEST(MenuBonsai, EqualAgesKeepTheBookOrder)
{
    MenuSnapshot s;
    for (const char* project : {"b", "a", "c"}) {
        Bonsai t;
        t.project = project;
        t.lastSeen = project[0] == 'c' ? 1 : 5;
        s.trees.push_back(t);
    }
    std::vector<std::string> cards;
    for (const MenuNode& n : MenuModel::bonsaiItem(s).children)
        if (n.title.starts_with("Save Tree Card: "))
            cards.push_back(n.title.substr(16));
    EXPECT_EQ(cards, (std::vector<std::string>{"b", "a", "c"}));
}

TEST(MenuSeedBook, TitleTiersAndLines)
{
    MenuSnapshot s;
    s.seedBookTitle = "Seed Book (0/19)";
    s.seedBookTiers = {{"??? · common"}, {"??? · uncommon"}, {"??? · rare · spring only"}, {}, {}};
    s.wishes = 1;
    s.grownToday = "Grown today: 1 plant";
    const MenuNode book = MenuModel::seedBookItem(s);
    EXPECT_EQ(book.title, "Seed Book (0/19)");
    EXPECT_EQ(titles(book.children),
              (std::vector<std::string>{"??? · common", "---", "??? · uncommon", "---", "??? · rare · spring only",
                                        "---", "---", "---", "Rare seeds turn up more often during focus sessions",
                                        "Some plants only grow in their season, or at night",
                                        "Legend says poking a busy gardener can dig something up"}));
    const auto more = MenuModel::moreMenu(s);
    const auto at = std::find_if(more.begin(), more.end(), [](const MenuNode& n) { return n.title == "Seed Book (0/19)"; });
    ASSERT_NE(at, more.end());
    EXPECT_EQ((at + 1)->title, "✨ A wish is waiting: the next seed will be special");
    EXPECT_EQ((at + 2)->title, "Grown today: 1 plant");
}

}  // namespace
