#pragma once
// What the status menu shows, copied out of the running system at the moment
// the menu opens. The menu is a pure function of this.

#include "Companion/Companion.h"
#include "Bonsai/Bonsai.h"
#include "Care/Care.h"
#include "Engine/Ask.h"
#include "Grove/Grove.h"
#include "Grove/Merchant.h"
#include "Image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct MenuSnapshot {
    struct CreatureOut {
        std::int64_t id = 0;
        std::string speciesID;
        std::string name;
    };
    struct SpeciesEntry {
        std::string id;
        std::string name;
        std::string element;
        std::string blurb;
        std::string family;
        std::shared_ptr<const Image> picture;  // the first frame; null without frames
    };
    enum class Hidden { none, manual, call };
    // A bond with what it adds up to, as the bond store reckons it.
    struct BondView {
        Bond bond;
        std::int64_t level = 0;
        std::string name;
        std::optional<double> pointsToNext;
    };

    // ---- Header and roster ----
    std::vector<CreatureOut> creatures;  // in world order
    double mossMinutes = 0;
    double mossCare = 1;
    std::optional<std::string> postcardFrom;
    Hidden hidden = Hidden::none;
    bool away = false;
    std::vector<SpeciesEntry> species;  // every loaded species
    std::map<std::string, BondView> bonds;  // by species id, for the species out
    bool paused = false;
    bool manuallyHidden = false;
    // The control port while another program holds it and it is asked for
    // again; none while it is ours.
    std::optional<std::uint16_t> controlPortTaken;
    // What the coding-agent companion made today ("2 window boxes"); none
    // when it made nothing.
    std::optional<std::string> madeToday;
    // The settings file could not be read at start and its last good copy
    // came back.
    bool settingsRestored = false;
    // Why changes cannot be saved now ("No space left on device"); none while
    // they can.
    std::optional<std::string> saveProblem;
    // Nothing of this run is saved, however long it runs (the file could not
    // be read at start).
    bool savingStopped = false;

    // ---- Weather and the links ----
    // The weather in one line; none without a city.
    std::optional<std::string> weatherSummary;
    bool weatherCitySet = false;
    // Seconds since 1970 now: the freshness of the other screen is reckoned from it.
    double now = 0;
    bool screenLinked = false;
    // When the other screen was last heard from (seconds since 1970); none: never.
    std::optional<double> peerSeen;
    bool peerIsComputer = false;
    bool peerIsTerrarium = false;
    // The doorway's stored edge ("left" or "right"); none when none is stored.
    std::optional<std::string> linkSide;
    // Species ids over on the linked screen and on the phone, as stored
    // (duplicates kept, unknown ids too: the menu leaves those out).
    std::vector<std::string> awayOnScreen;
    std::vector<std::string> onPhone;
    bool terrariumNames = false;
    bool phonePaired = false;
    bool phoneConnected = false;

    // ---- Focus and daily care ----
    // The timer's time left ("24:59", "Break 4:59"); none while idle.
    std::optional<std::string> focusLabel;
    bool focusResting = false;  // the label is the break's
    double focusMinutesToday = 0;
    std::int64_t focusStreak = 0;
    FocusGarden focusGarden;
    std::optional<std::string> lastFed;
    std::int64_t snackStreak = 0;
    std::string today;  // the local day key ("yyyy-MM-dd")

    // ---- Grove ----
    Grove grove;
    // The village, its buildings and its merchant are there (the model's
    // switch); while they are off the menu does not speak of them.
    bool villageOn = true;
    std::int64_t tasksToday = 0;
    std::set<VillageItem> owned;
    std::set<VillageItem> affordable;
    bool epicEvents = true;

    // ---- Bonsai ----
    std::vector<Bonsai> trees;          // in book order
    std::set<std::string> liveProjects;  // trees standing on their terminal now
    double nurserySide = 1;
    std::optional<std::string> lastSessionProject;

    // ---- Settings ----
    // Each switch as it reads now; the fresh defaults are a new user's.
    struct SettingsView {
        bool icons = false;
        // Why the last reading of the desktop icons failed; none after a good one.
        std::optional<std::string> iconsError;
        bool meetings = false;
        bool buddy = true;
        bool sounds = false;
        bool reminders = false;
        bool hideDuringCalls = true;
        // The autostart entry is there and not hidden.
        bool launchAtLogin = false;
        bool controls = false;
        bool dock = true;
        bool senseText = false;
        bool senseClips = false;
        // What the desktop allows now, asked without prompting.
        bool accessibility = false;
        bool screenCapture = false;
    };
    SettingsView settings;

    // ---- Seed book ----
    std::string seedBookTitle;
    std::vector<std::vector<std::string>> seedBookTiers;  // rarity 0 to 4
    std::int64_t wishes = 0;
    std::optional<std::string> grownToday;
};

// One creature's pop-up menu.
struct CreatureSnapshot {
    std::int64_t id = 0;
    std::string name;
    bool asleep = false;  // sleeping, yawning or inside a house
    double energy = 1;
    bool onSession = false;  // works for a coding-agent session
    std::optional<std::string> jobLabel;
    std::vector<Idea> ideas;
};
