#pragma once
// What the user can ask a creature to do, from its menu or the control
// command. Most ideas stand for a set of the brain's option names and are
// taken up by drawing one of those options; visiting the linked screen,
// taking a berry and waking up act on their own.

#include "Engine/Brain.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The order is the menu order; the raw value is the case name.
enum class Idea : std::uint8_t {
    garden, forage, supper, rainwater, basket, patch, lantern, sweep, stairs, rail, nap, play, critters, dock, kite,
    treasure, visitFriend, snack, wakeUp, cornerPerch, dance
};

inline constexpr std::array<Idea, 21> allIdeas{
    Idea::garden,   Idea::forage,   Idea::supper,      Idea::rainwater, Idea::basket, Idea::patch,
    Idea::lantern,  Idea::sweep,    Idea::stairs,      Idea::rail,      Idea::nap,    Idea::play,
    Idea::critters, Idea::dock,     Idea::kite,        Idea::treasure,  Idea::visitFriend,
    Idea::snack,    Idea::wakeUp,   Idea::cornerPerch, Idea::dance};

std::string_view rawValue(Idea idea);
// Exact, case-sensitive match of the raw value.
std::optional<Idea> parseIdea(std::string_view raw);
// The menu item's text.
std::string_view title(Idea idea);
// The brain's option names the idea stands for; empty for the ideas that act
// on their own (visitFriend, snack, wakeUp).
const std::set<std::string>& choices(Idea idea);

// Where an ask gathers the options open to a creature: the brain's general
// repertoire, unless a caller has a reason to offer another list.
using AskCatalogue = std::function<std::vector<Brain::Choice>(Creature&, World&)>;
