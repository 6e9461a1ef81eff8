#include "Control/CommandFamilies.h"

#include "Control/ControlHost.h"
#include "Engine/World.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <string>

namespace ControlCommands {

namespace {

ControlReply chest(ControlHost& host)
{
    World& world = host.world();
    const auto id = world.spawnChest(std::nullopt, std::nullopt);
    if (!id)
        return failure(409, "nowhere to hide a chest: it needs a window top or ledge 220 points or more above the "
                            "floor");
    // The chest stays even when nobody can set out for it now: the choices
    // offer it later.
    const bool started = world.startExpeditionWithAnyone(ExpeditionGoal::Treasure{*id});
    host.schedule(60);
    return {200, R"({"ok":true,"chest":)" + std::to_string(*id) + R"(,"expedition":)" +
                     (started ? "true" : "false") + "}"};
}

ControlReply link(ControlHost& host, const ControlQuery& query)
{
    // Exactly "left" chooses the left side; anything else, or nothing, the right.
    const std::string side = ControlParams::text(query, "side") == "left" ? "left" : "right";
    // The invite carries the link's secret, so where it points is the user's
    // own setting, never a request's "habitat".
    const ScreenLinkInfo current = host.screenLink();
    if ((!current.linked || !current.side || *current.side != side) && !host.createScreenLink(side))
        return failure(500, "couldn't store the link secret");
    host.linkChanged();
    std::string body = R"({"ok":true,"url":)";
    ControlJson::appendQuoted(body, host.screenLink().inviteURL);
    body += R"(,"side":)";
    ControlJson::appendQuoted(body, side);
    body += '}';
    return {200, body};
}

}  // namespace

ControlReply adventure(ControlHost& host, std::string_view path, const ControlQuery& query)
{
    World& world = host.world();
    if (path == "stairs") {
        if (!world.startStairsWithAnyone())
            return failure(409, "nowhere to build up to: a Tuftkin standing on a floor or window needs another "
                                "window's top 90 to 480 points above it, with room beside it");
        return animatedSuccess(host);
    }
    if (path == "cart") {
        // With rails switched off no rail is ever laid, so no cart could come.
        if (!world.railsOn)
            return failure(409, "rails are switched off: no rail can be laid, so no cart can run");
        if (!world.startRailWithAnyone())
            return failure(409, "no window wide enough for a rail (420 points or more along the top, with nobody "
                                "free)");
        return animatedSuccess(host);
    }
    if (path == "boost") {
        if (!world.startBoostWithAnyone())
            return failure(409, "no pair free near a window just out of jumping reach");
        return animatedSuccess(host);
    }
    if (path == "chest")
        return chest(host);
    if (path == "expedition") {
        if (!world.startExpeditionWithAnyone(ExpeditionGoal::Summit{}))
            return failure(409, "no route up: nobody free, or nothing standable high enough above them");
        return animatedSuccess(host);
    }
    if (path == "cross") {
        // The doorway first: without a linked screen nobody is sent anywhere.
        if (!world.door())
            return failure(409, "no doorway: link another screen first (tuftkin link) and open the link there");
        if (!world.sendThroughDoor(std::nullopt, true))
            return failure(409, "nobody free to go over right now");
        return animatedSuccess(host);
    }
    if (path == "ferry") {
        if (ControlParams::text(query, "cross")) {
            if (!world.sendFerryThroughDoor())
                return failure(409, "no screen linked and open (tuftkin link), or the ferry is already leaving");
        } else if (!world.callFerry()) {
            return failure(409, "the ferry is already out, or there's no high window to dock at");
        }
        return animatedSuccess(host);
    }
    // Over the null link service nothing could be linked or unlinked: say so,
    // as every command whose feature is not built does, and touch nothing.
    if ((path == "link" || path == "unlink") && !host.canLinkScreens())
        return notBuilt();
    if (path == "link")
        return link(host, query);
    if (path == "unlink") {
        host.unlinkScreen();
        host.linkChanged();
        return {200, R"({"ok":true})"};
    }
    return notBuilt();
}

}  // namespace ControlCommands
