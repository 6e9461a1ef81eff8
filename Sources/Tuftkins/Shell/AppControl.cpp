#include "Shell/AppControl.h"

#include "Clocks.h"
#include "Companion/SpeechText.h"
#include "Control/ControlJson.h"
#include "Control/ControlServer.h"
#include "Defaults.h"
#include "Shell/AppDelegate.h"

#include <nlohmann/json.hpp>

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

void AppControl::saveMoss() { app_.saveMoss(); }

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
