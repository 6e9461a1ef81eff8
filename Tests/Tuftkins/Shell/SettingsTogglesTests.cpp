// The settings switches and prompts as the running application carries them
// out: each flips its key and does what the change needs at once.

#include "ShellFixture.h"
#include "TempFolder.h"

#include "Companion/ClaudeBuddy.h"
#include "Menu/MenuModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace ShellTest;

namespace settings_toggle_tests {

class FakePermissions final : public Permissions {
public:
    bool accessibility = false;
    bool capture = false;
    int accessibilityAsks = 0;
    int captureAsks = 0;
    bool accessibilityTrusted() override { return accessibility; }
    bool screenCaptureAllowed() override { return capture; }
    void requestAccessibility() override { ++accessibilityAsks; }
    void requestScreenCapture() override { ++captureAsks; }
};

class RecordingIcons final : public DesktopIcons {
public:
    std::vector<bool> switched;
    int refreshes = 0;
    std::optional<std::string> error;
    void setEnabled(bool on) override { switched.push_back(on); }
    void refresh() override { ++refreshes; }
    std::optional<std::string> lastError() const override { return error; }
};

class RecordingControls final : public AppControls {
public:
    int forgets = 0;
    void forget() override { ++forgets; }
};

class RecordingDock final : public DockWatcher {
public:
    std::vector<bool> switched;
    void setEnabled(bool on) override { switched.push_back(on); }
};

class CountingMenu final : public StatusMenu {
public:
    int rebuilds = 0;
    void rebuildMenu() override { ++rebuilds; }
};

class CameraSignals final : public SystemSignals {
public:
    bool camera = false;
    bool cameraInUse() override { return camera; }
};

class FakeLinks final : public Links {
public:
    bool linked = false;
    bool secret = false;
    bool terrarium = false;
    std::optional<double> seen;
    std::vector<std::string> created;
    int doorUpdates = 0;
    std::vector<bool> sent;
    bool screenLinked() const override { return linked; }
    bool screenHasSecret() override { return secret; }
    bool peerIsTerrarium() const override { return terrarium; }
    std::optional<double> peerSeen() const override { return seen; }
    bool createScreenLink(const std::string& side) override
    {
        created.push_back(side);
        linked = secret = true;
        return true;
    }
    void updateDoor() override { ++doorUpdates; }
    void sendTerrarium(bool showNames) override { sent.push_back(showNames); }
};

// Records every request; the test answers them by hand.
class ScriptedWeatherNet final : public WeatherNet {
public:
    std::vector<std::pair<std::string, Done>>* requests;
    explicit ScriptedWeatherNet(std::vector<std::pair<std::string, Done>>* r) : requests(r) {}
    void get(const std::string& url, Done done) override { requests->emplace_back(url, std::move(done)); }
    void repeat(double, std::function<void()>) override {}
};

struct Rig {
    Desk desk;
    FakePermissions* permissions = nullptr;
    RecordingIcons* icons = nullptr;
    RecordingControls* controls = nullptr;
    RecordingDock* dock = nullptr;
    CountingMenu* menu = nullptr;
    RecordingSounds* sounds = nullptr;
    CameraSignals* signals = nullptr;
    FakeLinks* links = nullptr;
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, std::string>> alerts;
    std::optional<std::string> typedCity;
    std::vector<std::string> cityPrefills;
    std::vector<std::pair<std::string, WeatherNet::Done>> weatherRequests;
    std::unique_ptr<AppDelegate> app;

    explicit Rig(std::unique_ptr<LoginItem> login = nullptr)
    {
        AppServices services;
        services.permissions = own(permissions);
        services.icons = own(icons);
        services.controls = own(controls);
        services.dock = own(dock);
        services.menu = own(menu);
        services.sounds = own(sounds);
        services.signals = own(signals);
        services.links = own(links);
        services.loginItem = std::move(login);
        services.weatherNet = std::make_unique<ScriptedWeatherNet>(&weatherRequests);
        AppHost host = desk.host();
        host.openURL = [this](const std::string& url) { opened.push_back(url); };
        host.desktop.alert = [this](const AlertText& text) { alerts.emplace_back(text.message, text.informative); };
        host.desktop.ask = [this](const TextPrompt& prompt) {
            cityPrefills.push_back(prompt.prefill);
            return typedCity;
        };
        app = std::make_unique<AppDelegate>(std::move(host), std::move(services));
        app->setTimer(&desk.timer);
        app->applicationDidFinishLaunching();
        menu->rebuilds = 0;
    }

    template <class T>
    static std::unique_ptr<T> own(T*& into)
    {
        auto made = std::make_unique<T>();
        into = made.get();
        return made;
    }

    void choose(MenuAction action, MenuArgument argument = {}) { app->runMenuAction(action, argument); }
    std::optional<bool> setting(const std::string& key) const { return desk.defaults.boolean(key); }
};

TEST(SettingsToggles, EachSwitchWritesTheOppositeOfWhatItReads)
{
    struct Case {
        MenuAction action;
        std::string argument;
        std::string key;
        bool unset;  // what the key reads as before anything was written
    };
    const std::vector<Case> cases{
        {MenuAction::toggleIcons, "", "icons.enabled", false},
        {MenuAction::toggleMeetings, "", "care.meetings", false},
        {MenuAction::toggleBuddy, "", "claudeBuddy.enabled", true},
        {MenuAction::toggleSounds, "", "sounds.enabled", false},
        {MenuAction::toggleReminders, "", "reminders", false},
        {MenuAction::toggleHideDuringCalls, "", "hideDuringCalls", true},
        {MenuAction::toggleControls, "", "controls.enabled", false},
        {MenuAction::toggleDock, "", "dock.enabled", true},
        {MenuAction::toggleSense, "text", "sense.text", false},
        {MenuAction::toggleSense, "clips", "sense.clips", false},
        {MenuAction::toggleEpic, "", "events.epic", true},
        {MenuAction::toggleTerrariumNames, "", "terrarium.names", false},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.permissions->accessibility = rig.permissions->capture = true;
        const MenuArgument argument = c.argument.empty() ? MenuArgument{} : MenuArgument{c.argument};
        rig.choose(c.action, argument);
        EXPECT_EQ(rig.setting(c.key), !c.unset) << c.key;
        EXPECT_EQ(rig.menu->rebuilds, 1) << c.key;
        rig.choose(c.action, argument);
        EXPECT_EQ(rig.setting(c.key), c.unset) << c.key;

        // A key holding something other than a Boolean reads as unset.
        rig.desk.defaults.set(c.key, "yes");
        rig.choose(c.action, argument);
        EXPECT_EQ(rig.setting(c.key), !c.unset) << c.key;
    }
}

TEST(SettingsToggles, FreshDefaultsShowInTheMenuAsTheyRead)
{
    Rig rig;
    auto settings = MenuModel::settingsMenu(rig.app->menuSnapshot()).children;
    EXPECT_EQ(settings[2].title, "Help with Claude Code");
    EXPECT_EQ(settings[2].checked, true);
    EXPECT_EQ(settings[5].title, "Hide During Calls");
    EXPECT_EQ(settings[5].checked, true);
    EXPECT_EQ(settings[10].title, "Play on the Dock · switch on accessibility in your desktop's settings");
    EXPECT_EQ(settings[10].checked, false);

    rig.permissions->accessibility = true;
    rig.icons->error = "No desktop folder";
    rig.choose(MenuAction::toggleIcons);
    settings = MenuModel::settingsMenu(rig.app->menuSnapshot()).children;
    EXPECT_EQ(settings[0].checked, true);
    EXPECT_EQ(settings[1].title, "  ⚠︎ No desktop folder");
    EXPECT_EQ(settings[11].title, "Play on the Dock");
    EXPECT_EQ(settings[11].checked, true);
}

TEST(SettingsToggles, SoundsOnPlayOneBloomAndOffPlayNothing)
{
    Rig rig;
    rig.choose(MenuAction::toggleSounds);
    EXPECT_EQ(rig.sounds->played, (std::vector<GardenSounds::Cue>{GardenSounds::Cue::bloom}));
    rig.choose(MenuAction::toggleSounds);
    EXPECT_EQ(rig.sounds->played.size(), 1u);
}

// A menu item that cannot do what it says tells why, as the same command
// through `tuftkin` does, rather than do nothing without a word.
TEST(SettingsToggles, MenuItemsThatCannotRunSayWhy)
{
    Rig rig;
    rig.sounds->noOutput = true;
    rig.choose(MenuAction::toggleSounds);
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts[0].first, "No sound output");
    rig.choose(MenuAction::toggleSounds);  // off again: nothing to say
    EXPECT_EQ(rig.alerts.size(), 1u);

    rig.choose(MenuAction::summonEvent, std::int64_t{2});
    EXPECT_EQ(rig.alerts.size(), 1u);  // the festival starts
    rig.choose(MenuAction::summonEvent, std::int64_t{3});
    ASSERT_EQ(rig.alerts.size(), 2u);
    EXPECT_EQ(rig.alerts[1].first, "An event is already running");

    ASSERT_TRUE(rig.app->world.bonsaiBook.trees.empty());
    rig.choose(MenuAction::saveForest);
    ASSERT_EQ(rig.alerts.size(), 3u);
    EXPECT_EQ(rig.alerts[2].first, "No trees yet");

    rig.typedCity = "Bergen";
    rig.choose(MenuAction::askWeatherCity);
    ASSERT_FALSE(rig.weatherRequests.empty());
    rig.weatherRequests.back().second(std::nullopt, "Host geocoding-api.open-meteo.com not found");
    ASSERT_EQ(rig.alerts.size(), 4u);
    EXPECT_EQ(rig.alerts[3].first, "Couldn't reach the weather service");
    EXPECT_NE(rig.alerts[3].second.find("not found"), std::string::npos);
}

TEST(SettingsToggles, IconsAreReadWhenSwitchedOnAndForgottenWhenOff)
{
    Rig rig;
    const int atLaunch = rig.icons->refreshes;
    rig.choose(MenuAction::toggleIcons);
    EXPECT_EQ(rig.icons->switched, (std::vector<bool>{true}));
    EXPECT_EQ(rig.icons->refreshes, atLaunch + 1);
    rig.choose(MenuAction::toggleIcons);
    EXPECT_EQ(rig.icons->switched, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.icons->refreshes, atLaunch + 1);
}

TEST(SettingsToggles, ControlsAskForAccessibilityOnlyWhenSwitchedOnWithoutIt)
{
    Rig rig;
    rig.choose(MenuAction::toggleControls);
    EXPECT_EQ(rig.permissions->accessibilityAsks, 1);
    EXPECT_EQ(rig.controls->forgets, 0);
    // Asking changes nothing on this desktop: the setting stays on, the hint stays.
    EXPECT_EQ(rig.setting("controls.enabled"), true);
    EXPECT_EQ(MenuModel::settingsMenu(rig.app->menuSnapshot()).children[9].title,
              "Stand on Buttons and Search Bars · switch on accessibility in your desktop's settings");

    rig.choose(MenuAction::toggleControls);
    EXPECT_EQ(rig.controls->forgets, 1);
    EXPECT_EQ(rig.permissions->accessibilityAsks, 1);

    rig.permissions->accessibility = true;
    rig.choose(MenuAction::toggleControls);
    EXPECT_EQ(rig.permissions->accessibilityAsks, 1);
}

TEST(SettingsToggles, TheDockWithoutAccessibilityOnlyAsksUntilItIsGranted)
{
    Rig rig;
    rig.choose(MenuAction::toggleDock);
    EXPECT_EQ(rig.permissions->accessibilityAsks, 1);
    EXPECT_FALSE(rig.desk.defaults.contains("dock.enabled"));
    EXPECT_TRUE(rig.dock->switched.empty());
    EXPECT_EQ(rig.menu->rebuilds, 0);

    rig.permissions->accessibility = true;
    rig.choose(MenuAction::toggleDock);
    EXPECT_EQ(rig.setting("dock.enabled"), false);
    EXPECT_EQ(rig.dock->switched, (std::vector<bool>{false}));
    EXPECT_EQ(rig.permissions->accessibilityAsks, 1);

    // Switched back on without the bus: on, and asked.
    rig.permissions->accessibility = false;
    rig.choose(MenuAction::toggleDock);
    EXPECT_EQ(rig.setting("dock.enabled"), true);
    EXPECT_EQ(rig.dock->switched, (std::vector<bool>{false, true}));
    EXPECT_EQ(rig.permissions->accessibilityAsks, 2);
}

TEST(SettingsToggles, SensesAskForCaptureWhenNeededAndAnUnknownSenseOnlyRefreshes)
{
    Rig rig;
    rig.choose(MenuAction::toggleSense, std::string("text"));
    EXPECT_EQ(rig.permissions->captureAsks, 1);
    rig.permissions->capture = true;
    rig.choose(MenuAction::toggleSense, std::string("clips"));
    EXPECT_EQ(rig.permissions->captureAsks, 1);
    EXPECT_EQ(rig.setting("sense.clips"), true);

    const auto before = rig.desk.defaults.writes();
    rig.choose(MenuAction::toggleSense, std::string("colour"));
    rig.choose(MenuAction::toggleSense);
    EXPECT_EQ(rig.desk.defaults.writes(), before);
    EXPECT_EQ(rig.menu->rebuilds, 4);
}

TEST(SettingsToggles, SwitchingTheBuddyOffEndsItsSessions)
{
    Rig rig;
    rig.app->addAll({"kindlet"});
    ClaudeBuddy& buddy = rig.app->control.ensureBuddy();
    buddy.handle({{"event", "start"}, {"session", "s1"}, {"project", "tuftproj"}});
    ASSERT_EQ(buddy.sessions().size(), 1u);
    rig.choose(MenuAction::toggleBuddy);
    EXPECT_TRUE(buddy.sessions().empty());
    EXPECT_TRUE(buddy.sessionLog().last("tuftproj"));
}

TEST(SettingsToggles, RemindersStartTheirIntervalNow)
{
    Rig rig;
    rig.desk.clocks.advance(5000);
    rig.choose(MenuAction::toggleReminders);
    EXPECT_EQ(rig.app->lastReminder, rig.desk.clocks.wall());
}

TEST(SettingsToggles, TheNurserySideFlipsAndIsStoredAsMinusOrPlusOne)
{
    Rig rig;
    ASSERT_EQ(rig.app->world.nurserySide(), 1);
    rig.choose(MenuAction::toggleNurserySide);
    EXPECT_EQ(rig.app->world.nurserySide(), -1);
    ASSERT_NE(rig.desk.defaults.find("nursery.side"), nullptr);
    EXPECT_TRUE(rig.desk.defaults.find("nursery.side")->is_number_float());
    EXPECT_EQ(rig.desk.defaults.number("nursery.side"), -1.0);
    rig.choose(MenuAction::toggleNurserySide);
    EXPECT_EQ(rig.app->world.nurserySide(), 1);
    EXPECT_EQ(rig.desk.defaults.number("nursery.side"), 1.0);
}

TEST(SettingsToggles, CallsHideOrShowAtOnceUnderTheNewRule)
{
    Rig rig;
    rig.signals->camera = true;
    rig.desk.clocks.advance(1);
    rig.app->tick();
    ASSERT_EQ(rig.app->presence.hidden, HideReason::call);
    rig.choose(MenuAction::toggleHideDuringCalls);
    EXPECT_FALSE(rig.app->presence.hidden);
    rig.desk.clocks.advance(3);
    rig.choose(MenuAction::toggleHideDuringCalls);
    EXPECT_EQ(rig.app->presence.hidden, HideReason::call);
}

TEST(SettingsToggles, PauseAndHideFlipTheirFlags)
{
    Rig rig;
    rig.choose(MenuAction::togglePause);
    EXPECT_TRUE(rig.app->paused);
    EXPECT_EQ(rig.menu->rebuilds, 1);
    EXPECT_EQ(MenuModel::mainList(rig.app->menuSnapshot())[MenuModel::mainList(rig.app->menuSnapshot()).size() - 4]
                  .title,
              "Resume");
    rig.choose(MenuAction::togglePause);
    EXPECT_FALSE(rig.app->paused);

    rig.choose(MenuAction::toggleHidden);
    EXPECT_TRUE(rig.app->manuallyHidden);
    EXPECT_EQ(rig.app->presence.hidden, HideReason::manual);
    rig.choose(MenuAction::toggleHidden);
    EXPECT_FALSE(rig.app->manuallyHidden);
    EXPECT_FALSE(rig.app->presence.hidden);
}

TEST(SettingsToggles, ProjectNamesReachOnlyATerrariumHeardWithinNinetySeconds)
{
    struct Case {
        bool linked;
        bool terrarium;
        std::optional<double> secondsAgo;
        bool sent;
    };
    const std::vector<Case> cases{
        {true, true, 89, true},
        {true, true, 90, false},
        {true, true, 120, false},
        {true, true, std::nullopt, false},
        {true, false, 10, false},
        {false, true, 10, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.desk.clocks.advance(10000);
        rig.links->linked = c.linked;
        rig.links->terrarium = c.terrarium;
        if (c.secondsAgo)
            rig.links->seen = rig.desk.clocks.wall() - *c.secondsAgo;
        rig.choose(MenuAction::toggleTerrariumNames);
        EXPECT_EQ(rig.setting("terrarium.names"), true);
        EXPECT_EQ(rig.links->sent, c.sent ? std::vector<bool>{true} : std::vector<bool>{})
            << c.linked << c.terrarium << c.secondsAgo.value_or(-1);
    }
}

TEST(SettingsToggles, MakeTerrariumLinksOnTheStoredSideUnlessALinkWithItsSecretExists)
{
    Rig rig;
    rig.desk.defaults.set("bridge.side", "left");
    rig.choose(MenuAction::makeTerrarium);
    EXPECT_EQ(rig.links->created, (std::vector<std::string>{"left"}));
    EXPECT_EQ(rig.links->doorUpdates, 1);
    EXPECT_EQ(rig.opened, (std::vector<std::string>{"http://127.0.0.1:47920/terrarium"}));

    rig.choose(MenuAction::makeTerrarium);
    EXPECT_EQ(rig.links->created.size(), 1u);
    EXPECT_EQ(rig.opened.size(), 2u);

    // Linked, but the secret is gone: a new link, on the right when no side is stored.
    rig.links->secret = false;
    rig.desk.defaults.remove("bridge.side");
    rig.choose(MenuAction::makeTerrarium);
    EXPECT_EQ(rig.links->created, (std::vector<std::string>{"left", "right"}));
}

TEST(SettingsToggles, LaunchAtLoginWritesAndRemovesTheAutostartEntry)
{
    TempFolder home;
    const auto entry = home.path() / "config" / "autostart" / "tuftkins.desktop";
    Rig rig(std::make_unique<LoginItem>(entry, "/opt/tuft kins/bin/tuftkins"));
    EXPECT_FALSE(rig.app->menuSnapshot().settings.launchAtLogin);

    rig.choose(MenuAction::toggleLogin);
    ASSERT_TRUE(std::filesystem::exists(entry));
    std::ifstream in(entry);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\nExec=\"/opt/tuft kins/bin/tuftkins\"\n"), std::string::npos);
    EXPECT_TRUE(rig.app->menuSnapshot().settings.launchAtLogin);
    EXPECT_TRUE(rig.alerts.empty());

    rig.choose(MenuAction::toggleLogin);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(rig.app->menuSnapshot().settings.launchAtLogin);
    EXPECT_EQ(rig.menu->rebuilds, 2);
}

TEST(SettingsToggles, AFailedLoginChangeIsShownWithItsErrorAndChangesNothing)
{
    TempFolder home;
    // Where the autostart folder should be there is a file.
    std::ofstream(home.path() / "autostart") << "not a folder";
    const auto entry = home.path() / "autostart" / "tuftkins.desktop";
    Rig rig(std::make_unique<LoginItem>(entry, "/usr/bin/tuftkins"));
    rig.choose(MenuAction::toggleLogin);
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts[0].first, "Couldn't change Start When I Log In");
    EXPECT_NE(rig.alerts[0].second.find((home.path() / "autostart").string()), std::string::npos);
    EXPECT_FALSE(rig.app->menuSnapshot().settings.launchAtLogin);
    EXPECT_EQ(rig.menu->rebuilds, 1);
}

TEST(SettingsToggles, TheCityPromptLooksTheCityUpAndSaysWhenNoneWasFound)
{
    Rig rig;
    // Cancelled: nothing is looked up.
    rig.choose(MenuAction::askWeatherCity);
    EXPECT_EQ(rig.cityPrefills, (std::vector<std::string>{""}));
    EXPECT_TRUE(rig.weatherRequests.empty());

    rig.typedCity = "Bergen";
    rig.choose(MenuAction::askWeatherCity);
    ASSERT_EQ(rig.weatherRequests.size(), 1u);
    EXPECT_NE(rig.weatherRequests[0].first.find("name=Bergen"), std::string::npos);
    const int rebuilds = rig.menu->rebuilds;
    rig.weatherRequests[0].second(R"({"results":[{"name":"Bergen","latitude":60.39,"longitude":5.32}]})", "");
    EXPECT_TRUE(rig.alerts.empty());
    EXPECT_EQ(rig.menu->rebuilds, rebuilds + 1);
    ASSERT_TRUE(rig.app->weather->place());
    EXPECT_EQ(rig.app->weather->place()->name, "Bergen");

    // The field shows the city; a name that finds nothing keeps it.
    rig.typedCity = "Nowhereville";
    const auto asked = rig.weatherRequests.size();
    rig.choose(MenuAction::askWeatherCity);
    EXPECT_EQ(rig.cityPrefills.back(), "Bergen");
    ASSERT_EQ(rig.weatherRequests.size(), asked + 1);
    rig.weatherRequests.back().second(R"({"results":[]})", "");
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts[0], (std::pair<std::string, std::string>{"Couldn't find that city",
                                                                   "Try just the city's name, like \"Austin\"."}));
    EXPECT_EQ(rig.app->weather->place()->name, "Bergen");

    rig.choose(MenuAction::weatherOff);
    EXPECT_FALSE(rig.app->weather->place());
    EXPECT_FALSE(rig.desk.defaults.contains("weather.place"));
}

}  // namespace settings_toggle_tests
