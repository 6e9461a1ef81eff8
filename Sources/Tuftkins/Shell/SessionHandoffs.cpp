// The delegate's hand-offs between the coding-agent companion, the focus
// garden and the user: postcards and recap cards of ended sessions, the
// terrarium board, harvested focus plants and the day's numbers.

#include "Shell/AppDelegate.h"

#include "Clocks.h"
#include "Companion/ClaudeBuddy.h"
#include "Companion/SessionRecap.h"
#include "Companion/SpeechText.h"
#include "Defaults.h"
#include "Input.h"
#include "Store/SettingRecords.h"
#include "Store/StoredKeys.h"

#include <QDir>

#include <cmath>

void AppDelegate::sessionEnded(const SessionRecord& record, const std::optional<Bonsai>& after)
{
    const double now = host_.clocks.wall();
    const bool away = presence.isAway || host_.input.idleSeconds().value_or(0) > 120;
    std::int64_t activity = 0;
    for (const auto& m : record.minutes)
        activity += m.edits + m.tools;
    if (away && activity > 0)
        if (auto card = record.postcard(now)) {
            world.post(std::move(*card));
            saveMoss();
        }
    if (services.showcase->running() || !record.worthRecapping(now))
        return;
    if (!saveRecapCard(record, after))
        return;
    // The project name came from the agent: it goes through the bubble rule.
    const std::string project = SpeechText::clean(record.project).value_or("Claude");
    if (const auto speaker = world.say(); speaker && overlay)
        overlay->showBubble(project + ": session recap saved (Pictures › Tuftkins › Sessions)", *speaker, 8);
    services.menu->rebuildMenu();
}

std::optional<std::filesystem::path> AppDelegate::saveRecapCard(const SessionRecord& record,
                                                                const std::optional<Bonsai>& after)
{
    const std::filesystem::path folder =
        host_.recapFolder ? host_.recapFolder()
                          : SessionRecapCard::sessionsFolder(QDir::homePath().toStdString());
    const SessionRecapCard::Look look{static_cast<int>(world.month), world.isNight, host_.clocks.wall()};
    return SessionRecapCard::make(record, after, look, folder);
}

void AppDelegate::claudeState(const std::string& session, const std::string& project,
                              std::optional<TerrariumStatus::State> state)
{
    const auto aliases = services.links->recordTerrarium(session, project, state, host_.clocks.wall());
    if (!aliases)
        return;
    host_.defaults.set(StoredKeys::terrariumAliases, Records::encodeTerrariumAliases(*aliases));
    services.links->sendTerrarium(host_.defaults.boolean(StoredKeys::terrariumNames).value_or(false));
}

std::string AppDelegate::plantFinishedText(const std::string& name, std::int64_t stage)
{
    if (stage > 3)
        return "Your " + name + " bloomed! 🌼";
    if (stage >= 2)
        return "Your " + name + " is growing! 🌿";
    return "A little " + name + " sprout. Every session counts 🌱";
}

CompanionText::Day AppDelegate::dayStats()
{
    const double wall = host_.clocks.wall();
    const std::string today = CreationLog::dayKey(wall, host_.clocks.utcOffset(wall));
    CompanionText::Day day;
    day.focusMinutes = static_cast<std::int64_t>(std::round(focusLog.todayMinutes(today)));
    day.streak = focusLog.streak(today);
    day.plantsToday = seedBook ? seedBook->today() : 0;
    day.seedsFound = seedBook ? seedBook->found() : 0;
    day.seedsTotal = static_cast<std::int64_t>(allPlantKinds.size());
    // Also before the companion's first hook event of this launch.
    const auto& days = control.creationLog().days();
    if (const auto it = days.find(today); it != days.end())
        for (const auto& [craft, count] : it->second)
            day.claudeToday += count;
    for (const auto& c : world.creatures) {
        const nlohmann::json* nick = host_.defaults.find(StoredKeys::nickname(c->species.id));
        day.tuftkinsOut.push_back(nick && nick->is_string() ? nick->get<std::string>() : c->species.name);
    }
    return day;
}
