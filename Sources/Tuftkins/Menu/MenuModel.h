#pragma once
// The status menu and a creature's menu as trees of MenuNode, built from a
// snapshot: no state between builds, so every opening shows the moment.

#include "Menu/MenuNode.h"
#include "Menu/MenuSnapshot.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace MenuModel {

// The items of the status menu's main list, top to bottom.
std::vector<MenuNode> mainList(const MenuSnapshot& s);

// Sections, each as the main list uses it.
std::string headerLine(const MenuSnapshot& s);
MenuNode addTuftkinMenu(const MenuSnapshot& s);
MenuNode sendOneHomeMenu(const MenuSnapshot& s);
MenuNode yourTuftkinsMenu(const MenuSnapshot& s);
MenuNode groveItem(const MenuSnapshot& s);
MenuNode bonsaiItem(const MenuSnapshot& s);
MenuNode seedBookItem(const MenuSnapshot& s);
MenuNode focusTimerMenu(const MenuSnapshot& s);
std::vector<MenuNode> moreMenu(const MenuSnapshot& s);
// The "Settings" item: eight switches, then the extras that need the
// desktop's permission (Shell side: Menu/MenuModelSettings.cpp).
MenuNode settingsMenu(const MenuSnapshot& s);

// The weather item, the linked screen's item (or the three link offers) and
// the phone item.
MenuNode weatherItem(const MenuSnapshot& s);
std::vector<MenuNode> screenLinkItems(const MenuSnapshot& s);
MenuNode phoneItem(const MenuSnapshot& s);
// The grove's spectacles and keepsakes, in the grove submenu's order; with
// the village off, no merchant and no word of the village.
std::vector<MenuNode> groveActions(bool villageOn);
// The text "Copy Terminal Command Setup" puts on the clipboard: lines for the
// config of the user's shell (`loginShell`, as $SHELL names it) that put the
// `tuftkin` command at `script` on the PATH and add its hook; without a
// script, where the command is found.
std::string terminalSetup(const std::optional<std::filesystem::path>& script, const std::string& loginShell);
// The names of the loaded species among the ids, in order, duplicates kept.
std::vector<std::string> speciesNames(const MenuSnapshot& s, const std::vector<std::string>& ids);

// "♥" for every level reached and one more, "♡" for the rest: five hearts.
std::string heartRow(std::int64_t level);
// "30 min" below an hour, else "2.3 h".
std::string timeTogether(double hours);
// Six squares, the filled ones the progress rounded to sixths.
std::string progressBar(double progress);

// The creature's mood as its menu names it.
std::string mood(bool asleep, double energy);
std::vector<MenuNode> creatureMenu(const CreatureSnapshot& c);

}  // namespace MenuModel
