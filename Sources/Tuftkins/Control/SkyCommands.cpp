#include "Control/CommandFamilies.h"

#include "Control/ControlHost.h"
#include "Engine/AsciiText.h"
#include "Engine/World.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ControlCommands {

namespace {

std::string jsonBool(bool value) { return value ? "true" : "false"; }

std::string number(std::int64_t value) { return std::to_string(value); }

ControlReply eventCommand(ControlHost& host, const ControlQuery& query)
{
    const auto text = ControlParams::text(query, "kind");
    const auto kind = text ? parseSpectacleKind(*text) : std::nullopt;
    if (!kind)
        return failure(400, "kind must be meteors, festival or lanterns");
    if (!host.world().startEvent(*kind))
        return failure(409, "an event is already running");
    return animatedSuccess(host);
}

ControlReply demoCommand(ControlHost& host, const ControlQuery& query)
{
    double seconds = ControlParams::number(query, "seconds").value_or(42);
    if (std::isnan(seconds))
        seconds = 42;
    seconds = std::clamp(seconds, 20.0, 120.0);
    std::optional<std::int64_t> pid = ControlParams::integer(query, "pid");
    if (pid && (*pid < std::numeric_limits<std::int32_t>::min() || *pid > std::numeric_limits<std::int32_t>::max()))
        pid.reset();
    const auto region = host.startDemo(seconds, pid);
    if (!region)
        return failure(409, "no front window with room above it (or a demo is already running)");
    host.schedule(60);
    using ControlJson::cut;
    const std::string rect = number(cut(region->x)) + "," + number(cut(region->y)) + "," + number(cut(region->w)) +
                             "," + number(cut(region->h));
    return {200, R"({"ok":true,"seconds":)" + number(cut(seconds)) + R"(,"region":)" + ControlJson::quoted(rect) +
                     "}"};
}

std::optional<std::int64_t> seasonMonth(const std::string& name)
{
    if (name == "winter")
        return 1;
    if (name == "spring")
        return 4;
    if (name == "summer")
        return 7;
    if (name == "autumn" || name == "fall")
        return 10;
    const auto month = ControlParams::parseInteger(name);
    if (!month || *month < 1 || *month > 12)
        return std::nullopt;
    return month;
}

ControlReply seasonCommand(ControlHost& host, const ControlQuery& query)
{
    const std::string name = asciiLowercased(ControlParams::text(query, "name").value_or("auto"));
    if (name == "auto") {
        host.overrideSeason(std::nullopt);
    } else {
        const auto month = seasonMonth(name);
        if (!month)
            return failure(400, "season must be winter, spring, summer, autumn, a month number or auto");
        host.overrideSeason(month);
    }
    host.schedule(60);
    return {200, R"({"ok":true,"month":)" + number(host.world().month) + "}"};
}

ControlReply nightCommand(ControlHost& host, const ControlQuery& query)
{
    const std::string value = asciiLowercased(ControlParams::text(query, "on").value_or("auto"));
    if (value == "auto")
        host.overrideNight(std::nullopt);
    else
        host.overrideNight(value == "on" || value == "1" || value == "true" || value == "yes");
    host.schedule(60);
    return {200, R"({"ok":true,"night":)" + jsonBool(host.world().isNight) + "}"};
}

std::optional<LocalWeather> previewWeather(const std::string& sky)
{
    if (sky == "wind")
        return LocalWeather{Sky::clear, 35, 12, "preview"};
    const auto parsed = parseSky(sky);
    if (!parsed)
        return std::nullopt;
    return LocalWeather{*parsed, *parsed == Sky::storm ? 30.0 : 8.0, *parsed == Sky::snow ? -2.0 : 10.0, "preview"};
}

ControlReply weatherCommand(ControlHost& host, const ControlQuery& query)
{
    World& world = host.world();
    if (const auto city = ControlParams::decodedText(query, "city"); city && !city->empty()) {
        host.lookUpWeatherCity(*city);
        return {202, R"({"ok":true,"looking_up":true})"};
    }
    if (ControlParams::text(query, "do") == std::optional<std::string>("snowman")) {
        if (!world.startSnowmanNow())
            return failure(409, "nobody free on the floor right now");
        return animatedSuccess(host);
    }
    if (const auto sky = ControlParams::text(query, "sky")) {
        if (*sky == "live") {
            world.setWeather(std::nullopt, 0);
        } else if (const auto preview = previewWeather(*sky)) {
            world.setWeather(preview, 120);
        } else {
            return failure(400, "sky is one of clear, cloudy, fog, drizzle, rain, storm, snow, wind, live");
        }
        host.schedule(60);
    }
    const auto now = world.weather();
    std::string body = R"({"ok":true,"sky":)";
    body += ControlJson::quoted(now ? name(now->sky) : "off");
    body += R"(,"wind_kmh":)" + number(now ? ControlJson::cut(now->windKmh) : 0);
    body += R"(,"snow":)" + number(ControlJson::cut(world.snowDepth * 100));
    body += R"(,"snowmen":)" + number(static_cast<std::int64_t>(world.snowmen.size()));
    body += R"(,"place":)" + ControlJson::quoted(host.weatherPlace()) + "}";
    return {200, body};
}

ControlReply compactCommand(ControlHost& host, const ControlQuery& query)
{
    // Presence alone ends the preview; the server never passes an empty value.
    host.previewCompact(!ControlParams::text(query, "off").has_value());
    host.schedule(60);
    return {200, R"({"ok":true,"compact":)" + jsonBool(host.world().compact()) + "}"};
}

}  // namespace

ControlReply sky(ControlHost& host, std::string_view path, const ControlQuery& query)
{
    World& world = host.world();
    if (path == "event")
        return eventCommand(host, query);
    if (path == "demo")
        return demoCommand(host, query);
    if (path == "season")
        return seasonCommand(host, query);
    if (path == "night")
        return nightCommand(host, query);
    if (path == "weather")
        return weatherCommand(host, query);
    if (path == "compact")
        return compactCommand(host, query);
    if (path == "kite") {
        // The flight is slow enough to be seen at the current rate.
        if (!world.startKiteWithAnyone())
            return failure(409, "nobody free to fly one right now");
        return {200, R"({"ok":true})"};
    }
    if (path == "critters") {
        const std::int64_t n = world.crittersNow();
        if (n < 1)
            return failure(409, "no window top for them");
        host.schedule(60);
        return {200, R"({"ok":true,"critters":)" + number(n) + "}"};
    }
    if (path == "dock") {
        if (!world.dockHopNow())
            return failure(409, host.status().accessibility
                                    ? "no Dock icons along the bottom (hidden, on a side, or full screen)"
                                    : "cannot read the desktop's windows: run Tuftkins on an X11 desktop");
        host.schedule(60);
        return {200, R"({"ok":true,"icons":)" + number(static_cast<std::int64_t>(world.dockIcons.size())) + "}"};
    }
    if (path == "fireflies") {
        if (!world.firefliesNow())
            return failure(409, "no moss or window top for them");
        return animatedSuccess(host);
    }
    return notBuilt();
}

}  // namespace ControlCommands
