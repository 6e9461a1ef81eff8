#include "Control/CommandFamilies.h"

#include "Control/ControlHost.h"
#include "Engine/World.h"

namespace ControlCommands {

ControlReply adventure(ControlHost& host, std::string_view path, const ControlQuery&)
{
    World& world = host.world();
    if (path == "stairs") {
        if (!world.startStairsWithAnyone())
            return failure(409, "nowhere to build up to: a Tuftkin standing on a floor or window needs another "
                                "window's top 90 to 480 points above it, with room beside it");
        return animatedSuccess(host);
    }
    if (path == "cart") {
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
    return notBuilt();
}

}  // namespace ControlCommands
