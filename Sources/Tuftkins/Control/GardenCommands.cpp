#include "Control/CommandFamilies.h"

#include "Control/ControlHost.h"
#include "Engine/World.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ControlCommands {
namespace {

// The tint of a seed that came from a friend's screen.
constexpr std::uint32_t friendTint = 0x8FD3FF;

// Where the pointer was at the last tick; without one, the middle of the
// first screen.
double pointerX(const World& world)
{
    if (world.cursor)
        return world.cursor->x;
    if (!world.screens.empty())
        return world.screens.front().x + world.screens.front().w / 2;
    return 0;
}

// Why a moss activity did not start, in the user's words: what that
// activity needs, not another one's.
std::string whyNoMossActivity(const World& world, std::string_view activity)
{
    if (activity == "plant" || activity == "plantMoss") {
        const bool someoneFree = std::any_of(world.creatures.begin(), world.creatures.end(), [&world](const auto& c) {
            return world.isFree(*c) && c->isGrounded() && !c->inMotion();
        });
        if (!someoneFree)
            return "nobody is free on the ground to plant moss right now";
        if (world.mossCare < World::mossThirstyBelow)
            return "the moss is too thirsty to spread: water it first";
        if (world.mossMinutes < 15)
            return "nobody free on a window top to plant moss (the floor needs 15+ minutes of moss)";
        return "nobody free near the moss's edge or on a window top with room to plant";
    }
    if (activity == "climb" || activity == "climbVine")
        return "nobody free near a vine to climb (vines need 40+ minutes of moss)";
    if (activity == "pad" || activity == "buildPad")
        return "nobody free near a screen-edge vine to weave a pad on (vines need 40+ minutes of moss)";
    return "no moss activity called " + std::string(activity) + ": plant, climb or pad";
}

ControlReply moss(ControlHost& host, const ControlQuery& query)
{
    World& world = host.world();
    if (const auto activity = ControlParams::text(query, "do")) {
        if (!world.startMossActivity(*activity))
            return failure(409, whyNoMossActivity(world, *activity));
        return animatedSuccess(host);
    }
    // A value that is no number (NaN included) leaves the moss as it is.
    if (const auto minutes = ControlParams::number(query, "minutes"); minutes && !std::isnan(*minutes)) {
        world.mossMinutes = std::clamp(*minutes, 0.0, World::mossMax);
        host.saveMoss();
    }
    host.schedule(60);
    return {200, R"({"ok":true,"minutes":)" + std::to_string(ControlJson::cut(world.mossMinutes)) + R"(,"care":)" +
                     std::to_string(ControlJson::cut(world.mossCare * 100)) + "}"};
}

}  // namespace

ControlReply garden(ControlHost& host, std::string_view path, const ControlQuery& query)
{
    World& world = host.world();
    if (path == "moss")
        return moss(host, query);
    if (path == "sprout") {
        const auto kind = ControlParams::text(query, "kind");
        if (!world.sproutNow(kind ? parseMossSproutKind(*kind) : std::nullopt, true))
            return failure(409, "no window top to grow on");
        return animatedSuccess(host);
    }
    if (path == "friendseed") {
        if (!world.friendSeed(friendTint, std::nullopt))
            return failure(409, "no window top to grow on");
        return animatedSuccess(host);
    }
    if (path == "picnic") {
        if (!world.startPicnic())
            return failure(409, "no one free for a picnic");
        return animatedSuccess(host);
    }
    if (path == "blanket") {
        if (!world.bringBlanket(pointerX(world)))
            return failure(409, "no one free");
        return animatedSuccess(host);
    }
    if (path == "stretch") {
        world.stretchBreak();
        return animatedSuccess(host);
    }
    return notBuilt();
}

}  // namespace ControlCommands
