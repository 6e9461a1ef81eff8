#include "Overlay/PanelStacking.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// A stacking list written bottom first, a letter a window: P a shown panel,
// O an ordinary window, M one that pops up (a menu), _ an unmapped one.
struct Stacking {
    std::vector<bool> panels;
    std::vector<StackKind> kinds;
    std::vector<std::size_t> asked;  // what kindOf was asked, in order

    explicit Stacking(const std::string& list)
    {
        for (const char c : list) {
            panels.push_back(c == 'P');
            kinds.push_back(c == 'O' ? StackKind::ordinary : c == 'M' ? StackKind::popsUp : StackKind::unseen);
        }
    }
    std::optional<PanelPlace> place()
    {
        return panelPlace(panels, [this](std::size_t i) {
            asked.push_back(i);
            EXPECT_FALSE(panels[i]) << "a panel's kind was asked";
            return kinds[i];
        });
    }
};

}  // namespace

TEST(PanelStacking, ThePanelsStandRightAboveTheTopmostOrdinaryWindowAndUnderWhatPopsUpOverIt)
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
    };
    for (const Case& c : cases) {
        Stacking s(c.list);
        EXPECT_EQ(s.place(), c.place) << c.list << ": " << c.why;
    }
}

// Each answer costs a trip to the X server: windows under the topmost
// ordinary one are never asked about.
TEST(PanelStacking, OnlyTheWindowsDownToTheTopmostOrdinaryOneAreAsked)
{
    Stacking s("OOMOPM");
    EXPECT_EQ(s.place(), std::nullopt);
    EXPECT_EQ(s.asked, (std::vector<std::size_t>{5, 3}));
}
