// The status menu's ways out of the desktop: the weather, the linked screen
// and the phone.

#include "Menu/MenuModel.h"

namespace {

// A word for a POSIX shell that is the text exactly, whatever characters the
// path holds.
std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The other screen counts as there while heard from within this many seconds.
constexpr double peerFreshSeconds = 90;

std::string commaList(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace

std::vector<std::string> MenuModel::speciesNames(const MenuSnapshot& s, const std::vector<std::string>& ids)
{
    std::vector<std::string> names;
    for (const std::string& id : ids)
        for (const auto& sp : s.species)
            if (sp.id == id) {
                names.push_back(sp.name);
                break;
            }
    return names;
}

MenuNode MenuModel::weatherItem(const MenuSnapshot& s)
{
    std::vector<MenuNode> items;
    items.push_back(MenuNode::item(s.weatherCitySet ? "Change City…" : "Set Your City…", MenuAction::askWeatherCity));
    if (s.weatherCitySet)
        items.push_back(MenuNode::item("Turn Weather Off", MenuAction::weatherOff));
    items.push_back(MenuNode::line("From Open-Meteo: only the city leaves your computer"));
    return MenuNode::submenu(s.weatherSummary ? "Weather · " + *s.weatherSummary : "Weather…", std::move(items))
        .tip("Rain splashes on your window tops, snow piles up along them, wind sends the kites up. Only shows where "
             "it lands, never across your work.");
}

std::vector<MenuNode> MenuModel::screenLinkItems(const MenuSnapshot& s)
{
    std::vector<MenuNode> out;
    if (s.screenLinked) {
        const std::string peer = s.peerIsComputer ? "Friend's computer" : "Tablet";
        const bool fresh = s.peerSeen && s.now - *s.peerSeen < peerFreshSeconds;
        std::vector<MenuNode> items;
        if (const auto names = speciesNames(s, s.awayOnScreen); !names.empty())
            items.push_back(MenuNode::line("On the other screen: " + commaList(names)));
        if (fresh)
            items.push_back(MenuNode::item("Send One Over Now", MenuAction::crossNow));
        items.push_back(MenuNode::item("Show Link Code…", MenuAction::showLinkCode));
        items.push_back(MenuNode::item(s.peerIsTerrarium ? "Terrarium Link Code…" : "Make It a Terrarium…",
                                       MenuAction::makeTerrarium));
        MenuNode names = MenuNode::item("Show Project Names on the Terrarium", MenuAction::toggleTerrariumNames);
        names.checked = s.terrariumNames;
        names.tip("Off: the Terrarium shows \"Project 1\", \"Project 2\" instead of your project names.");
        items.push_back(std::move(names));
        items.push_back(MenuNode::divider());
        items.push_back(MenuNode::item("Unlink Screen", MenuAction::unlinkScreen));
        out.push_back(MenuNode::submenu(fresh ? peer + " linked · " + s.linkSide.value_or("right") + " edge"
                                              : "Link · waiting for the other screen…",
                                        std::move(items)));
        return out;
    }
    out.push_back(MenuNode::submenu(
                      "Walk onto My Tablet…",
                      {MenuNode::item("It's to the right of my computer", MenuAction::linkScreen, std::string("right")),
                       MenuNode::item("It's to the left of my computer", MenuAction::linkScreen, std::string("left"))})
                      .tip("Tuftkins walk off one edge of your computer and in from the edge of the other screen, "
                           "and back."));
    out.push_back(MenuNode::submenu("Visit a Friend's Computer",
                                    {MenuNode::item("Invite a Friend…", MenuAction::inviteFriend),
                                     MenuNode::item("Join a Friend's Code…", MenuAction::joinFriend)}));
    out.push_back(MenuNode::item("Make a Tablet a Terrarium…", MenuAction::makeTerrarium)
                      .tip("A tablet on the desk as a Tuftkins home that stays on all day, showing what Claude is up "
                           "to."));
    return out;
}

MenuNode MenuModel::phoneItem(const MenuSnapshot& s)
{
    if (!s.phonePaired)
        return MenuNode::item("Pair with Phone…", MenuAction::pairPhone)
            .tip("Tuftkins can hop over to your phone's web habitat and come back with what they grew.");
    std::vector<MenuNode> items;
    if (!s.creatures.empty()) {
        std::vector<MenuNode> send;
        for (const auto& c : s.creatures)
            send.push_back(MenuNode::item(c.name, MenuAction::sendToPhone, std::int64_t{c.id}));
        items.push_back(MenuNode::submenu("Send to Phone", std::move(send)));
    }
    if (const auto names = speciesNames(s, s.onPhone); !names.empty())
        items.push_back(MenuNode::line("On your phone: " + commaList(names)));
    items.push_back(MenuNode::item("Show Pairing Code…", MenuAction::pairPhone));
    items.push_back(MenuNode::divider());
    items.push_back(MenuNode::item("Unlink Phone", MenuAction::unlinkPhone));
    return MenuNode::submenu(s.phoneConnected ? "Phone · linked" : "Phone · connecting…", std::move(items));
}

std::vector<MenuNode> MenuModel::groveActions(bool villageOn)
{
    // While the village is off the texts speak only of what the user sees:
    // the grove, the hanging home and the trees; no houses, gems or merchant.
    std::vector<MenuNode> items;
    items.push_back(MenuNode::item("Start a Meteor Shower", MenuAction::summonEvent, std::int64_t{1})
                        .tip("Shooting stars drop star shards. Every shard the Tuftkins catch grows the grove."));
    items.push_back(MenuNode::item("Bloom Festival", MenuAction::summonEvent, std::int64_t{2}));
    items.push_back(MenuNode::item("Lantern Festival", MenuAction::summonEvent, std::int64_t{3})
                        .tip(std::string("Paper lanterns rise from the ") + (villageOn ? "village" : "grove") +
                             ", one for each Claude task you finished today. Happens on its own on evenings after "
                             "8+ tasks."));
    items.push_back(MenuNode::item("Call the Sky Ferry", MenuAction::callFerry)
                        .tip("A little flying boat docks beside a high window; Tuftkins hop aboard and ride to "
                             "another one."));
    items.push_back(MenuNode::item("Play a Claude Session Demo", MenuAction::playDemo)
                        .tip(villageOn ? "A scripted 40-second Claude session on your front window: the tree takes "
                                         "root, edits build, helpers arrive, a storm then a rainbow, the house moves "
                                         "to the village. Nothing is kept. 'tuftkin demo' records it too."
                                       : "A scripted 40-second Claude session on your front window: the project's "
                                         "tree takes root and grows with every edit, helpers arrive, it waits "
                                         "for you once, a test fails and then passes. Nothing is kept. 'tuftkin "
                                         "demo' records it too."));
    items.push_back(MenuNode::item("Save Forest Poster", MenuAction::saveForest)
                        .tip("Every project's tree together on one hillside, with names and numbers. Saved to "
                             "Pictures › Tuftkins and copied."));
    items.push_back(
        MenuNode::item(villageOn ? "Save Village Time-lapse" : "Save Grove Time-lapse", MenuAction::saveTimelapse)
            .tip(std::string(villageOn ? "A postcard of the village"
                                       : "A postcard of the grove, the hanging home and the trees") +
                 " is saved once a day (Pictures › Tuftkins › Daily). This stitches them into a short "
                 "video in Videos › Tuftkins."));
    items.push_back(MenuNode::item("Save This Month, Wrapped", MenuAction::saveWrapped)
                        .tip("The month with Claude Code as one poster: the numbers, a calendar shaded by how much "
                             "got done each day, the trees that grew. Saved to Pictures › Tuftkins and copied."));
    items.push_back(
        MenuNode::item(villageOn ? "Save Village Snapshot" : "Save Grove Snapshot", MenuAction::saveSnapshot)
            .tip(std::string(villageOn ? "Saves a picture of your village"
                                       : "Saves a picture of your grove, the hanging home and the trees") +
                 " and its Claude stats to Pictures › Tuftkins and copies it, ready to paste into a "
                 "post."));
    if (villageOn)
        items.push_back(MenuNode::item("Call the Merchant", MenuAction::callMerchant)
                            .tip("A traveling merchant trades your gems for things for the village: lamp posts, a "
                                 "well, a hot spring, a windmill, a flower arch."));
    return items;
}

namespace {

// No program but `command` in `folder`: every other entry is a folder or a
// file no one may run (the command's help text).
bool holdsOnlyTheCommand(const std::filesystem::path& folder, const std::filesystem::path& command)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() == command)
            continue;
        std::error_code ignored;
        const auto status = std::filesystem::status(it->path(), ignored);
        const auto runnable = std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                              std::filesystem::perms::others_exec;
        if (std::filesystem::is_regular_file(status) && (status.permissions() & runnable) != std::filesystem::perms::none)
            return false;
        // Scripts run with `bash file` need no mode: a shell script is a program too.
        if (std::filesystem::is_regular_file(status) && it->path().extension() == ".sh")
            return false;
    }
    return !error;
}

}  // namespace

std::string MenuModel::terminalSetup(const std::optional<std::filesystem::path>& script, const std::string& loginShell)
{
    // zsh reads ~/.zshrc; bash, Debian's shell, and any other read ~/.bashrc.
    const bool zsh = std::filesystem::path(loginShell).filename() == "zsh";
    const std::string shell = zsh ? "zsh" : "bash";
    const std::string config = zsh ? "~/.zshrc" : "~/.bashrc";
    // The lines set up the installed command itself: a function of the same
    // name would hide it, and with it its replies, errors and `run`.
    if (!script)
        return "# Tuftkins terminal command: scripts/tuftkin in the Tuftkins repo. In your shell config (" + config +
               "),\n# put its folder on your PATH and add:  eval \"$(tuftkin hook " + shell + ")\"";
    const std::string command = shellQuoted(script->string());
    // Its folder goes on PATH only when the command is the only program in
    // it (an install's): a source tree's scripts/ holds setup.sh, test.sh
    // and run.sh too, which would then shadow the user's own; there the
    // command is named by its full path.
    const std::string reach = holdsOnlyTheCommand(script->parent_path(), script->filename())
                                  ? "export PATH=" + shellQuoted(script->parent_path().string()) + ":\"$PATH\"\n"
                                  : "alias tuftkin=" + command + "\n";
    return "# Tuftkins terminal command. Paste into your shell config (" + config + "):\n" + reach +
           "if [ -x " + command + " ]; then eval \"$(" + command + " hook " + shell + ")\"; fi\n"
           "# Then:  tuftkin run npm test  (the troupe cheers or winces; the tests' exit status stays)\n"
           "#        tuftkin done  (by hand; the hook says done or fail after commands of 30 s or more)";
}
