#include "Control/CommandFamilies.h"

#include "Control/ControlHost.h"
#include "Control/ControlParams.h"
#include "Companion/Quests.h"

#include <algorithm>
#include <cmath>

namespace ControlCommands {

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
    if (path == "quest") {
        QuestStore* quests = host.quests();
        if (!quests)
            return notBuilt();
        const auto what = ControlParams::text(query, "do");
        const auto number = ControlParams::integer(query, "n");
        if (what == "done" && number)
            quests->setDone(*number, true);
        else if (what == "undo" && number)
            quests->setDone(*number, false);
        else if (what == "remove" && number)
            quests->remove(*number);
        else if (what == "add")
            quests->add(ControlParams::decodedText(query, "text").value_or(""));
        return {200, quests->listing()};
    }
    return notBuilt();
}

}  // namespace ControlCommands
