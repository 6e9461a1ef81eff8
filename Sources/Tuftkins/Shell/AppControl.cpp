#include "Shell/AppControl.h"

#include "Clocks.h"
#include "Companion/SpeechText.h"
#include "Control/ControlJson.h"
#include "Control/ControlServer.h"
#include "Defaults.h"
#include "Shell/AppDelegate.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace {

// The companion and the agent's tool server come with their own features;
// until then their paths say so instead of pretending to have acted.
ControlReply notAvailableYet() { return {501, ControlJson::okError("not available yet")}; }

}  // namespace

AppControl::AppControl(AppDelegate& app) : app_(app), dispatcher_(*this) {}

AppControl::~AppControl() = default;

void AppControl::start(std::uint16_t port)
{
    // The server outlives no delegate: it is owned here, and the delegate owns this.
    server_ = std::make_unique<ControlServer>(
        [this](const std::string& method, const std::string& path, const ControlQuery& query) {
            return handleControl(method, path, query);
        });
    server_->start(port);
}

World& AppControl::world() { return app_.world; }

HostStatus AppControl::status()
{
    HostStatus status;
    status.paused = app_.paused;
    if (app_.presence.hidden)
        status.hidden =
            *app_.presence.hidden == AppDelegate::Presence::Hidden::manual ? HideReason::manual : HideReason::call;
    status.away = app_.presence.isAway;
    if (!app_.world.screens.empty())
        status.firstScreen = app_.world.screens.front();
    status.accessibility = app_.services.windows && app_.services.windows->canReadWindows();
    return status;
}

void AppControl::schedule(double rate) { app_.schedule(rate); }

double AppControl::wallClock() { return app_.clocks().wall(); }

void AppControl::storeNumber(const std::string& key, double value) { app_.defaults().set(key, value); }

void AppControl::saveGrove() { app_.saveGrove(); }

std::vector<std::string> AppControl::familyMembers(const std::string& family)
{
    std::vector<std::string> ids;
    for (const auto& [id, loaded] : app_.species)  // a map: ids come sorted
        if (loaded.info.family == family)
            ids.push_back(id);
    return ids;
}

std::int64_t AppControl::addAll(const std::vector<std::string>& speciesIDs)
{
    World& world = app_.world;
    std::set<std::string> out;
    for (const auto& c : world.creatures)
        out.insert(c->species.id);
    std::vector<const SpeciesInfo*> coming;
    for (const std::string& id : speciesIDs) {
        const auto loaded = app_.species.find(id);
        if (loaded != app_.species.end() && !out.count(id))
            coming.push_back(&loaded->second.info);
    }
    if (coming.empty())
        return 0;
    // They arrive spread evenly across the screen under the pointer (the
    // first one when the pointer is on none), each in the middle of its share.
    Rect area;
    for (const Rect& s : world.screens)
        if (world.cursor && s.contains(*world.cursor)) {
            area = s;
            break;
        }
    if (area.w == 0 && !world.screens.empty())
        area = world.screens.front();
    const auto n = static_cast<double>(coming.size());
    for (std::size_t i = 0; i < coming.size(); ++i) {
        const SpeciesInfo& info = *coming[i];
        const double x = area.x + (static_cast<double>(i) + 0.5) * area.w / n;
        const double y = area.y + area.h - static_cast<double>(info.frameHeight) * info.scale - 4;
        world.spawn(info, Vec2{x, y});
    }
    app_.saveRoster();
    app_.services.menu->rebuildMenu();
    app_.schedule(60);
    return static_cast<std::int64_t>(coming.size());
}

void AppControl::wishOnAStar() { app_.wishOnAStar(); }

std::int64_t AppControl::sendAllHome() { return app_.sendAllHome(); }

void AppControl::showEcoEvents()
{
    if (app_.overlay)
        app_.overlay->ecoFX().handle(app_.world.drainEcoEvents());
}

ControlReply AppControl::claudeBuddy(const ControlQuery&) { return notAvailableYet(); }

ControlReply AppControl::handleMCP(const ControlQuery&) { return notAvailableYet(); }

std::optional<std::string> AppControl::cleanSpeech(const std::string& text) { return SpeechText::clean(text); }

void AppControl::overlayHandle(std::vector<WorldEvent> events)
{
    if (app_.overlay)
        app_.overlay->handle(events);
}

void AppControl::overlayRender()
{
    if (app_.overlay)
        app_.overlay->render();
}

void AppControl::showBubble(const std::string& text, std::int64_t creatureID, double seconds)
{
    if (app_.overlay)
        app_.overlay->showBubble(text, creatureID, seconds);
}

void AppControl::setMeetingTitle(const std::string& title)
{
    if (app_.overlay)
        app_.overlay->setMeetingTitle(title);
}
