// What the status menu's items do beyond the troupe and the daily care: the
// phone and the linked screen, the postcard.

#include "Shell/AppDelegate.h"

#include "Clocks.h"
#include "Control/ControlServer.h"
#include "Keepsakes/TimeLapse.h"
#include "Menu/MenuModel.h"
#include "NotchArt.h"

#include <algorithm>
#include <array>

namespace {

// Texts that talk about the friend's side say "computer": the program runs on
// computers of every make.
constexpr const char* inviteText =
    "It's copied. Send it to a friend who has Tuftkins; they choose Join a Friend's Code… and paste it. Your "
    "Tuftkins walk off the right edge of your screen and onto theirs (and theirs onto yours), and wander home when "
    "they're ready. Only Tuftkin names travel, through a public relay.";

}  // namespace

void AppDelegate::openLocalPage(const std::string& path)
{
    // The local pages other than the journal and the scrapbook are always
    // served on the control port.
    openServedPage(host_.controlPort.value_or(ControlServer::defaultPort), path);
}

void AppDelegate::pairPhone()
{
    services.links->pairPhone();
    openLocalPage("/pair");
    services.menu->rebuildMenu();
}

void AppDelegate::unlinkPhone()
{
    services.links->unpairPhone();
    services.menu->rebuildMenu();
}

void AppDelegate::linkScreen(const std::string& side)
{
    services.links->createScreenLink(side == "left" ? "left" : "right");
    services.links->updateDoor();
    showLinkCode();
}

void AppDelegate::showLinkCode()
{
    openLocalPage("/link");
    services.menu->rebuildMenu();
}

void AppDelegate::unlinkScreen()
{
    services.links->unlinkScreen();
    services.links->updateDoor();
    services.menu->rebuildMenu();
}

void AppDelegate::inviteFriend()
{
    Links& links = *services.links;
    if (!links.screenLinked()) {
        links.createScreenLink("right");
        links.updateDoor();
    }
    const std::string code = links.friendCode();
    if (code.empty()) {
        // No link could be made (its secret could not be stored): say so
        // rather than hand out an empty code as if it were copied.
        if (host_.desktop.alert)
            host_.desktop.alert({"Couldn't make a link", "Its secret couldn't be stored in the Tuftkins data folder."});
        services.menu->rebuildMenu();
        return;
    }
    if (host_.desktop.copyText)
        host_.desktop.copyText(code);
    if (host_.desktop.alert)
        host_.desktop.alert({"Your friend code: " + code, inviteText});
    services.menu->rebuildMenu();
}

void AppDelegate::joinFriend()
{
    TextPrompt prompt;
    prompt.text = {"Join a friend's computer", "Paste the code your friend sent you."};
    prompt.confirm = "Join";
    prompt.cancel = "Cancel";
    const auto code = host_.desktop.ask ? host_.desktop.ask(prompt) : std::nullopt;
    if (!code)
        return;
    if (!services.links->joinFriend(*code) && host_.desktop.alert)
        host_.desktop.alert({"That code doesn't look right",
                             "Paste the whole code your friend sent (letters, numbers and a dash)."});
    services.links->updateDoor();
    services.menu->rebuildMenu();
}

void AppDelegate::crossNow()
{
    services.links->updateDoor();
    if (!world.door()) {
        if (host_.desktop.alert)
            host_.desktop.alert({"The other screen isn't open yet",
                                 "Your friend needs Tuftkins running with the same code joined. Once their computer "
                                 "says hello, the hollow log at the edge of your screen lights up."});
        return;
    }
    if (world.sendThroughDoor(std::nullopt, true)) {
        if (overlay)
            overlay->ecoFX().handle(world.drainEcoEvents());
        schedule(60);
        return;
    }
    if (!world.creatures.empty() && overlay)
        overlay->showBubble("Busy right now! In a sec…", world.creatures.front()->id, 2);
}

void AppDelegate::openPostcard()
{
    if (!world.postcard)
        return;
    const IncomingPostcard card = *world.postcard;
    PostcardPicture picture;
    picture.from = card.from;
    picture.writer = "A Tuftkin";
    if (const auto loaded = species.find(card.species); loaded != species.end()) {
        picture.writer = loaded->second.info.name;
        if (!loaded->second.frames.empty())
            picture.writerFrame = loaded->second.frames.front();
    }
    picture.home = NotchArt::house(true, world.month, false, world.houseStage(), 3);
    const AlertText text{"A postcard from " + card.from,
                         picture.writer + " brought it home and left it in the mailbox."};
    if (host_.desktop.showPostcard)
        host_.desktop.showPostcard(text, picture);
    world.postcard.reset();
    world.mailWaiting = false;
    services.menu->rebuildMenu();
}

// ---- Keepsakes and pages ----

void AppDelegate::showKeepsake(const std::optional<std::string>& file)
{
    if (file) {
        if (host_.desktop.reveal)
            host_.desktop.reveal(*file);
    } else if (host_.desktop.beep) {
        host_.desktop.beep();
    }
}

void AppDelegate::saveForest()
{
    // Said as `tuftkin forest` says it: a beep alone does not tell why.
    if (world.bonsaiBook.trees.empty()) {
        alert("No trees yet",
              "Each Claude Code project grows its own tree on its terminal. The poster gathers them once there is "
              "one; 'tuftkin demo' shows how one grows.");
        return;
    }
    showKeepsake(control.saveForest());
}

void AppDelegate::saveSnapshot() { showKeepsake(control.saveSnapshot()); }

void AppDelegate::saveTreeCard(std::int64_t position)
{
    std::vector<const Bonsai*> order;
    for (const Bonsai& tree : world.bonsaiBook.trees)
        order.push_back(&tree);
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->lastSeen > b->lastSeen; });
    // A tree may have gone between the menu's opening and the click.
    if (position < 0 || position >= static_cast<std::int64_t>(order.size())) {
        showKeepsake(std::nullopt);
        return;
    }
    showKeepsake(control.saveTreeCard(*order[static_cast<std::size_t>(position)]));
}

void AppDelegate::saveWrapped()
{
    int year = 2026, month = 1;
    const std::string today = todayKey();
    if (today.size() >= 7) {
        year = std::stoi(today.substr(0, 4));
        month = std::stoi(today.substr(5, 2));
    }
    showKeepsake(control.saveWrapped(control.gatherMonth(year, month)));
}

void AppDelegate::saveRecap()
{
    const std::vector<SessionRecord> sessions = control.endedSessions();
    if (sessions.empty()) {
        showKeepsake(std::nullopt);
        return;
    }
    const SessionRecord& last = sessions.back();
    std::optional<Bonsai> tree;
    for (const Bonsai& t : world.bonsaiBook.trees)
        if (t.project == last.project)
            tree = t;
    showKeepsake(control.saveRecap(last, tree, true));
}

void AppDelegate::saveTimelapse()
{
    if (host_.home.empty()) {
        showKeepsake(std::nullopt);
        return;
    }
    // Today's picture first, so the movie ends with today.
    saveDailyPictures();
    const std::filesystem::path home = host_.home;
    const double now = host_.clocks.wall();
    DesktopSinks::Work work = [home, now] { return TimeLapse::build(home, 0.5, now); };
    DesktopSinks::Done done = [this](const std::optional<std::filesystem::path>& file) {
        showKeepsake(file ? std::optional<std::string>(file->string()) : std::nullopt);
    };
    if (host_.desktop.inBackground)
        host_.desktop.inBackground(std::move(work), std::move(done));
    else
        done(work());
}

void AppDelegate::openPage(const std::string& path)
{
    const std::string port = host_.pagePort.value_or("47920");
    // Only a port number makes an address on this computer; anything else in
    // the variable would change where the browser goes.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535)
        return;
    openServedPage(static_cast<std::uint16_t>(std::stoi(port)), path);
}

void AppDelegate::copyCLISetup()
{
    // The command is shipped beside the species packs, in the source tree as
    // in an install.
    std::optional<std::filesystem::path> script;
    if (host_.builtInSpecies)
        script = host_.builtInSpecies->parent_path() / "scripts" / "tuftkin";
    if (host_.desktop.copyText)
        host_.desktop.copyText(MenuModel::terminalSetup(script, host_.loginShell));
}

void AppDelegate::openSpritesFolder()
{
    if (!host_.userSpecies)
        return;
    std::error_code error;  // an existing folder is no failure worth telling
    std::filesystem::create_directories(*host_.userSpecies, error);
    if (host_.desktop.openFolder)
        host_.desktop.openFolder(*host_.userSpecies);
}

// ---- Spectacles, visitors and the demo ----

void AppDelegate::summonEvent(std::int64_t tag)
{
    static constexpr std::array<SpectacleKind, 3> kinds{SpectacleKind::meteors, SpectacleKind::festival,
                                                        SpectacleKind::lanterns};
    if (!world.startEvent(kinds[static_cast<std::size_t>(std::clamp<std::int64_t>(tag, 1, 3) - 1)])) {
        alert("An event is already running", "Wait until it ends, then start this one.");
        return;
    }
    schedule(60);
}

void AppDelegate::callFerry()
{
    world.callFerry();
    schedule(60);
}

void AppDelegate::callMerchant()
{
    world.callMerchant();
    schedule(60);
}

void AppDelegate::playDemo()
{
    // No process: the demo takes the front window as its stage.
    if (!ensureShowcase().start(42, std::nullopt) && host_.desktop.beep)
        host_.desktop.beep();
    schedule(60);
}
