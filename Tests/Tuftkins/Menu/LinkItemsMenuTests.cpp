// The weather item, the linked screen's item and the phone item of the status
// menu, built from snapshots.

#include "Menu/MenuModel.h"
#include "Menu/MenuTestHelpers.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using MenuTest::find;
using MenuTest::titles;

MenuSnapshot withSpecies()
{
    MenuSnapshot s;
    s.species = {{"kindlet", "Kindlet", "fire", "", "", nullptr}, {"flurrie", "Flurrie", "snow", "", "", nullptr}};
    return s;
}

MenuSnapshot linked(std::optional<double> heardAgo)
{
    MenuSnapshot s = withSpecies();
    s.now = 1'000'000;
    s.screenLinked = true;
    if (heardAgo)
        s.peerSeen = s.now - *heardAgo;
    s.linkSide = "left";
    return s;
}

}  // namespace

TEST(MenuWeather, NoCityOffersToSetOneAndNamesTheSource)
{
    const MenuNode item = MenuModel::weatherItem(MenuSnapshot{});
    EXPECT_EQ(item.title, "Weather…");
    EXPECT_EQ(item.action, MenuAction::none);
    EXPECT_EQ(titles(item.children),
              (std::vector<std::string>{"Set Your City…", "From Open-Meteo: only the city leaves your computer"}));
    EXPECT_FALSE(item.children.back().enabled);

    MenuSnapshot s;
    s.weatherCitySet = true;
    s.weatherSummary = "Oslo 4°, snow";
    const MenuNode set = MenuModel::weatherItem(s);
    EXPECT_EQ(set.title, "Weather · Oslo 4°, snow");
    EXPECT_EQ(titles(set.children), (std::vector<std::string>{"Change City…", "Turn Weather Off",
                                                              "From Open-Meteo: only the city leaves your computer"}));
}

TEST(MenuScreenLink, FreshForEightyNineSecondsThenWaiting)
{
    MenuSnapshot s = linked(89);
    s.peerIsTerrarium = true;
    auto items = MenuModel::screenLinkItems(s);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Tablet linked · left edge");
    EXPECT_EQ(titles(items[0].children),
              (std::vector<std::string>{"Send One Over Now", "Show Link Code…", "Terrarium Link Code…",
                                        "Show Project Names on the Terrarium", "---", "Unlink Screen"}));
    EXPECT_EQ(find(items[0].children, "Send One Over Now")->action, MenuAction::crossNow);
    EXPECT_EQ(find(items[0].children, "Show Link Code…")->action, MenuAction::showLinkCode);
    EXPECT_EQ(find(items[0].children, "Unlink Screen")->action, MenuAction::unlinkScreen);
    EXPECT_EQ(find(items[0].children, "Show Project Names on the Terrarium")->checked, false);

    s = linked(90);
    items = MenuModel::screenLinkItems(s);
    EXPECT_EQ(items[0].title, "Link · waiting for the other screen…");
    EXPECT_EQ(find(items[0].children, "Send One Over Now"), nullptr);

    // Never heard from: waiting, and still everything but the crossing.
    s = linked(std::nullopt);
    s.terrariumNames = true;
    items = MenuModel::screenLinkItems(s);
    EXPECT_EQ(items[0].title, "Link · waiting for the other screen…");
    EXPECT_EQ(titles(items[0].children),
              (std::vector<std::string>{"Show Link Code…", "Make It a Terrarium…",
                                        "Show Project Names on the Terrarium", "---", "Unlink Screen"}));
    EXPECT_EQ(find(items[0].children, "Show Project Names on the Terrarium")->checked, true);
}

TEST(MenuScreenLink, AFriendsComputerWithoutAStoredSideReadsRight)
{
    MenuSnapshot s = linked(3);
    s.peerIsComputer = true;
    s.linkSide.reset();
    EXPECT_EQ(MenuModel::screenLinkItems(s)[0].title, "Friend's computer linked · right edge");
}

TEST(MenuScreenLink, AwayLineNamesLoadedSpeciesOnly)
{
    MenuSnapshot s = linked(3);
    s.awayOnScreen = {"kindlet", "ghost", "flurrie", "kindlet"};
    auto items = MenuModel::screenLinkItems(s);
    EXPECT_EQ(items[0].children[0].title, "On the other screen: Kindlet, Flurrie, Kindlet");
    EXPECT_FALSE(items[0].children[0].enabled);

    s.awayOnScreen = {"ghost"};
    items = MenuModel::screenLinkItems(s);
    EXPECT_EQ(items[0].children[0].title, "Send One Over Now");
}

TEST(MenuScreenLink, NotLinkedOffersTheThreeWays)
{
    const auto items = MenuModel::screenLinkItems(withSpecies());
    EXPECT_EQ(titles(items), (std::vector<std::string>{"Walk onto My Tablet…", "Visit a Friend's Computer",
                                                       "Make a Tablet a Terrarium…"}));
    ASSERT_EQ(items[0].children.size(), 2u);
    EXPECT_EQ(items[0].children[0].title, "It's to the right of my computer");
    EXPECT_EQ(items[0].children[0].action, MenuAction::linkScreen);
    EXPECT_EQ(items[0].children[0].argument, MenuArgument(std::string("right")));
    EXPECT_EQ(items[0].children[1].argument, MenuArgument(std::string("left")));
    EXPECT_EQ(titles(items[1].children), (std::vector<std::string>{"Invite a Friend…", "Join a Friend's Code…"}));
    EXPECT_EQ(items[1].children[0].action, MenuAction::inviteFriend);
    EXPECT_EQ(items[1].children[1].action, MenuAction::joinFriend);
}

TEST(MenuPhone, UnpairedPairedAndConnected)
{
    MenuSnapshot s = withSpecies();
    MenuNode item = MenuModel::phoneItem(s);
    EXPECT_EQ(item.title, "Pair with Phone…");
    EXPECT_EQ(item.action, MenuAction::pairPhone);
    EXPECT_TRUE(item.children.empty());

    // Paired, nobody out, nothing on the phone: the submenu starts with the code.
    s.phonePaired = true;
    item = MenuModel::phoneItem(s);
    EXPECT_EQ(item.title, "Phone · connecting…");
    EXPECT_EQ(titles(item.children), (std::vector<std::string>{"Show Pairing Code…", "---", "Unlink Phone"}));
    EXPECT_EQ(item.children[0].action, MenuAction::pairPhone);
    EXPECT_EQ(item.children[2].action, MenuAction::unlinkPhone);

    s.phoneConnected = true;
    s.creatures = {{4, "kindlet", "Kindlet"}, {9, "kindlet", "Kindlet"}};
    s.onPhone = {"flurrie", "ghost"};
    item = MenuModel::phoneItem(s);
    EXPECT_EQ(item.title, "Phone · linked");
    EXPECT_EQ(titles(item.children), (std::vector<std::string>{"Send to Phone", "On your phone: Flurrie",
                                                               "Show Pairing Code…", "---", "Unlink Phone"}));
    const MenuNode& send = item.children[0];
    EXPECT_EQ(titles(send.children), (std::vector<std::string>{"Kindlet", "Kindlet"}));
    EXPECT_EQ(send.children[1].action, MenuAction::sendToPhone);
    EXPECT_EQ(send.children[1].argument, MenuArgument(std::int64_t{9}));
}

TEST(MenuMainList, LinkItemsFollowTheWeatherAndThePhoneFollowsTheScrapbook)
{
    MenuSnapshot s = withSpecies();
    s.postcardFrom = "your tablet";
    const auto list = MenuModel::mainList(s);
    EXPECT_EQ(list[0].title, "💌 A postcard from your tablet");
    EXPECT_EQ(list[0].action, MenuAction::openPostcard);
    EXPECT_TRUE(list[0].enabled);
    const auto weather = std::find_if(list.begin(), list.end(), [](const MenuNode& n) { return n.title == "Weather…"; });
    ASSERT_NE(weather, list.end());
    EXPECT_EQ(std::next(weather)->title, "Walk onto My Tablet…");
    EXPECT_TRUE(std::next(weather, 4)->separator);

    const auto more = find(list, "More")->children;
    const auto scrapbook =
        std::find_if(more.begin(), more.end(), [](const MenuNode& n) { return n.title == "Open Scrapbook"; });
    ASSERT_NE(scrapbook, more.end());
    EXPECT_EQ(std::next(scrapbook)->title, "Pair with Phone…");
}

namespace {

// Every title and tip of a menu tree that names another maker's devices,
// programs or keys: those have plain names on this desktop.
void collectForeignWords(const std::vector<MenuNode>& nodes, std::vector<std::string>& found)
{
    static const std::regex foreign(R"(\b(Mac|Macs|macOS|iPad|iPhone|Finder|Keychain|Safari)\b|⌘|⌃|⌥)");
    for (const MenuNode& n : nodes) {
        for (const std::string* text : {&n.title, n.toolTip ? &*n.toolTip : nullptr})
            if (text && std::regex_search(*text, foreign))
                found.push_back(*text);
        collectForeignWords(n.children, found);
    }
}

}  // namespace

TEST(MenuWording, NoTextNamesAnotherMakersDevicesOrKeys)
{
    MenuSnapshot unlinked = withSpecies();
    unlinked.creatures = {{4, "kindlet", "Kindlet"}};
    MenuSnapshot tablet = linked(10);
    tablet.creatures = unlinked.creatures;
    tablet.awayOnScreen = {"flurrie"};
    tablet.phonePaired = true;
    tablet.phoneConnected = true;
    MenuSnapshot hidden = unlinked;
    hidden.hidden = MenuSnapshot::Hidden::manual;
    hidden.manuallyHidden = true;
    for (const MenuSnapshot& s : {unlinked, tablet, hidden}) {
        std::vector<std::string> found;
        collectForeignWords(MenuModel::mainList(s), found);
        EXPECT_EQ(found, std::vector<std::string>{});
    }
    // The tablet is named as such where the menu offers it.
    EXPECT_EQ(MenuModel::screenLinkItems(tablet)[0].title, "Tablet linked · left edge");
}
