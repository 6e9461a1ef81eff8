#pragma once
// Every key of the settings store: its name, what it holds and who writes it.
// Code takes a key's name from here and from nowhere else, so where anything
// is saved is one look, and docs/settings.md lists the same keys (a test
// holds the two together). A name is declared once: the table below refuses
// to build with one twice.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace StoredKeys {

// ---- The troupe and its world ----
inline constexpr const char* roster = "roster";
inline constexpr const char* grove = "grove.v1";
inline constexpr const char* bonsai = "bonsai.v1";
inline constexpr const char* moss = "moss.v1";
inline constexpr const char* mossCare = "moss.care";
inline constexpr const char* winFlags = "winFlags.v1";
inline constexpr const char* nurserySide = "nursery.side";

// ---- The home ----
inline constexpr const char* housePantry = "house.pantry";
inline constexpr const char* houseCare = "house.care";
inline constexpr const char* houseBarrel = "house.barrel";
inline constexpr const char* housePatch = "house.patch";
inline constexpr const char* houseMail = "house.mail";
inline constexpr const char* houseSeeds = "house.seeds";
inline constexpr const char* houseJar = "house.jar";
inline constexpr const char* houseDaisies = "house.daisies";
inline constexpr const char* houseDaisiesDay = "house.daisiesDay";
inline constexpr const char* houseLeaves = "house.leaves";
inline constexpr const char* houseSnow = "house.snow";

// ---- The garden's books and days ----
inline constexpr const char* seedBook = "seedbook.v1";
inline constexpr const char* harvests = "harvests.v1";
inline constexpr const char* goldenSeeds = "seedbook.golden.v1";
inline constexpr const char* lastPicnic = "garden.lastPicnic";
inline constexpr const char* lastBlanket = "garden.lastBlanket";
inline constexpr const char* dayLog = "daylog.v1";
inline constexpr const char* morningCardDay = "mail.morningDay";
inline constexpr const char* grownWorldTour = "tour.grownWorld";

// ---- The companions ----
inline constexpr const char* bonds = "bonds.v1";
inline constexpr const char* quest = "quest.v1";
inline constexpr const char* questProgress = "quest.v1.progress";
inline constexpr const char* focusLog = "focusLog.v1";
inline constexpr const char* focusGarden = "focusGarden.v1";
inline constexpr const char* dailyCare = "dailyCare.v1";
inline constexpr const char* lastMorning = "companion.lastMorning";
inline constexpr const char* lastEvening = "companion.lastEvening";
inline constexpr const char* userName = "companion.userName";
inline constexpr const char* chatEndpoint = "chat.endpoint";
// Each species' chat history and the nickname the user gave it: the key is
// the prefix followed by the species id.
inline constexpr const char* chatHistoryPrefix = "chat.";
inline constexpr const char* nicknamePrefix = "nick.";
inline std::string chatHistory(std::string_view speciesID)
{
    return chatHistoryPrefix + std::string(speciesID);
}
inline std::string nickname(std::string_view speciesID)
{
    return nicknamePrefix + std::string(speciesID);
}

// ---- The coding agent ----
inline constexpr const char* claudeLastSeen = "claude.lastSeen";
inline constexpr const char* sessions = "sessions.v1";
inline constexpr const char* creations = "creations.v1";
inline constexpr const char* terrariumAliases = "terrarium.aliases";

// ---- The links ----
inline constexpr const char* phoneCode = "phonelink.code";
inline constexpr const char* phoneLastID = "phonelink.lastID";
inline constexpr const char* onPhone = "phonelink.onPhone";
inline constexpr const char* bridgeRoom = "bridge.room";
inline constexpr const char* bridgeSide = "bridge.side";
inline constexpr const char* bridgeAway = "bridge.away";
inline constexpr const char* bridgeHabitat = "bridge.habitat";
inline constexpr const char* bridgeOwner = "bridge.owner";
inline constexpr const char* bridgeActed = "bridge.acted.v1";

// ---- Settings the menu switches ----
inline constexpr const char* iconsEnabled = "icons.enabled";
inline constexpr const char* meetings = "care.meetings";
inline constexpr const char* buddyEnabled = "claudeBuddy.enabled";
inline constexpr const char* soundsEnabled = "sounds.enabled";
inline constexpr const char* reminders = "reminders";
inline constexpr const char* hideDuringCalls = "hideDuringCalls";
inline constexpr const char* controlsEnabled = "controls.enabled";
inline constexpr const char* dockEnabled = "dock.enabled";
inline constexpr const char* senseText = "sense.text";
inline constexpr const char* senseClips = "sense.clips";
inline constexpr const char* epicEvents = "events.epic";
inline constexpr const char* terrariumNames = "terrarium.names";

// ---- Settings edited by hand ----
inline constexpr const char* weatherPlace = "weather.place";
inline constexpr const char* forecastBase = "weather.forecastBase";
inline constexpr const char* geocodeBase = "weather.geocodeBase";
inline constexpr const char* relayBase = "links.relayBase";
inline constexpr const char* companionBase = "links.companionBase";
inline constexpr const char* calendarFolders = "care.calendarFolders";

struct Entry {
    std::string_view name;
    std::string_view holds;
    std::string_view writer;
};

// A key family is named with its variable part in angle brackets.
inline constexpr std::array table{
    Entry{roster, "the troupe's species in order, those whose pack is missing kept in their place", "AppDelegate"},
    Entry{grove, "the grove: its plants, the village houses and the featured corners", "AppDelegate::saveGrove"},
    Entry{bonsai, "the bonsai book: each project's tree", "AppDelegate::saveBonsai"},
    Entry{moss, "the minutes of moss grown", "AppDelegate::saveMoss"},
    Entry{mossCare, "how well the moss is cared for, 0 to 1", "AppDelegate::saveMoss"},
    Entry{winFlags, "the window flags", "AppDelegate::saveMoss"},
    Entry{nurserySide, "the side of the screen the bonsai nursery is on", "the menu (AppSettings)"},
    Entry{housePantry, "the home's pantry", "AppDelegate::saveMoss"},
    Entry{houseCare, "the home's care points", "AppDelegate::saveMoss"},
    Entry{houseBarrel, "the rain barrel's level", "AppDelegate::saveMoss"},
    Entry{housePatch, "the vegetable patch", "AppDelegate::saveMoss"},
    Entry{houseMail, "the postcards in the mailbox", "AppDelegate::saveMoss"},
    Entry{houseSeeds, "the seed tin", "AppDelegate::saveMoss"},
    Entry{houseJar, "the fireflies in the jar", "AppDelegate::saveMoss"},
    Entry{houseDaisies, "the daisies in the hanging home's flower box", "AppDelegate::saveMoss"},
    Entry{houseDaisiesDay, "the day of that count of daisies", "AppDelegate::saveMoss"},
    Entry{houseLeaves, "the leaves on the porch, 0 to 1", "AppDelegate::saveMoss"},
    Entry{houseSnow, "the snow on the roof, 0 to 1", "AppDelegate::saveMoss"},
    Entry{seedBook, "the seed book: plants grown per kind", "SeedBook"},
    Entry{harvests, "plants grown per day", "SeedBook"},
    Entry{goldenSeeds, "golden plants grown per kind", "SeedBook"},
    Entry{lastPicnic, "the day of the last picnic", "AppDelegate::gardenRituals"},
    Entry{lastBlanket, "the day of the last night blanket", "AppDelegate::gardenRituals"},
    Entry{dayLog, "what each of the last 100 days held, for the journal and the postcards", "DayLog"},
    Entry{morningCardDay, "the day of the last morning postcard", "AppDelegate::postMorningCard"},
    Entry{grownWorldTour, "the bubble that tells of the grown world was shown", "AppDelegate::tourDuty"},
    Entry{bonds, "each species' bond with you", "BondStore"},
    Entry{quest, "the quest board's steps", "QuestStore"},
    Entry{questProgress, "when a step was last ticked off", "QuestStore"},
    Entry{focusLog, "the minutes of focus per day", "FocusLogStore"},
    Entry{focusGarden, "the focus garden's plants", "FocusGardenModel"},
    Entry{dailyCare, "the daily snack", "FocusGardenModel"},
    Entry{lastMorning, "the day of the last morning greeting", "AppDelegate (companion moments)"},
    Entry{lastEvening, "the day of the last evening greeting", "AppDelegate (companion moments)"},
    Entry{userName, "the name the chat companion calls you", "CompanionAI"},
    Entry{"chat.<species>", "a species' chat history, the newest 40 messages", "CompanionAI"},
    Entry{"nick.<species>", "the nickname you gave a species", "CompanionAI"},
    Entry{claudeLastSeen, "when the coding agent was last heard from", "the control server (/claude)"},
    Entry{sessions, "the latest 30 coding sessions, minute by minute", "SessionLog"},
    Entry{creations, "the window boxes made each day", "CreationLog"},
    Entry{terrariumAliases, "the short names of the coding sessions in the terrarium", "AppDelegate::claudeState"},
    Entry{phoneCode, "the phone link's pairing code", "PhoneLink"},
    Entry{phoneLastID, "the last relay message the phone link read", "PhoneLink"},
    Entry{onPhone, "the species away on the phone", "PhoneLink, DeviceLinks"},
    Entry{bridgeRoom, "the screen bridge's room on the relay", "ScreenBridge"},
    Entry{bridgeSide, "the side the linked screen is on", "ScreenBridge"},
    Entry{bridgeAway, "the species away on the linked screen", "DeviceLinks"},
    Entry{bridgeHabitat, "the https address an invite to the linked screen points at, instead of the companion pages",
          "you"},
    Entry{bridgeOwner, "this computer's own id on the screen bridge, made once", "ScreenBridge"},
    Entry{bridgeActed, "the bridge notes already acted on, until they are forgotten", "ScreenBridge"},
    Entry{iconsEnabled, "playing with the desktop icons (a switch)", "the menu (AppSettings)"},
    Entry{meetings, "the meeting heads-up from the calendar (a switch)", "the menu (AppSettings)"},
    Entry{buddyEnabled, "the help with Claude Code (a switch)", "the menu (AppSettings)"},
    Entry{soundsEnabled, "the sounds (a switch)", "the menu (AppSettings)"},
    Entry{reminders, "the water and stretch reminders (a switch)", "the menu (AppSettings)"},
    Entry{hideDuringCalls, "hiding the troupe during calls (a switch)", "the menu (AppSettings)"},
    Entry{controlsEnabled, "standing on the front window's buttons and search bars (a switch)",
          "the menu (AppSettings)"},
    Entry{dockEnabled, "playing on the dock (a switch)", "the menu (AppSettings)"},
    Entry{senseText, "standing on text in windows (a switch)", "the menu (AppSettings)"},
    Entry{senseClips, "saving highlight GIFs (a switch)", "the menu (AppSettings)"},
    Entry{epicEvents, "the surprise events (a switch)", "the menu (AppSettings)"},
    Entry{terrariumNames, "showing the project names on the terrarium (a switch)", "the menu (AppSettings)"},
    Entry{weatherPlace, "the town the weather is for", "WeatherService (the menu's town prompt), and you"},
    Entry{forecastBase, "the forecast service's base address", "you"},
    Entry{geocodeBase, "the town finder's base address", "you"},
    Entry{relayBase, "the relay's base address", "you"},
    Entry{companionBase, "the companion pages' base address", "you"},
    Entry{chatEndpoint, "the chat service's address", "you"},
    Entry{calendarFolders, "the folders the calendar files are read from", "you"},
    Entry{"<key>.bad",
          "a stored value of <key> that did not read whole, kept before anything overwrites it; "
          "older ones under <key>.bad.2 and <key>.bad.3",
          "Records::keepAside"},
};

constexpr bool namesDistinct()
{
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[i].name == table[j].name)
                return false;
    return true;
}
static_assert(namesDistinct(), "a stored key is in the table twice");

}  // namespace StoredKeys
