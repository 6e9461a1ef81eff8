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

Roster::Restored Roster::restore(const std::vector<std::string>& requested, const std::set<std::string>& loaded,
                                 const std::vector<std::string>& awayOnPhone,
                                 const std::vector<std::string>& awayOnScreen)
{
    std::map<std::string, std::size_t> away;
    for (const auto& id : awayOnPhone)
        ++away[id];
    for (const auto& id : awayOnScreen)
        ++away[id];

    Restored out;
    for (const auto& id : requested) {
        if (auto it = away.find(id); it != away.end() && it->second > 0) {
            --it->second;
            continue;
        }
        if (!loaded.count(id))
            out.waiting.push_back({out.bringOut.size() + out.waiting.size(), id});
        else
            out.bringOut.push_back(id);
    }
    if (!out.bringOut.empty())
        return out;
    for (const auto& id : defaultRoster)
        if (loaded.count(id))
            out.bringOut.push_back(id);
    if (out.bringOut.empty() && !loaded.empty())
        out.bringOut.push_back(*loaded.begin());
    out.standIns = !out.waiting.empty();
    return out;
}

std::vector<std::string> Roster::withWaiting(std::vector<std::string> out, const std::vector<Waiting>& waiting)
{
    // In ascending places, each insertion leaves the earlier ones where they are.
    for (const Waiting& w : waiting)
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(std::min(w.place, out.size())), w.id);
    return out;
}

std::vector<std::string> Roster::unknown(const std::vector<std::string>& requested, const std::set<std::string>& loaded)
{
    std::vector<std::string> out;
    for (const auto& id : requested)
        if (!loaded.count(id) && std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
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
