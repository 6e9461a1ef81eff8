#include "Overlay/PanelStacking.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// A stacking list written bottom first, a letter a window: P a shown panel,
// O an ordinary window, D a dock (or an always-on-top window), M one that
// pops up (a menu, a notification), _ an unmapped one.
std::vector<StackKind> stacking(const std::string& list)
{
    std::vector<StackKind> out;
    for (const char c : list)
        out.push_back(c == 'P'   ? StackKind::panel
                      : c == 'O' ? StackKind::ordinary
                      : c == 'D' ? StackKind::keptAbove
                      : c == 'M' ? StackKind::popsUp
                                 : StackKind::unseen);
    return out;
}

}  // namespace

TEST(PanelStacking, ThePanelsStandOverTheWorkAndUnderWhatPopsUpOverIt)
{
    struct Case {
        const char* list;
        std::optional<PanelPlace> place;
        const char* why;
    };
    const Case cases[] = {
        {"OP", std::nullopt, "already above the window"},
        {"OPM", std::nullopt, "a menu over the panel stays there"},
        {"O_P_", std::nullopt, "unmapped windows go anywhere"},
        {"PO", PanelPlace{1, true}, "a window mapped over the panel"},
        {"OMP", PanelPlace{0, true}, "raised over a menu: back under it"},
        {"OMPO", PanelPlace{3, true}, "a window over both: right above it, under nothing"},
        {"MOP", std::nullopt, "a menu under a window is that window's to cover"},
        {"MP", PanelPlace{0, false}, "no ordinary window: under the lowest menu"},
        {"M_MP", PanelPlace{0, false}, "under every menu over the desktop"},
        {"P", std::nullopt, "alone"},
        {"OPPM", std::nullopt, "two screens' panels together over the window"},
        {"OPMP", PanelPlace{0, true}, "a menu between two panels"},
        {"POP", PanelPlace{1, true}, "a window between two panels"},
        {"OM", std::nullopt, "no panel shown"},
        {"ODP", std::nullopt, "over the dock"},
        {"PD", PanelPlace{1, true}, "a dock mapped over the panel"},
        {"OMDP", PanelPlace{0, true}, "a notification under a dock: the dock covers no pop-up"},
        {"OMDDP", PanelPlace{0, true}, "under a dock and the always-on-top handle alike"},
        {"OMPD", PanelPlace{0, true}, "a panel between the notification and the dock"},
        {"OPMD", std::nullopt, "under the notification, the dock over both"},
        {"ODMP", PanelPlace{1, true}, "a menu over the dock: over the dock, under the menu"},
        {"MDP", PanelPlace{0, false}, "no ordinary window, a menu under the dock"},
        {"DMP", PanelPlace{0, true}, "no ordinary window, a menu over the dock"},
        {"MODP", std::nullopt, "a menu under a window stays covered, a dock over both or not"},
        {"OMOMDP", PanelPlace{2, true}, "only what pops up over the topmost ordinary window counts"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelPlace(stacking(c.list)), c.place) << c.list << ": " << c.why;
}
