// URLs of the tuftkins: scheme, as the desktop hands them to the program (or
// a second start of it hands them over to the first).

#include "Control/ControlServer.h"
#include "Control/PeerCheck.h"
#include "Control/UrlScheme.h"
#include "Shell/AppDelegate.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

namespace {

// A command from a link as a log line may show it: printable ASCII, short.
std::string linkCommandShown(const std::string& command)
{
    std::string out;
    for (const char c : command)
        if (c >= 0x20 && c < 0x7F && out.size() < 60)
            out += c;
    return out;
}

}  // namespace

std::string AppDelegate::localPage(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(host_.controlPort.value_or(ControlServer::defaultPort)) + path;
}

bool AppDelegate::openServedPage(std::uint16_t port, const std::string& path)
{
    if (!host_.openURL)
        return false;
    // A run with no server of its own (the tests') opens what it is asked.
    const ControlServer* server = control.server();
    if (host_.controlPort && server) {
        const std::uint16_t ourPort =
            server->isListening() ? server->port() : server->portUnavailable().value_or(*host_.controlPort);
        const bool ours = port == ourPort ? server->isListening()
                                          : PeerCheck::listenerOn("/proc", port, static_cast<std::uint32_t>(::geteuid())) ==
                                                PeerCheck::Listener::users;
        if (!ours) {
            // Said as the menu says it for the control port.
            alert("Tuftkins can't open that page now",
                  port == ourPort ? "Control port " + std::to_string(port) +
                                        " is in use — retrying. Until Tuftkins has it, a page there isn't Tuftkins'."
                                  : "Port " + std::to_string(port) + " isn't Tuftkins', so a page there isn't either.");
            return false;
        }
    }
    host_.openURL("http://127.0.0.1:" + std::to_string(port) + path);
    return true;
}

void AppDelegate::openLinks(const std::vector<std::string>& urls)
{
    for (const std::string& url : urls) {
        const ControlReply reply = openLink(url);
        if (reply.status < 300 || !host_.log)
            continue;
        const auto answer = nlohmann::json::parse(reply.body, nullptr, false);
        if (answer.is_object() && answer.contains("error") && answer["error"].is_string())
            host_.log("tuftkins: " + answer["error"].get<std::string>());
    }
}

ControlReply AppDelegate::openLink(const std::string& url)
{
    const auto refused = [](int status, const std::string& why) { return ControlReply{status, ControlJson::okError(why)}; };
    const auto open = [this](const std::string& path) { openLocalPage(path); };
    const auto opened = UrlScheme::parse(url);
    if (!opened)
        return refused(400, "not a tuftkins: link");
    switch (UrlScheme::use(opened->command)) {
    case UrlScheme::Use::chat: {
        const auto name = ControlParams::decodedText(opened->parameters, "name");
        const Creature* c = chatTarget(name);
        open("/chat#" + (c ? c->species.id : std::string()));
        break;
    }
    case UrlScheme::Use::demo:
        playDemo();
        break;
    case UrlScheme::Use::forward:
        // What the command answers is what the link did.
        return control.handleControl("POST", "/" + opened->command, opened->parameters);
    case UrlScheme::Use::journal:
        openPage("/journal");
        break;
    case UrlScheme::Use::scrapbook:
        openPage("/scrapbook");
        break;
    case UrlScheme::Use::wrapped:
        saveWrapped();
        break;
    case UrlScheme::Use::forest:
        saveForest();
        break;
    case UrlScheme::Use::recap:
        saveRecap();
        break;
    case UrlScheme::Use::card:
        cardFromLink(ControlParams::decodedText(opened->parameters, "project").value_or(""));
        break;
    case UrlScheme::Use::refuse:
        return refused(403, "refused the link command \"" + linkCommandShown(opened->command) +
                                "\": links may only show things or start an animation");
    }
    return {200, R"({"ok":true})"};
}

void AppDelegate::cardFromLink(const std::string& project)
{
    // A project without a tree, or no tree at all: nothing, not even a beep.
    const Bonsai* tree = nullptr;
    for (const Bonsai& t : world.bonsaiBook.trees)
        if (project.empty() ? !tree || t.lastSeen > tree->lastSeen : t.project == project) {
            tree = &t;
            if (!project.empty())
                break;
        }
    if (!tree)
        return;
    if (const auto file = control.saveTreeCard(*tree); file && host_.desktop.reveal)
        host_.desktop.reveal(*file);
}

// ---- What the device links reach ----

World& AppDelegate::LinksSide::world() { return app_.world; }

const SpriteLibrary::SpeciesByID& AppDelegate::LinksSide::species() { return app_.species; }

OverlayController* AppDelegate::LinksSide::overlay() { return app_.overlay.get(); }

const std::map<std::int64_t, std::string>& AppDelegate::LinksSide::guests() { return app_.guests; }

void AppDelegate::LinksSide::guestArrived(std::int64_t id, const std::string& owner) { app_.guestArrived(id, owner); }

void AppDelegate::LinksSide::guestLeft(std::int64_t id) { app_.guestLeft(id); }

void AppDelegate::LinksSide::takeOff(std::int64_t id) { app_.takeOff(id); }

void AppDelegate::LinksSide::removeCreature(std::int64_t id) { app_.removeCreature(id); }

void AppDelegate::LinksSide::bringHome(const std::vector<std::string>& speciesIDs) { app_.bringHome(speciesIDs); }

void AppDelegate::LinksSide::harvestArrived(const std::vector<Plant>& harvest)
{
    for (const auto& plant : harvest)
        if (app_.seedBook)
            app_.seedBook->record(plant);
    app_.world.groveHarvestBonus();
    app_.siteHooks().onGardenChange();
}

void AppDelegate::LinksSide::saveRoster() { app_.saveRoster(); }

void AppDelegate::LinksSide::saveMoss() { app_.saveMoss(); }

void AppDelegate::LinksSide::rebuildMenu() { app_.services.menu->rebuildMenu(); }

void AppDelegate::LinksSide::refreshEnvironment() { app_.refreshEnvironment(); }

void AppDelegate::LinksSide::schedule(double rate) { app_.schedule(rate); }

void AppDelegate::LinksSide::later(double delay, std::function<void()> action) { app_.later(delay, std::move(action)); }

std::string AppDelegate::LinksSide::todayKey() { return app_.todayKey(); }
