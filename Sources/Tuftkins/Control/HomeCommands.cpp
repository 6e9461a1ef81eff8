#include "Control/CommandFamilies.h"

#include "Control/ControlHost.h"
#include "Engine/World.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <algorithm>
#include <string>

namespace ControlCommands {

namespace {

constexpr std::string_view defaultCardText = "48 min \xC2\xB7 31 edits \xC2\xB7 3 tasks done \xC2\xB7 tests passing";

ControlReply postcard(ControlHost& host, const ControlQuery& query)
{
    World& world = host.world();
    if (!world.mailboxSpot())
        return failure(409, "no hanging home showing");
    // Stored exactly as sent; whatever shows it later escapes it.
    Postcard card;
    card.project = ControlParams::text(query, "project").value_or("Tuftkins");
    card.text = ControlParams::text(query, "text").value_or(std::string(defaultCardText));
    card.at = host.wallClock();
    world.post(std::move(card));
    host.saveMoss();
    host.schedule(60);
    return {200, R"({"ok":true,"unread":)" + std::to_string(world.unreadMail()) + "}"};
}

ControlReply porch(ControlHost& host, const ControlQuery& query)
{
    World& world = host.world();
    const std::string what = ControlParams::text(query, "what").value_or("leaves");
    if (what == "snow") {
        world.roofSnow = 1;
    } else if (what == "clear") {
        world.roofSnow = 0;
        world.porchLeaves = 0;
    } else {
        world.porchLeaves = 1;
    }
    host.schedule(60);
    return {200, R"({"ok":true,"leaves":)" + ControlJson::decimal(world.porchLeaves) + R"(,"snow":)" +
                     ControlJson::decimal(world.roofSnow) + "}"};
}

ControlReply seeds(ControlHost& host)
{
    World& world = host.world();
    const auto crop = world.newFriendCrop();
    if (!crop)
        return failure(409, "the seed tin has every kind already");
    const auto giver = world.say();
    if (!world.receiveSeeds(*crop, giver))
        return failure(409, "the seed tin has every kind already");
    host.saveMoss();
    return {200, R"({"ok":true,"seeds":)" + ControlJson::quoted(world.seedTinSaved()) + "}"};
}

ControlReply pantry(ControlHost& host, const ControlQuery& query)
{
    World& world = host.world();
    // A value given that is no whole number changes neither: the request is refused as a whole.
    for (const char* name : {"n", "care"})
        if (ControlParams::text(query, name) && !ControlParams::integer(query, name))
            return failure(400, std::string(name) + " must be a whole number");
    if (const auto n = ControlParams::integer(query, "n")) {
        world.pantry = std::clamp<std::int64_t>(*n, 0, World::pantryMax);
        host.saveMoss();
    }
    if (const auto care = ControlParams::integer(query, "care")) {
        world.homeCare = std::max<std::int64_t>(*care, 0);
        host.saveMoss();
    }
    return {200, R"({"ok":true,"pantry":)" + std::to_string(world.pantry) + R"(,"care":)" +
                     std::to_string(world.homeCare) + R"(,"stage":)" + std::to_string(world.houseStage()) + "}"};
}

}  // namespace

ControlReply home(ControlHost& host, std::string_view path, const ControlQuery& query)
{
    World& world = host.world();
    if (path == "postcard")
        return postcard(host, query);
    if (path == "patch") {
        if (!world.sowPatchNow(ControlParams::flag(query, "ripe")))
            return failure(409, "the nest hut isn't out (full screen, or widgets in both top corners)");
        host.schedule(60);
        return {200, R"({"ok":true,"patch":)" + ControlJson::quoted(world.patchSaved()) + "}"};
    }
    if (path == "porch")
        return porch(host, query);
    if (path == "jar") {
        world.fireflyJar = World::jarMax;
        return animatedSuccess(host);
    }
    if (path == "seeds")
        return seeds(host);
    if (path == "lanterns")
        return world.hangLanternNow() ? animatedSuccess(host) : failure(409, "nobody free on a window top");
    if (path == "bird")
        return world.spawnBird() ? animatedSuccess(host) : failure(409, "one's already here");
    if (path == "nudge")
        return world.nudgeHome() ? animatedSuccess(host) : failure(409, "no hanging home showing (or just nudged)");
    if (path == "pantry")
        return pantry(host, query);
    if (path == "notch") {
        if (!world.notchHomeShowing())
            return failure(409, "a window is in the space under the notch, so the home is tucked away");
        if (!world.startNotchTrip())
            return failure(409, "nobody can find a way up right now (it needs windows reaching up toward the top of "
                                "the screen)");
        return animatedSuccess(host);
    }
    if (path == "morningcard")
        return host.postMorningCard() ? ControlReply{200, R"({"ok":true})"}
                                      : failure(409, "nothing to tell about yesterday");
    return notBuilt();
}

}  // namespace ControlCommands
