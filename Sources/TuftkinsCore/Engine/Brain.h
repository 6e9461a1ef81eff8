#pragma once
// The weighted choice of what a creature does next.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Creature;
class World;

struct Brain {
    // A named option with a weight and the action that starts it. A choice
    // list lives for one decision; its order is the order of the draw.
    struct Choice {
        std::string name;
        double weight = 0;
        std::function<void()> start;
    };

    // What every choice function appends through: name, weight, start.
    // Options whose weight is not above 0 are dropped.
    using Add = std::function<void(std::string_view name, double weight, std::function<void()> start)>;

    // Starts the next activity of a creature whose activity has run its course.
    static void decide(Creature& c, World& world);
    // Every ordinary option open to the creature now, in the order of the draw.
    static std::vector<Choice> general(Creature& c, World& world);
    // The same choices with weights leaning toward the coding agent's activity.
    static std::vector<Choice> reweighted(std::vector<Choice> choices, const World& world);
    // Draws one choice by weight and starts it; an empty list still draws once.
    static void pickAndStart(const std::vector<Choice>& choices, World& world);

    // Names the reweighting leans on.
    static bool isGardening(std::string_view name);
    static bool isLively(std::string_view name);
    static bool isErrand(std::string_view name);
    static bool isRestful(std::string_view name);

    // The decision for a creature on the full-screen space in compact mode.
    static void decideCompact(Creature& c, World& world);
};
