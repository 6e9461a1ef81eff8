#pragma once
// A desk for tests of building: one 1440 x 900 screen, plain windows given by
// their frames, and creatures placed standing without drawing from the
// generator.

#include "Engine/World.h"
#include "TestSpecies.h"

#include <memory>
#include <optional>
#include <vector>

struct BuildDesk {
    static constexpr Rect screen{0, 0, 1440, 900};

    World world{7};
    std::vector<WindowInfo> windows;
    std::int64_t nextID = 1;

    explicit BuildDesk(std::vector<Rect> frames = {})
    {
        std::int64_t id = 1;
        for (const Rect& f : frames)
            windows.push_back(WindowInfo{id++, f, {}, {}, false});
        // Builders stay on their work: no hobby draws them off it.
        world.maxHobbies = 0;
        apply();
    }

    void apply() { world.setEnvironment({screen}, windows, {std::nullopt}); }

    // A creature standing on `owner` (the floor by default) at `at`.
    Creature& standing(Vec2 at, std::int64_t owner = -1)
    {
        auto c = std::make_shared<Creature>(nextID++, TestSpecies::basic(), at);
        c->groundOwner = owner;
        c->activity = Activity::idle;
        c->timer = 5;
        world.creatures.push_back(c);
        return *c;
    }

    // A creature standing on the top of window `id` at x.
    Creature& onTop(std::int64_t id, double x)
    {
        const Rect& f = windows[static_cast<std::size_t>(id - 1)].frame;
        return standing({x, f.y + f.h}, id);
    }

    std::optional<Surface> top(std::int64_t id) const
    {
        for (const Surface& s : world.builtSurfaces)
            if (s.ownerID == id && s.kind == Surface::Kind::windowTop)
                return s;
        return std::nullopt;
    }

    void run(double seconds, double dt = 1.0 / 60)
    {
        for (double t = 0; t < seconds; t += dt)
            world.step(dt);
    }
};
