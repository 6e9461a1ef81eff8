#include "Engine/Species.h"

#include <algorithm>
#include <cmath>
#include <numeric>

double SpeciesInfo::Animation::totalDuration() const
{
    return std::accumulate(durations.begin(), durations.end(), 0.0);
}

std::int64_t SpeciesInfo::Mask::rows(std::int64_t frameHeight) const
{
    if (width <= 0)
        return frameHeight;
    const auto n = static_cast<std::uint64_t>(size());
    const auto w = static_cast<std::uint64_t>(width);
    return static_cast<std::int64_t>(n / w + (n % w != 0 ? 1 : 0));
}

bool SpeciesInfo::Mask::opaque(std::int64_t column, std::int64_t row, std::int64_t columns) const
{
    if (columns <= 0 || column < 0 || column >= columns || row < 0 || empty())
        return false;
    const auto n = static_cast<std::uint64_t>(size());
    const auto w = static_cast<std::uint64_t>(columns);
    // Rows past the entries are clear; checking that first keeps row × columns
    // below the mask's size, so the index cannot overflow however wide the
    // mask is declared.
    if (static_cast<std::uint64_t>(row) > (n - 1) / w)
        return false;
    const std::uint64_t index = static_cast<std::uint64_t>(row) * w + static_cast<std::uint64_t>(column);
    return index < n && (*this)[static_cast<std::size_t>(index)];
}

SpeciesInfo::SpeciesInfo(std::string id, std::string name, std::string element, std::int64_t frameWidth,
                         std::int64_t frameHeight, double scale, Animations animations,
                         std::vector<Mask> masks, double walkSpeed, double jumpPower, double sleepiness,
                         std::string blurb, std::string family, bool flies, std::string special)
    : id(std::move(id)), name(std::move(name)), element(std::move(element)), frameWidth(frameWidth),
      frameHeight(frameHeight), scale(scale), animations(std::move(animations)), masks(std::move(masks)),
      walkSpeed(walkSpeed), jumpPower(jumpPower), sleepiness(sleepiness), blurb(std::move(blurb)),
      family(std::move(family)), flies(flies), special(std::move(special))
{
    headTop = computeHeadTop();
}

const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& SpeciesInfo::fallbacks()
{
    // A function-local static is built once and is safe against concurrent first use.
    static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> table = {
        {"land", {"react", "idle"}},
        {"react", {"idle"}},
        {"drag", {"fall", "jump", "idle"}},
        {"fall", {"jump", "idle"}},
        {"jump", {"fall", "idle"}},
        {"sleep", {"idle"}},
        {"walk", {"idle"}},
        {"look", {"idle"}},
        {"crouch", {"land", "idle"}},
        {"pet", {"react", "idle"}},
        {"yawn", {"sleep", "idle"}},
        {"wake", {"react", "idle"}},
        {"dizzy", {"land", "idle"}},
        {"alert", {"react", "idle"}},
        {"fly", {"jump", "idle"}},
        {"special", {"react", "idle"}},
        {"dance", {"react", "idle"}},
        {"wave", {"react", "idle"}},
        {"run", {"walk", "idle"}},
    };
    return table;
}

const SpeciesInfo::Animation& SpeciesInfo::animation(std::string_view name) const
{
    auto find = [this](std::string_view key) -> const Animation* {
        auto it = animations.find(key);
        return it == animations.end() ? nullptr : &it->second;
    };
    if (const Animation* exact = find(name))
        return *exact;
    for (const auto& [requested, tries] : fallbacks()) {
        if (requested != name)
            continue;
        for (std::string_view alternative : tries)
            if (const Animation* found = find(alternative))
                return *found;
        break;
    }
    if (const Animation* idle = find("idle"))
        return *idle;
    if (!animations.empty())
        return animations.begin()->second;
    static const Animation still{{0}, {1.0}};
    return still;
}

std::int64_t SpeciesInfo::frame(std::string_view name, double t, bool loop) const
{
    const Animation& a = animation(name);
    if (a.frames.empty())
        return 0;
    if (a.frames.size() == 1)
        return a.frames.front();
    if (a.durations.empty())
        return a.frames.back();
    const double total = a.totalDuration();
    double position = loop ? std::fmod(t, total) : std::min(t, total - 0.0001);
    // A duration without a frame entry never comes from the loader; stop at
    // the last frame rather than read past the list.
    const std::size_t n = std::min(a.frames.size(), a.durations.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (position < a.durations[i])
            return a.frames[i];
        position -= a.durations[i];
    }
    return a.frames.back();
}

double SpeciesInfo::computeHeadTop() const
{
    double rows = 0.6 * static_cast<double>(frameHeight);
    auto idle = animations.find("idle");
    if (idle != animations.end() && !idle->second.frames.empty()) {
        const std::int64_t first = idle->second.frames.front();
        if (first >= 0 && static_cast<std::size_t>(first) < masks.size()) {
            const Mask& mask = masks[static_cast<std::size_t>(first)];
            // A frame is drawn over the whole frameWidth × frameHeight box, so a
            // smaller frame's rows are stretched to it.
            const std::int64_t columns = mask.columns(frameWidth);
            const std::int64_t maskRows = mask.rows(frameHeight);
            const auto boxRows = [&](std::int64_t fromTop) {
                if (maskRows == frameHeight)
                    return static_cast<double>(frameHeight - fromTop);
                return static_cast<double>(maskRows - fromTop) * static_cast<double>(frameHeight) /
                       static_cast<double>(maskRows);
            };
            const std::int64_t needed = columns / 4;
            if (needed <= 0 && frameHeight > 0)
                rows = static_cast<double>(frameHeight);  // the top row always counts
            // Pixels past the end of the mask count as clear, so the scan stops
            // there: a mask may be shorter than the rows it is read with.
            const auto size = static_cast<std::int64_t>(mask.size());
            for (std::int64_t row = 0; needed > 0 && size > 0 && row < maskRows; ++row) {
                if (row > (size - 1) / columns)
                    break;
                const std::int64_t start = row * columns;  // at most size - 1, see above
                const std::int64_t end = start + std::min(columns, size - start);
                std::int64_t opaque = 0;
                for (std::int64_t i = start; i < end; ++i)
                    if (mask[static_cast<std::size_t>(i)])
                        ++opaque;
                if (opaque >= needed) {
                    rows = boxRows(row);
                    break;
                }
            }
        }
    }
    return rows * scale;
}

const std::array<SpeciesFamily, 9>& speciesFamilies()
{
    static constexpr std::array<SpeciesFamily, 9> table{{{"animal", "Animals"},
                                                         {"insect", "Insects & Bugs"},
                                                         {"dragon", "Dragons"},
                                                         {"dino", "Dinosaurs"},
                                                         {"mythic", "Mythical Beasts"},
                                                         {"spirit", "Spirits"},
                                                         {"guardian", "Guardians"},
                                                         {"versionone", "Tuftkins Version One"},
                                                         {"versiontwo", "Tuftkins Version Two"}}};
    return table;
}

std::string_view familyName(std::string_view id)
{
    const auto& table = speciesFamilies();
    const auto found = std::find_if(table.begin(), table.end(), [&](const SpeciesFamily& f) { return f.id == id; });
    return found == table.end() ? "Custom" : found->name;
}
