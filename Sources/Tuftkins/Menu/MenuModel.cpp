#include "Menu/MenuModel.h"

#include "Engine/AsciiText.h"
#include "Engine/Species.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

std::string plural(std::int64_t n, const std::string& word)
{
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string repeated(const std::string& piece, std::int64_t n)
{
    std::string out;
    for (std::int64_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

std::string joined(const std::vector<std::string>& parts, const std::string& glue)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? glue : "") + parts[i];
    return out;
}

// A line that says what it is and nothing more: no tool tip of its own.
MenuNode quiet(std::string title)
{
    return MenuNode::line(std::move(title));
}

}  // namespace

std::string MenuModel::headerLine(const MenuSnapshot& s)
{
    if (s.hidden == MenuSnapshot::Hidden::call)
        return "Tuftkins: hiding while you're on a call";
    if (s.hidden == MenuSnapshot::Hidden::manual)
        return "Tuftkins: hidden (Ctrl+Alt+G to bring them back)";
    std::string text = "Tuftkins: " + std::to_string(s.creatures.size()) + " out";
    if (s.mossMinutes >= 10)
        text += s.mossCare < 0.35 ? " · the moss is thirsty" : " · the moss is thriving";
    if (s.away)
        text += " · napping until you're back";
    return text;
}

MenuNode MenuModel::addTuftkinMenu(const MenuSnapshot& s)
{
    std::vector<MenuNode> rows;
    const auto& families = speciesFamilies();
    for (std::size_t row = 0; row <= families.size(); ++row) {
        const bool custom = row == families.size();
        std::vector<const MenuSnapshot::SpeciesEntry*> members;
        for (const auto& sp : s.species) {
            const bool known = std::any_of(families.begin(), families.end(),
                                           [&](const auto& f) { return sp.family == f.id; });
            if (custom ? !known : sp.family == families[row].id)
                members.push_back(&sp);
        }
        if (members.empty())
            continue;
        std::stable_sort(members.begin(), members.end(),
                         [](const auto* a, const auto* b) { return a->name < b->name; });
        const std::string display(custom ? "Custom" : families[row].name);
        const std::string counted = display + " (" + std::to_string(members.size()) + ")";
        std::vector<std::string> ids;
        for (const auto* sp : members)
            ids.push_back(sp->id);
        std::vector<MenuNode> items;
        items.push_back(MenuNode::item("Add All " + counted, MenuAction::addFamily, ids)
                            .tip("Every " + display + " Tuftkin that isn't out yet drops in at once."));
        items.push_back(MenuNode::divider());
        for (const auto* sp : members) {
            MenuNode n = MenuNode::item(sp->name + "  ·  " + sp->element, MenuAction::addCreature, sp->id);
            n.icon = sp->picture;
            n.toolTip = sp->blurb;
            items.push_back(std::move(n));
        }
        rows.push_back(MenuNode::submenu(counted, std::move(items)));
    }
    rows.push_back(MenuNode::divider());
    rows.push_back(MenuNode::item("Surprise Party (5 random)", MenuAction::addRandomParty));
    return MenuNode::submenu("Add a Tuftkin", std::move(rows));
}

MenuNode MenuModel::sendOneHomeMenu(const MenuSnapshot& s)
{
    std::vector<MenuNode> items;
    for (const auto& c : s.creatures)
        items.push_back(
            MenuNode::item(c.name + " #" + std::to_string(c.id), MenuAction::removeCreature, std::int64_t{c.id}));
    return MenuNode::submenu("Send One Home", std::move(items));
}

std::string MenuModel::heartRow(std::int64_t level)
{
    const std::int64_t l = std::clamp<std::int64_t>(level, 0, 4);
    return repeated("♥", l + 1) + repeated("♡", 4 - l);
}

std::string MenuModel::timeTogether(double hours)
{
    if (hours < 1)
        return std::to_string(static_cast<std::int64_t>(hours * 60)) + " min";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f h", hours);
    return text;
}

MenuNode MenuModel::yourTuftkinsMenu(const MenuSnapshot& s)
{
    std::vector<MenuNode> items;
    std::set<std::string> seen;
    for (const auto& c : s.creatures) {
        if (!seen.insert(c.speciesID).second)
            continue;
        const auto found = s.bonds.find(c.speciesID);
        const MenuSnapshot::BondView view = found == s.bonds.end()
                                                ? MenuSnapshot::BondView{{}, 0, std::string(Bond::levelNames[0]), 4.0}
                                                : found->second;
        const Bond& bond = view.bond;
        const std::int64_t level = std::clamp<std::int64_t>(view.level, 0, 4);
        std::vector<MenuNode> lines;
        lines.push_back(quiet("Together " + std::to_string(bond.daysTogether) + " day" +
                              (bond.daysTogether == 1 ? "" : "s") + " · " + timeTogether(bond.hoursTogether)));
        lines.push_back(quiet("Petted " + std::to_string(bond.pets) + "× · Poked " + std::to_string(bond.pokes) + "×"));
        if (const auto next = view.pointsToNext; next && level < 4)
            lines.push_back(quiet(std::to_string(static_cast<std::int64_t>(std::ceil(*next))) + " points to " +
                                  std::string(Bond::levelNames[static_cast<std::size_t>(level + 1)])));
        else
            lines.push_back(quiet("The closest bond there is"));
        if (level >= 2)
            lines.push_back(quiet("Shows off its signature move when petted"));
        MenuNode n = MenuNode::submenu(c.name + "   " + heartRow(level) + "  " + view.name, std::move(lines));
        for (const auto& sp : s.species)
            if (sp.id == c.speciesID)
                n.icon = sp.picture;
        items.push_back(std::move(n));
    }
    items.push_back(MenuNode::divider());
    items.push_back(quiet("Pet them (rub the cursor over them) · hold Ctrl+Alt to give one a ride on your pointer"));
    return MenuNode::submenu("Your Tuftkins", std::move(items));
}

std::string MenuModel::progressBar(double progress)
{
    const std::int64_t filled = std::clamp<std::int64_t>(std::llround(progress * 6), 0, 6);
    return repeated("■", filled) + repeated("□", 6 - filled);
}

MenuNode MenuModel::groveItem(const MenuSnapshot& s)
{
    const Grove& g = s.grove;
    std::vector<MenuNode> items;
    items.push_back(quiet("Every Claude task you finish grows every plant here."));
    const auto buildings = std::count_if(g.village.begin(), g.village.end(),
                                         [](const House& h) { return isPlainHouse(h.biome); });
    items.push_back(quiet("Today: " + plural(s.tasksToday, "Claude task") +
                          (s.villageOn ? " · village: " + plural(static_cast<std::int64_t>(buildings), "building")
                                       : std::string())));
    items.push_back(MenuNode::divider());
    for (const GrovePlant& p : g.plants) {
        const std::int64_t level = p.level();
        MenuNode n = quiet(std::string(name(p.kind)) + "  Lv " + std::to_string(level) + "  " +
                           (level >= 5 ? std::string("MAX") : progressBar(p.levelProgress())));
        n.toolTip = asciiUpperFirst(power(p.kind));
        items.push_back(std::move(n));
    }
    if (const auto next = g.nextUnlock()) {
        const std::size_t at = std::min(g.plants.size(), allGroveKinds.size() - 1);
        const std::int64_t more = *next - g.tasks;
        items.push_back(quiet("Next plot (" + std::string(name(allGroveKinds[at])) + ") in " + std::to_string(more) +
                              " more task" + (more == 1 ? "" : "s")));
    }
    items.push_back(MenuNode::divider());
    for (MenuNode& action : groveActions(s.villageOn))
        items.push_back(std::move(action));
    for (VillageItem item : allVillageItems) {
        if (!s.villageOn)
            break;
        if (s.owned.count(item))
            continue;
        std::vector<std::string> parts;
        for (const auto& [gem, count] : cost(item))
            parts.push_back(std::to_string(count) + " " + std::string(rawValue(gem)));
        items.push_back(quiet("Next for the village: " + std::string(name(item)) + " (" + joined(parts, ", ") + ")" +
                              (s.affordable.count(item) ? " ✓ ready" : "")));
        break;
    }
    items.push_back(MenuNode::divider());
    std::vector<std::string> gems;
    for (GemKind gem : allGemKinds) {
        const auto found = g.gems.find(std::string(rawValue(gem)));
        if (found != g.gems.end() && found->second > 0)
            gems.push_back(std::string(name(gem)) + " " + std::to_string(found->second));
    }
    if (s.villageOn) {
        MenuNode gemLine = quiet(gems.empty() ? "Mine: no gems yet (" + plural(g.digCharges, "dig") + " earned)"
                                              : "Gems: " + joined(gems, ", "));
        gemLine.toolTip = "Every Claude task earns a dig. Tuftkins go into the mine (it opens once the grove has 3 "
                          "plots) and come back with gems.";
        items.push_back(std::move(gemLine));
    } else if (!gems.empty()) {
        // With the village off there is no mine to dig in; gems come only
        // from the treasure chests of expeditions.
        MenuNode gemLine = quiet("Gems: " + joined(gems, ", "));
        gemLine.toolTip = "Tuftkins find gems in the treasure chests of their expeditions.";
        items.push_back(std::move(gemLine));
    }
    MenuNode epic = MenuNode::item("Surprise Events", MenuAction::toggleEpic)
                        .tip("Quiet little moments: a meteor shower on some nights, a festival when a plant maxes "
                             "out. Never during focus sessions or calls.");
    epic.checked = s.epicEvents;
    items.push_back(std::move(epic));
    return MenuNode::submenu("Grove · " + plural(g.tasks, "Claude task"), std::move(items));
}

MenuNode MenuModel::bonsaiItem(const MenuSnapshot& s)
{
    std::vector<const Bonsai*> order;
    for (const Bonsai& t : s.trees)
        order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->lastSeen > b->lastSeen; });
    if (order.size() > 12)
        order.resize(12);

    std::vector<MenuNode> items;
    items.push_back(quiet("Each project you work on with Claude grows a tree on its terminal: a branch per session, "
                          "a leaf per edit, a flower per finished task, fruit when tests pass."));
    if (s.trees.empty())
        items.push_back(quiet("No trees yet. Start a Claude Code session and one will take root."));
    items.push_back(MenuNode::divider());
    for (const Bonsai* t : order) {
        const bool live = s.liveProjects.count(t->project) > 0;
        std::vector<std::string> parts{t->project + "  ·  " + asciiLowercased(name(t->species)),
                                       plural(t->sessions, "session"), plural(t->edits(), "edit")};
        if (t->blooms() > 0)
            parts.push_back(std::to_string(t->blooms()) + " ✿");
        if (t->fruit() > 0)
            parts.push_back(std::to_string(t->fruit()) + " ●");
        MenuNode n = quiet((live ? "● " : "") + joined(parts, "  ·  "));
        n.toolTip = live ? "Growing on its terminal right now" : "Resting in the nursery";
        items.push_back(std::move(n));
    }
    if (!order.empty()) {
        items.push_back(MenuNode::divider());
        for (std::size_t i = 0; i < order.size(); ++i)
            // The tree's place in this order names it.
            items.push_back(MenuNode::item("Save Tree Card: " + order[i]->project, MenuAction::saveTreeCard,
                                           static_cast<std::int64_t>(i))
                                .tip("A card of this tree with its story, saved to Pictures › Tuftkins and copied, "
                                     "ready to post."));
    }
    if (s.lastSessionProject) {
        items.push_back(MenuNode::divider());
        items.push_back(MenuNode::item("Save Last Session Recap (" + *s.lastSessionProject + ")", MenuAction::saveRecap)
                            .tip("The last Claude session as a card: the tree before and after, the numbers, and a "
                                 "minute-by-minute strip. Saved to Pictures › Tuftkins › Sessions and copied."));
    }
    items.push_back(MenuNode::divider());
    MenuNode side = MenuNode::item("Nursery on the Right Side", MenuAction::toggleNurserySide)
                        .tip("Trees rest on bracket shelves up the side of your main screen between sessions.");
    side.checked = s.nurserySide > 0;
    items.push_back(std::move(side));
    const auto n = static_cast<std::int64_t>(s.trees.size());
    return MenuNode::submenu("Bonsai · " + plural(n, "project"), std::move(items));
}

MenuNode MenuModel::seedBookItem(const MenuSnapshot& s)
{
    std::vector<MenuNode> items;
    for (std::size_t tier = 0; tier < s.seedBookTiers.size(); ++tier) {
        if (tier > 0)
            items.push_back(MenuNode::divider());
        for (const std::string& line : s.seedBookTiers[tier])
            items.push_back(quiet(line));
    }
    items.push_back(MenuNode::divider());
    items.push_back(quiet("Rare seeds turn up more often during focus sessions"));
    items.push_back(quiet("Some plants only grow in their season, or at night"));
    items.push_back(quiet("Legend says poking a busy gardener can dig something up"));
    return MenuNode::submenu(s.seedBookTitle, std::move(items));
}

MenuNode MenuModel::focusTimerMenu(const MenuSnapshot& s)
{
    std::vector<MenuNode> items;
    if (s.focusLabel) {
        items.push_back(quiet(s.focusResting ? *s.focusLabel + " left" : "Focusing · " + *s.focusLabel + " left"));
        items.push_back(MenuNode::item("Stop Focus Timer", MenuAction::stopFocus));
    } else {
        for (const std::int64_t minutes : {25, 50})
            items.push_back(MenuNode::item("Focus for " + std::to_string(minutes) + " min", MenuAction::startFocus,
                                           std::int64_t{minutes}));
    }
    // Halves round away from zero, as a clock reader would.
    const auto minutes = static_cast<std::int64_t>(std::llround(s.focusMinutesToday));
    if (minutes >= 1 || s.focusStreak >= 1) {
        std::string line = "Today: " + std::to_string(minutes) + " min focused";
        if (s.focusStreak >= 1)
            line += " · " + std::to_string(s.focusStreak) + "-day streak";
        items.push_back(quiet(line).tip("Tuftkins that keep you company through a focus session grow closer to you."));
    }
    items.push_back(MenuNode::divider());
    const FocusGarden& g = s.focusGarden;
    std::string gardenLine = "🌱 Focus Garden: finish a session to plant the first seed";
    if (g.total != 0) {
        gardenLine = "🌱 Focus Garden: " + plural(g.total, "plant") + " grown";
        if (const std::int64_t today = g.plantsOn(s.today); today >= 1)
            gardenLine += " · " + std::to_string(today) + " today";
    }
    items.push_back(quiet(gardenLine).tip("Every focus session grows a plant in the planter at the bottom-left of your "
                                          "screen. Wander off to something distracting and it droops until you're "
                                          "back."));
    if (!g.plants.empty())
        items.push_back(g.lastWatered == s.today ? quiet("💧 Watered today")
                                                 : MenuNode::item("💧 Water the Focus Garden", MenuAction::waterGarden));
    std::string snack;
    if (s.lastFed && *s.lastFed >= s.today) {
        snack = "🍓 Snack given today";
        if (s.snackStreak >= 2)
            snack += " · " + std::to_string(s.snackStreak) + "-day streak";
    } else {
        snack = "🍓 Give the Tuftkins a snack";
        if (s.snackStreak >= 1)
            snack += " (keep your " + std::to_string(s.snackStreak) + "-day streak)";
    }
    items.push_back(MenuNode::item(snack, MenuAction::giveSnack)
                        .tip("Once a day your Tuftkins would love a berry (you can also right-click one → Give a "
                             "berry). Days in a row build a streak."));
    return MenuNode::submenu(s.focusLabel ? "Focus Timer · " + *s.focusLabel + " left" : "Focus Timer",
                             std::move(items));
}

std::vector<MenuNode> MenuModel::moreMenu(const MenuSnapshot& s)
{
    std::vector<MenuNode> more;
    more.push_back(focusTimerMenu(s));
    if (!s.creatures.empty())
        more.push_back(yourTuftkinsMenu(s));
    more.push_back(MenuNode::item("Chat with a Tuftkin…", MenuAction::openChatMenu)
                       .tip("Talk with any of your Tuftkins (or double-click one). Replies come from Claude when you "
                            "add an API key."));
    more.push_back(MenuNode::divider());
    more.push_back(groveItem(s));
    more.push_back(bonsaiItem(s));
    more.push_back(MenuNode::item("Open Garden Journal", MenuAction::openJournal)
                       .tip(std::string("Your projects' trees and their stories, ") +
                            (s.villageOn ? "the village, " : "") +
                            "the last two weeks of Claude work, and today's postcard. Stays on your computer."));
    more.push_back(MenuNode::item("Open Scrapbook", MenuAction::openScrapbook)
                       .tip("A page a day with a flower pressed into it: what the Tuftkins picked from the moss, the "
                            "fireflies they caught, and what Claude got done. Stays on your computer."));
    more.push_back(phoneItem(s));
    more.push_back(MenuNode::divider());
    more.push_back(seedBookItem(s));
    if (s.wishes >= 1)
        more.push_back(quiet("✨ A wish is waiting: the next seed will be special"));
    if (s.grownToday)
        more.push_back(quiet(*s.grownToday));
    more.push_back(MenuNode::item("Copy Terminal Command Setup", MenuAction::copyCLISetup)
                       .tip("Lets scripts and test runners make your Tuftkins react (tuftkin pass / fail / done)."));
    more.push_back(MenuNode::item("Open Custom Sprites Folder…", MenuAction::openSpritesFolder));
    return more;
}

std::vector<MenuNode> MenuModel::mainList(const MenuSnapshot& s)
{
    std::vector<MenuNode> list;
    if (s.postcardFrom)
        list.push_back(MenuNode::item("💌 A postcard from " + *s.postcardFrom, MenuAction::openPostcard));
    list.push_back(quiet(headerLine(s)));
    // Without its port the app hears neither the agent's hooks nor the shell.
    if (s.controlPortTaken)
        list.push_back(quiet("Control port " + std::to_string(*s.controlPortTaken) + " is in use — retrying"));
    // What the user changes lives only in memory until the file can be written.
    if (s.saveProblem)
        list.push_back(quiet("\u26A0\uFE0E Changes cannot be saved (" + *s.saveProblem +
                             (s.savingStopped ? "): they last until Tuftkins quits"
                                              : "): they are kept and saved as soon as it works")));
    if (s.settingsRestored)
        list.push_back(quiet("\u26A0\uFE0E The settings file was damaged: the copy from the last start is back"));
    list.push_back(MenuNode::divider());
    list.push_back(addTuftkinMenu(s));
    if (!s.creatures.empty()) {
        list.push_back(sendOneHomeMenu(s));
        list.push_back(MenuNode::item("Send Everyone Home", MenuAction::sendEveryoneHome)
                           .tip("Everyone waves goodbye and leaves the screen. Add them back any time from Add a "
                                "Tuftkin."));
    }
    if (s.madeToday)
        list.push_back(quiet("Made with Claude today: " + *s.madeToday));
    list.push_back(weatherItem(s));
    for (MenuNode& link : screenLinkItems(s))
        list.push_back(std::move(link));
    list.push_back(MenuNode::divider());
    list.push_back(settingsMenu(s));
    list.push_back(MenuNode::submenu("More", moreMenu(s)));
    list.push_back(MenuNode::divider());
    MenuNode pause = MenuNode::item(s.paused ? "Resume" : "Pause", MenuAction::togglePause);
    pause.shortcut = "Ctrl+P";
    list.push_back(std::move(pause));
    MenuNode hide = MenuNode::item(s.manuallyHidden ? "Show Tuftkins" : "Hide Tuftkins", MenuAction::toggleHidden);
    hide.shortcut = "Ctrl+Alt+G";
    hide.toolTip = "Works anywhere with Ctrl+Alt+G";
    list.push_back(std::move(hide));
    list.push_back(MenuNode::divider());
    MenuNode quit = MenuNode::item("Quit Tuftkins", MenuAction::quit);
    quit.shortcut = "Ctrl+Q";
    list.push_back(std::move(quit));
    return list;
}

std::string MenuModel::mood(bool asleep, double energy)
{
    if (asleep)
        return "fast asleep";
    if (energy > 0.65)
        return "full of beans";
    if (energy > 0.3)
        return "content";
    return "a bit sleepy";
}

std::vector<MenuNode> MenuModel::creatureMenu(const CreatureSnapshot& c)
{
    std::vector<MenuNode> items;
    items.push_back(quiet(c.name + " · " + mood(c.asleep, c.energy)));
    if (c.onSession)
        items.push_back(quiet("Busy on your session" + (c.jobLabel ? ": " + *c.jobLabel : std::string())));
    if (!c.ideas.empty()) {
        items.push_back(MenuNode::divider());
        for (Idea idea : c.ideas)
            items.push_back(MenuNode::item(std::string(title(idea)), MenuAction::askPicked,
                                           CreatureAsk{c.id, std::string(rawValue(idea))}));
    }
    items.push_back(MenuNode::divider());
    items.push_back(MenuNode::item("Say hello", MenuAction::askPicked, CreatureAsk{c.id, "hello"}));
    return items;
}
