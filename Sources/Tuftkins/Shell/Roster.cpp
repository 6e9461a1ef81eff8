#include "Roster.h"

#include "Shell/FrameRules.h"

#include <algorithm>
#include <map>

std::optional<std::vector<std::string>> Roster::spawnArgument(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--spawn")
            continue;
        if (i + 1 >= arguments.size())
            return std::nullopt;
        std::vector<std::string> ids;
        const std::string& list = arguments[i + 1];
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t comma = list.find(',', start);
            const std::size_t end = comma == std::string::npos ? list.size() : comma;
            if (end > start)
                ids.push_back(list.substr(start, end - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return ids;
    }
    return std::nullopt;
}

std::vector<std::string> Roster::toBringOut(const std::vector<std::string>& requested,
                                            const std::set<std::string>& loaded,
                                            const std::vector<std::string>& awayOnPhone,
                                            const std::vector<std::string>& awayOnScreen)
{
    std::map<std::string, std::size_t> away;
    for (const auto& id : awayOnPhone)
        ++away[id];
    for (const auto& id : awayOnScreen)
        ++away[id];

    std::vector<std::string> out;
    for (const auto& id : requested) {
        if (!loaded.count(id))
            continue;
        if (auto it = away.find(id); it != away.end() && it->second > 0) {
            --it->second;
            continue;
        }
        out.push_back(id);
    }
    if (out.empty())
        for (const auto& id : defaultRoster)
            if (loaded.count(id))
                out.push_back(id);
    if (out.empty() && !loaded.empty())
        out.push_back(*loaded.begin());
    return out;
}

Rect Roster::arrivalArea(const std::vector<ScreenInfo>& screens, std::optional<Vec2> pointer)
{
    if (pointer)
        for (const ScreenInfo& s : screens)
            if (FrameRules::toRect(s.frame).contains(*pointer))
                return FrameRules::toRect(s.visible);
    if (!screens.empty())
        return FrameRules::toRect(screens.front().visible);
    return Rect{};
}

double Roster::atPointer(const Rect& area, std::optional<double> pointerX)
{
    const double x = std::max(pointerX.value_or(area.minX()), area.minX() + 60);
    return std::min(x, area.maxX() - 60);
}

double Roster::spread(const Rect& area, std::size_t i, std::size_t n)
{
    return area.minX() + (static_cast<double>(i) + 0.5) * area.w / static_cast<double>(n);
}

double Roster::party(const Rect& area, std::size_t i)
{
    return area.minX() + (0.2 + 0.15 * static_cast<double>(i)) * area.w;
}

double Roster::dropY(const Rect& area, double height)
{
    return area.maxY() - height - 4;
}
