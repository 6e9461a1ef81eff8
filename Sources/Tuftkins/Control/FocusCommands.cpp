#include "Control/CommandFamilies.h"

#include "Companion/Quests.h"
#include "Control/ControlHost.h"
#include "Wire/ControlParams.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ControlCommands {
namespace {

ControlReply quest(ControlHost& host, const ControlQuery& query)
{
    QuestStore* quests = host.quests();
    if (!quests)
        return notBuilt();
    const auto what = ControlParams::text(query, "do");
    // A number that is no number leaves the list as it is; one past its ends
    // names no step, which the user is told.
    if (what == "done" || what == "undo" || what == "remove") {
        if (const auto number = ControlParams::integer(query, "n")) {
            const auto count = static_cast<std::int64_t>(quests->steps().size());
            if (*number < 1 || *number > count)
                return failure(400, "no step " + std::to_string(*number) + " in the quest (it has " +
                                        std::to_string(count) + ")");
            if (what == "remove")
                quests->remove(*number);
            else
                quests->setDone(*number, what == "done");
        }
    } else if (what == "add") {
        switch (quests->add(ControlParams::decodedText(query, "text").value_or(""))) {
        case QuestStore::Added::yes: break;
        case QuestStore::Added::noText: return failure(400, "a quest step needs some text");
        case QuestStore::Added::full:
            return failure(409, "the quest has " + std::to_string(QuestStore::maxSteps) +
                                    " steps already: remove one first");
        }
    }
    return {200, quests->listing()};
}

}  // namespace

ControlReply focus(ControlHost& host, std::string_view path, const ControlQuery& query)
{
    if (path == "focus") {
        // Missing, not a number or NaN: the usual 25 minutes.
        double minutes = ControlParams::number(query, "minutes").value_or(25);
        if (std::isnan(minutes))
            minutes = 25;
        host.startFocus(std::clamp(minutes, 1.0, 180.0));
        return animatedSuccess(host);
    }
    if (path == "unfocus") {
        host.stopFocus();
        return animatedSuccess(host);
    }
    if (path == "hide" || path == "show") {
        host.setManuallyHidden(path == "hide");
        return {200, R"({"ok":true})"};
    }
    if (path == "garden") {
        const auto what = ControlParams::text(query, "do");
        if (what == "water") {
            host.waterGarden();
        } else if (what == "plant") {
            // Each stage is a quarter of the one-minute run: 15 s.
            const auto stage = ControlParams::integer(query, "stage");
            const double seconds =
                stage ? static_cast<double>(std::clamp<std::int64_t>(*stage, 0, 1'000'000)) * 15 : 60;
            host.growPlantNow(seconds);
        } else if (what == "snack") {
            host.giveSnack();
        }
        host.schedule(60);
        return {200, host.gardenStatus()};
    }
    if (path == "quest")
        return quest(host, query);
    return notBuilt();
}

}  // namespace ControlCommands
