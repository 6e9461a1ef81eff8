#include "Overlay/JobText.h"

#include "Engine/AsciiText.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace {

std::string joinedParts(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

// "3 edits", "1 edit".
std::string counted(std::int64_t n, std::string_view noun)
{
    return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

bool isDone(const Job& job)
{
    return job.phase == Job::Phase::finished || job.phase == Job::Phase::leaving;
}

std::string_view toolDoing(const std::optional<ClaudeTool>& tool)
{
    if (!tool)
        return "thinking";
    switch (*tool) {
    case ClaudeTool::build: return "editing files";
    case ClaudeTool::look: return "reading";
    case ClaudeTool::run: return "running commands";
    case ClaudeTool::web: return "on the web";
    case ClaudeTool::spawn: return "sent out helpers";
    case ClaudeTool::plan: return "planning";
    case ClaudeTool::other: return "thinking";
    }
    return "thinking";
}

std::string sessionLine(const Job& job)
{
    std::vector<std::string> parts{job.label.value_or("Claude")};
    if (job.needsYou)
        parts.emplace_back("needs you");
    else if (isDone(job))
        parts.emplace_back("done \u2713");
    else
        parts.emplace_back(toolDoing(job.lastTool));
    if (job.blocks > 0)
        parts.push_back(counted(job.blocks, "edit"));
    if (job.helpers > 0)
        parts.push_back(counted(job.helpers, "helper"));
    switch (job.weather) {
    case SessionWeather::rain: parts.emplace_back("a failed command"); break;
    case SessionWeather::storm: parts.emplace_back("stormy \u26c8"); break;
    case SessionWeather::sunny: parts.emplace_back("tests passed \u2600\ufe0e"); break;
    case SessionWeather::clear: break;
    }
    if (const auto minutes = static_cast<std::int64_t>(job.workSeconds / 60); minutes > 0)
        parts.push_back(std::to_string(minutes) + " min");
    return joinedParts(parts, " \u00b7 ");
}

std::string slotLine(const std::optional<Plant>& plant)
{
    if (!plant)
        return "empty spot";
    std::string out = plant->golden ? "Golden " + asciiLowercased(name(plant->kind)) : std::string(name(plant->kind));
    if (plant->bug)
        out += " has a bug!";
    else if (plant->water < 0.2)
        out += " is thirsty";
    else if (plant->growth >= 1)
        out += " in bloom";
    else
        out += " " + std::to_string(std::lround(plant->growth * 100)) + "%";
    return out;
}

std::string hobbyLine(const Job& job, bool dozing)
{
    if (dozing)
        return "Zzz\u2026 the garden waits for you";
    if (isDone(job)) {
        std::vector<std::string> harvest;
        for (const Plant& p : job.garden.planted())
            harvest.push_back((p.golden ? "golden " : "") + asciiLowercased(name(p.kind)));
        return "Harvest! " + joinedParts(harvest, ", ");
    }
    std::vector<std::string> slots;
    if (const auto giant = job.garden.giant())
        slots.push_back(slotLine(giant));
    else
        for (const auto& plant : job.garden.plants)
            slots.push_back(slotLine(plant));
    return joinedParts(slots, " \u00b7 ");
}

}  // namespace

namespace PropArt {

std::string describe(const Job& job, bool dozing)
{
    return job.kind == Job::Kind::claude ? sessionLine(job) : hobbyLine(job, dozing);
}

}  // namespace PropArt
