#include "Overlay/PanelStacking.h"

#include <algorithm>

std::optional<PanelPlace> panelPlace(const std::vector<bool>& isPanel,
                                     const std::function<StackKind(std::size_t)>& kindOf)
{
    const auto panels = static_cast<std::size_t>(std::count(isPanel.begin(), isPanel.end(), true));
    if (panels == 0)
        return std::nullopt;
    std::size_t panelsSeen = 0;
    // A window that pops up lies under a panel: the panels cover it.
    bool covered = false;
    std::optional<std::size_t> lowestPopUp;
    for (std::size_t i = isPanel.size(); i-- > 0;) {
        if (isPanel[i]) {
            ++panelsSeen;
            continue;
        }
        switch (kindOf(i)) {
        case StackKind::unseen: break;
        case StackKind::popsUp:
            covered = covered || panelsSeen > 0;
            lowestPopUp = i;
            break;
        case StackKind::ordinary:
            if (panelsSeen == panels && !covered)
                return std::nullopt;
            return PanelPlace{i, true};
        }
    }
    if (!covered)
        return std::nullopt;
    return PanelPlace{*lowestPopUp, false};
}
