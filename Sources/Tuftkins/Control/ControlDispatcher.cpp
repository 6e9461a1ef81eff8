#include "Control/ControlDispatcher.h"

#include "Control/CommandFamilies.h"
#include "Control/ControlHost.h"
#include "Control/StatusDocument.h"
#include "Engine/AsciiText.h"
#include "Engine/World.h"
#include "Store/StoredKeys.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Who answers a path of the table.
enum class Command { unbuilt, react, hobby, claude, say, recap, sky, garden, home, grove, adventure, chat, link, focus, keepsake };

struct Route {
    std::string_view path;
    Command command;
};

// Every path in the order it is compared. Paths marked unbuilt answer "not
// available yet" until their features exist; a family answers the same for
// the paths it does not know yet.
constexpr std::array<Route, 70> routes{{
    {"focus", Command::focus}, {"hide", Command::focus}, {"show", Command::focus},
    {"unfocus", Command::focus}, {"chat/state", Command::chat}, {"chat/send", Command::chat},
    {"chat/key", Command::chat}, {"chat/nick", Command::chat}, {"chat/me", Command::chat},
    {"chat/forget", Command::chat}, {"phone/pair", Command::chat}, {"phone/send", Command::chat},
    {"event", Command::sky}, {"demo", Command::sky}, {"season", Command::sky},
    {"night", Command::sky}, {"gif", Command::keepsake}, {"timelapse", Command::keepsake},
    {"recap", Command::recap}, {"forest", Command::keepsake}, {"card", Command::keepsake},
    {"kite", Command::sky}, {"postcard", Command::home}, {"patch", Command::home},
    {"porch", Command::home}, {"jar", Command::home}, {"seeds", Command::home},
    {"morningcard", Command::home}, {"lanterns", Command::home}, {"bird", Command::home},
    {"family", Command::grove}, {"home", Command::grove}, {"nudge", Command::home},
    {"pantry", Command::home}, {"ask", Command::grove}, {"stairs", Command::adventure},
    {"link", Command::adventure}, {"unlink", Command::adventure}, {"moss", Command::garden},
    {"picnic", Command::garden}, {"blanket", Command::garden}, {"friendseed", Command::garden},
    {"stretch", Command::garden}, {"critters", Command::sky}, {"dock", Command::sky},
    {"fireflies", Command::sky}, {"quest", Command::focus}, {"sprout", Command::garden},
    {"weather", Command::sky}, {"garden", Command::focus}, {"boost", Command::adventure},
    {"react", Command::react}, {"cross", Command::adventure}, {"expedition", Command::adventure},
    {"chest", Command::adventure}, {"cart", Command::adventure}, {"wrapped", Command::keepsake},
    {"plant", Command::grove}, {"compact", Command::sky}, {"notch", Command::home},
    {"village-page", Command::keepsake}, {"snapshot", Command::keepsake}, {"merchant", Command::grove},
    {"ferry", Command::adventure}, {"grove/feed", Command::grove}, {"wish", Command::grove},
    {"hobby", Command::hobby}, {"claude", Command::claude}, {"say", Command::say},
    {"url", Command::link},
}};

constexpr bool allNamed()
{
    for (const Route& r : routes)
        if (r.path.empty())
            return false;
    return true;
}
static_assert(allNamed(), "every route has a path");

ControlReply error(int status, std::string_view message) { return ControlCommands::failure(status, message); }

}  // namespace

std::optional<MachineSignal> ControlDispatcher::reactSignal(std::string_view name)
{
    if (name == "screenshot") return MachineSignal::Screenshot{};
    if (name == "battery") return MachineSignal::BatteryLow{9};
    if (name == "plugged") return MachineSignal::PluggedIn{};
    if (name == "offline") return MachineSignal::Offline{};
    if (name == "online") return MachineSignal::Online{};
    if (name == "meeting") return MachineSignal::MeetingSoon{};
    if (name == "bedtime") return MachineSignal::LateNight{};
    if (name == "hungry") return MachineSignal::Hungry{};
    if (name == "fed") return MachineSignal::Fed{};
    if (name == "music") return MachineSignal::Music{};
    if (name == "distracted") return MachineSignal::Distracted{};
    if (name == "back") return MachineSignal::FocusBack{};
    return std::nullopt;
}

ControlDispatcher::HobbyAsk ControlDispatcher::hobbyAsk(const ControlQuery& query)
{
    HobbyAsk ask;
    if (const auto craft = ControlParams::text(query, "craft"))
        ask.craft = parseCraft(*craft);
    if (const auto shelf = ControlParams::text(query, "shelf"))
        ask.onWindow = *shelf == "1";
    if (const auto style = ControlParams::text(query, "style"))
        ask.style = parseShelfStyle(*style);
    return ask;
}

std::string ControlDispatcher::normalisedPath(std::string_view path)
{
    const auto first = path.find_first_not_of('/');
    if (first == std::string_view::npos)
        return {};
    const auto last = path.find_last_not_of('/');
    return asciiLowercased(path.substr(first, last - first + 1));
}

ControlReply ControlDispatcher::handleControl(const std::string& method, const std::string& rawPath,
                                              const ControlQuery& query)
{
    const std::string path = normalisedPath(rawPath);
    if (path == "mcp")
        return host_.handleMCP(query);
    if (path == "status")
        return {200, statusDocument(host_.world(), host_.status())};
    if (method != "POST")
        return error(405, "use POST");

    const auto route = std::find_if(routes.begin(), routes.end(), [&](const Route& r) { return r.path == path; });
    if (route != routes.end()) {
        switch (route->command) {
        case Command::unbuilt: return ControlCommands::notBuilt();
        case Command::react: return react(query);
        case Command::hobby: return hobby(query);
        case Command::claude: return claude(query);
        case Command::say: return say(query);
        case Command::recap: return recap(query);
        case Command::sky: return ControlCommands::sky(host_, path, query);
        case Command::garden: return ControlCommands::garden(host_, path, query);
        case Command::home: return ControlCommands::home(host_, path, query);
        case Command::grove: return ControlCommands::grove(host_, path, query);
        case Command::adventure: return ControlCommands::adventure(host_, path, query);
        case Command::chat: return ControlCommands::chat(host_, path, query);
        case Command::link: return openLink(query);
        case Command::focus: return ControlCommands::focus(host_, path, query);
        case Command::keepsake: return ControlCommands::keepsake(host_, path, query);
        }
    }
    if (const auto signal = parseSignal(path)) {
        host_.world().receive(*signal);
        return animatedSuccess();
    }
    return error(404, "unknown action");
}

ControlReply ControlDispatcher::animatedSuccess()
{
    return ControlCommands::animatedSuccess(host_);
}

ControlReply ControlDispatcher::react(const ControlQuery& query)
{
    const auto name = ControlParams::text(query, "name");
    const auto signal = name ? reactSignal(*name) : std::nullopt;
    if (!signal)
        return error(400, "name must be screenshot, battery, plugged, offline, online, meeting, bedtime, hungry, "
                          "fed, music, distracted or back");
    World& world = host_.world();
    if (signal->as<MachineSignal::MeetingSoon>())
        host_.setMeetingTitle("Team sync");
    if (signal->as<MachineSignal::Music>())
        world.lastMusicDanceReset();
    world.machineSignal(*signal);
    return animatedSuccess();
}

ControlReply ControlDispatcher::hobby(const ControlQuery& query)
{
    const HobbyAsk ask = hobbyAsk(query);
    if (!host_.world().startHobbyNearCursor(ask.craft, ask.onWindow, ask.style))
        return error(409, "no free Tuftkin on the floor or a window");
    return animatedSuccess();
}

ControlReply ControlDispatcher::claude(const ControlQuery& query)
{
    // Every hook event stamps the time; the file need not be rewritten for each.
    host_.storeNumberSoon(StoredKeys::claudeLastSeen, host_.wallClock());
    host_.world().claudeAround = true;
    ControlReply answer = host_.claudeBuddy(query);
    host_.schedule(60);
    return answer;
}

ControlReply ControlDispatcher::openLink(const ControlQuery& query)
{
    // A second start of the program hands its tuftkins: URL over in the body.
    const auto url = ControlParams::text(query, "_body");
    if (!url || url->empty())
        return error(400, "url is required");
    return host_.openLink(*url);
}

double ControlDispatcher::bubbleSeconds(const ControlQuery& query)
{
    const double seconds = ControlParams::number(query, "seconds").value_or(8);
    return std::isnan(seconds) ? 8 : std::clamp(seconds, 2.0, 60.0);
}

ControlReply ControlDispatcher::say(const ControlQuery& query)
{
    const auto raw = ControlParams::text(query, "text");
    const auto text = raw ? host_.cleanSpeech(*raw) : std::nullopt;
    if (!text)
        return error(400, "text is required");
    const double seconds = bubbleSeconds(query);

    World& world = host_.world();
    const auto speaker = world.say();
    if (!speaker)
        return error(409, "no Tuftkins are out");
    // The speaker's alert reaches the screen before its bubble.
    host_.overlayHandle(world.drainEvents());
    host_.overlayRender();
    host_.showBubble(*text, *speaker, seconds);
    return animatedSuccess();
}

ControlReply ControlDispatcher::recap(const ControlQuery& query)
{
    std::optional<std::string> file;
    if (ControlParams::flag(query, "sample")) {
        // The demonstration card is always of the same project, whatever was asked.
        const auto [record, tree] = SessionRecord::sample("Tuftkins", host_.wallClock());
        file = host_.saveRecap(record, tree, true);
    } else {
        const std::string project = ControlParams::decodedText(query, "project").value_or("");
        const auto record = host_.lastSession(project);
        if (!record)
            return error(404, "no finished Claude sessions yet (try tuftkin 'recap?sample=1')");
        file = host_.saveRecap(*record, host_.world().bonsaiBook[record->project], true);
    }
    if (!file)
        return {500, R"({"ok":false})"};
    return {200, R"({"ok":true,"path":)" + ControlJson::quoted(*file) + "}"};
}
