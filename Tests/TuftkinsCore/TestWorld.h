#pragma once
// A standard desk for tests of the model: one 1000 x 800 screen, plain
// windows, and idle creatures added without drawing from the generator.

#include "Engine/World.h"
#include "TestSpecies.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

inline const Rect screen0{0, 0, 1000, 800};

inline WindowInfo window(std::int64_t id, Rect frame, std::vector<double> ledges = {},
                         std::vector<WindowSpan> spans = {})
{
    return WindowInfo{id, frame, std::move(ledges), std::move(spans), false};
}

// A creature of no species at (100, 100) doing `activity`, standing on
// `owner` (a window's id, -1 a screen's floor, none: off the ground),
// appended to the world's list as it is.
inline std::shared_ptr<Creature> creatureOn(World& world, std::optional<std::int64_t> owner, Activity activity)
{
    auto c = std::make_shared<Creature>(world.nextID++, SpeciesInfo(), Vec2{100, 100});
    c->groundOwner = owner;
    c->activity = activity;
    world.creatures.push_back(c);
    return c;
}

// An idle creature of the basic species, appended to the world's list as it
// is: not spawned, so the generator is not touched.
inline std::shared_ptr<Creature> addIdleCreature(World& world, std::int64_t id, Vec2 pos)
{
    auto c = std::make_shared<Creature>(id, TestSpecies::basic(), pos);
    c->activity = Activity::idle;
    world.creatures.push_back(c);
    return c;
}
