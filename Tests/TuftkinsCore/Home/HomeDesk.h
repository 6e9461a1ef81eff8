#pragma once
// A desk with the creatures' home placed: the hanging home under the top
// panel of the one 1000 x 800 screen (its porch from x 400 to 470 at y 708),
// or the nest hut on the window tops when the hanging home is away.
//
// Where the home hangs is decided by the notch-home placement. A desk whose
// home was not placed is a fault of the build, so a test that needs the porch
// or the hut fails on it rather than passing over it.

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

inline constexpr NotchHome homeUnderPanel{400, 600, 800};

struct HomeDesk {
    World world{42};

    // The hanging home showing.
    explicit HomeDesk(bool hanging = true, std::vector<WindowInfo> windows = {})
    {
        world.setEnvironment({screen0}, windows, {std::nullopt});
        if (hanging)
            world.setNotchHome(homeUnderPanel);
        else
            world.setTopCornerPerches(true);
    }

    std::optional<Surface> porch() const { return world.homePorch(); }

    std::optional<Surface> hut() const
    {
        for (const TopStructureSpot& s : world.topStructures())
            if (s.kind == TopStructure::nestHut)
                return s.surface;
        return std::nullopt;
    }

    // A creature standing on the surface at x; the surface joins the
    // world's list so the creature can find its footing there.
    std::shared_ptr<Creature> standOn(std::int64_t id, const Surface& s, double x)
    {
        if (std::none_of(world.surfaces.begin(), world.surfaces.end(),
                         [&](const Surface& t) { return t.ownerID == s.ownerID; }))
            world.surfaces.push_back(s);
        auto c = addIdleCreature(world, id, {x, s.y});
        c->groundOwner = s.ownerID;
        return c;
    }
};

#define HOME_NEEDS_PORCH(desk) ASSERT_TRUE((desk).porch().has_value()) << "the desk's hanging home was not placed"

#define HOME_NEEDS_HUT(desk) ASSERT_TRUE((desk).hut().has_value()) << "the desk's nest hut was not placed"

// The options a provider offers a creature, by name and weight.
struct HomeOffer {
    std::string name;
    double weight;
    std::function<void()> start;
};

inline std::vector<HomeOffer> homeOffers(auto provide)
{
    std::vector<HomeOffer> out;
    provide([&](std::string_view name, double weight, std::function<void()> start) {
        if (weight > 0)
            out.push_back({std::string(name), weight, std::move(start)});
    });
    return out;
}

inline const HomeOffer* findOffer(const std::vector<HomeOffer>& offers, std::string_view name)
{
    for (const HomeOffer& o : offers)
        if (o.name == name)
            return &o;
    return nullptr;
}
