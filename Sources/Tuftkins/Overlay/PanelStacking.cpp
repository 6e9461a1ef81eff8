#include "Overlay/PanelStacking.h"

namespace {

// The topmost window below `end` that `is` picks.
template <class Pick>
std::optional<std::size_t> topmost(const std::vector<StackKind>& stacking, std::size_t end, Pick is)
{
    for (std::size_t i = end; i-- > 0;)
        if (is(stacking[i]))
            return i;
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> lowestPopUpOverWork(const std::vector<StackKind>& stacking)
{
    // A pop-up under the topmost ordinary window is that window's to cover.
    const std::optional<std::size_t> work =
        topmost(stacking, stacking.size(), [](StackKind k) { return k == StackKind::ordinary; });
    std::optional<std::size_t> lowest;
    for (std::size_t i = stacking.size(); i-- > (work ? *work + 1 : 0);)
        if (stacking[i] == StackKind::popsUp)
            lowest = i;
    return lowest;
}

std::optional<PanelPlace> panelPlace(const std::vector<StackKind>& stacking)
{
    const std::optional<std::size_t> lowestPopUp = lowestPopUpOverWork(stacking);
    // Between that pop-up and this window only unseen windows stand.
    const std::optional<std::size_t> floor =
        topmost(stacking, lowestPopUp.value_or(stacking.size()),
                [](StackKind k) { return k == StackKind::ordinary || k == StackKind::keptAbove; });

    bool panels = false, placed = true;
    for (std::size_t i = 0; i < stacking.size(); ++i) {
        if (stacking[i] != StackKind::panel)
            continue;
        panels = true;
        placed = placed && (!floor || i > *floor) && (!lowestPopUp || i < *lowestPopUp);
    }
    if (!panels || placed)
        return std::nullopt;
    if (floor)
        return PanelPlace{*floor, true};
    return PanelPlace{*lowestPopUp, false};
}
