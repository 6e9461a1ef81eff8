#pragma once
// One entry of a menu as plain data: the status menu and a creature's menu
// are built as trees of these from a snapshot of the state, and a thin
// adapter turns them into the desktop's menus.

#include "Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What choosing an item does. Items whose work is not built yet carry none
// and show disabled.
enum class MenuAction : std::uint8_t {
    none,
    addCreature,       // argument: species id
    addFamily,         // argument: species ids
    addRandomParty,
    removeCreature,    // argument: creature id
    sendEveryoneHome,
    askPicked,         // argument: CreatureAsk
    openChatMenu,
    startFocus,        // argument: minutes
    stopFocus,
    waterGarden,
    giveSnack,
    // The settings switches and their prompts.
    togglePause,
    toggleHidden,
    toggleHideDuringCalls,
    toggleLogin,
    toggleMeetings,
    toggleSense,       // argument: "text" or "clips"
    toggleSounds,
    toggleIcons,
    toggleControls,
    toggleDock,
    toggleBuddy,
    toggleReminders,
    toggleEpic,
    toggleNurserySide,
    toggleTerrariumNames,
    makeTerrarium,
    askWeatherCity,
    weatherOff,
    // The phone and the linked screen.
    pairPhone,
    sendToPhone,       // argument: creature id
    unlinkPhone,
    linkScreen,        // argument: side
    showLinkCode,
    inviteFriend,
    joinFriend,
    crossNow,
    unlinkScreen,
    openPostcard,
    // Keepsakes and pages.
    saveForest,
    saveSnapshot,
    saveTreeCard,      // argument: the tree's place, latest seen first
    saveWrapped,
    saveRecap,
    saveTimelapse,
    openJournal,
    openScrapbook,
    copyCLISetup,
    openSpritesFolder,
    // Spectacles, visitors and the demo.
    summonEvent,       // argument: the tag, 1 meteors, 2 bloom festival, 3 lanterns
    callFerry,
    callMerchant,
    playDemo,
    quit,
};

// A creature's menu item: whom it asks and what (an idea's raw value or "hello").
struct CreatureAsk {
    std::int64_t creature = 0;
    std::string what;
    bool operator==(const CreatureAsk&) const = default;
};

using MenuArgument = std::variant<std::monostate, std::string, std::int64_t, std::vector<std::string>, CreatureAsk>;

struct MenuNode {
    bool separator = false;
    std::string title;
    bool enabled = true;
    // A check mark (on or off); none: the item is no switch.
    std::optional<bool> checked;
    MenuAction action = MenuAction::none;
    MenuArgument argument;
    std::optional<std::string> toolTip;
    std::shared_ptr<const Image> icon;
    // A portable key sequence ("Ctrl+Q"); empty: none.
    std::string shortcut;
    std::vector<MenuNode> children;

    bool operator==(const MenuNode&) const = default;

    static MenuNode line(std::string title)
    {
        MenuNode n;
        n.title = std::move(title);
        n.enabled = false;
        return n;
    }
    static MenuNode divider()
    {
        MenuNode n;
        n.separator = true;
        return n;
    }
    static MenuNode item(std::string title, MenuAction action, MenuArgument argument = {})
    {
        MenuNode n;
        n.title = std::move(title);
        n.action = action;
        n.argument = std::move(argument);
        return n;
    }
    static MenuNode submenu(std::string title, std::vector<MenuNode> children)
    {
        MenuNode n;
        n.title = std::move(title);
        n.children = std::move(children);
        return n;
    }
    MenuNode& tip(std::string text)
    {
        toolTip = std::move(text);
        return *this;
    }
};
