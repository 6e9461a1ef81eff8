#pragma once
// A desk for tests of the moss, the vines and the sprouts: one 1440 x 900
// screen, a few windows, and creatures placed standing without drawing from
// the generator.

#include "Engine/World.h"
#include "TestSpecies.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct MossDesk {
    static constexpr Rect screen{0, 0, 1440, 900};

    World world{11};

    explicit MossDesk(double minutes = 60, std::vector<WindowInfo> windows = {})
    {
        world.mossMinutes = minutes;
        world.nextMossTaskAt = 0;
        setWindows(std::move(windows));
    }

    void setWindows(std::vector<WindowInfo> windows)
    {
        world.setEnvironment({screen}, windows, {std::nullopt});
    }

    static WindowInfo plain(std::int64_t id, Rect frame)
    {
        return WindowInfo{id, frame, {}, {}, false};
    }

    // A creature standing on the surface of `owner` at `at`, its activity
    // timer run out so it decides at once.
    Creature& standing(Vec2 at, std::int64_t owner = -1, std::int64_t id = 0)
    {
        auto c = std::make_shared<Creature>(id ? id : nextID++, TestSpecies::basic(), at);
        c->groundOwner = owner;
        c->activity = Activity::idle;
        c->timer = 0;
        world.creatures.push_back(c);
        return *c;
    }

    // Options a choice function offered, in order, without starting any.
    struct Offer {
        std::string name;
        double weight;
        std::function<void()> start;
    };
    template <class Choices>
    std::vector<Offer> offers(Choices choices)
    {
        std::vector<Offer> out;
        choices([&](std::string_view name, double weight, std::function<void()> start) {
            out.push_back({std::string(name), weight, std::move(start)});
        });
        return out;
    }
    std::vector<Offer> mossOffers(Creature& c)
    {
        return offers([&](const Brain::Add& add) { world.mossChoices(c, add); });
    }
    std::vector<Offer> sproutOffers(Creature& c)
    {
        return offers([&](const Brain::Add& add) { world.sproutChoices(c, add); });
    }
    static const Offer* find(const std::vector<Offer>& list, std::string_view name)
    {
        for (const Offer& o : list)
            if (o.name == name)
                return &o;
        return nullptr;
    }

    // Steps one creature's errand decision the way the world does when its
    // activity timer has run out.
    void decide(Creature& c)
    {
        c.timer = 0;
        world.mossDecide(c);
    }

    std::int64_t nextID = 1;
};
