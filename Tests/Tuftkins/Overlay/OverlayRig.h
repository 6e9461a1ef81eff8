#pragma once
// A stage on the headless panels: one 1000 x 800 screen (more on request),
// the test species with pictures whose lower 24 rows are opaque, and a
// media clock the test moves by hand.

#include "Overlay/OverlayFakeWindows.h"
#include "Overlay/OverlayStage.h"
#include "Renderers/WorldRenderers.h"
#include "TestSpecies.h"
#include "TestWorld.h"
#include "TextMetrics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline LoadedSpecies overlayTestSpecies()
{
    LoadedSpecies s;
    s.info = TestSpecies::basic();
    for (int f = 0; f < 12; ++f) {
        std::vector<std::uint32_t> pixels(32 * 32, 0);
        for (int y = 8; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pixels[static_cast<std::size_t>(y * 32 + x)] = 0xFF00A000u + static_cast<std::uint32_t>(f);
        s.frames.push_back(Image::make(32, 32, std::move(pixels)));
    }
    return s;
}

struct OverlayRig {
    World world{7};
    SpriteLibrary::SpeciesByID species{{"testkin", overlayTestSpecies()}};
    double now = 100;
    OverlayFakeWindows* windows = nullptr;
    std::unique_ptr<OverlayStage> overlay;

    // `jitter` stands for the effects' random source (uniform in [0, 1]); none keeps the stage's seeded one.
    explicit OverlayRig(std::vector<Rect> screens = {screen0}, std::function<double()> jitter = {})
    {
        world.setEnvironment(screens, {}, {});
        auto w = std::make_unique<OverlayFakeWindows>();
        w->screens.clear();
        for (const Rect& r : screens)
            w->screens.push_back({r, 1});
        windows = w.get();
        overlay = std::make_unique<OverlayStage>(world, species, std::move(w),
                                                 std::make_unique<stage::FixedTextMetrics>(),
                                                 [this] { return now; }, installWorldRenderers, std::move(jitter));
    }

    // An idle creature standing on the floor at x.
    std::shared_ptr<Creature> standing(std::int64_t id, Vec2 pos)
    {
        auto c = addIdleCreature(world, id, pos);
        c->groundOwner = 1;
        return c;
    }
    // The middle of the creature's opaque body.
    static Vec2 body(const Creature& c) { return {c.pos.x, c.pos.y + 20}; }
};

// The animation of a group that drives `keyPath`; a test failure when there is none.
inline const stage::Animation& groupMember(const stage::Animation& group, const std::string& keyPath)
{
    for (const auto& a : group.animations)
        if (a.keyPath == keyPath)
            return a;
    ADD_FAILURE() << "no " << keyPath << " animation";
    static const stage::Animation none;
    return none;
}

// The layers named `name` directly under screen si's root, bottom first.
inline std::vector<std::shared_ptr<stage::Layer>> rootLayersNamed(const OverlayRig& rig, const std::string& name,
                                                                   std::size_t si = 0)
{
    std::vector<std::shared_ptr<stage::Layer>> out;
    for (const auto& l : rig.overlay->screenRefs()[si].root->sublayers())
        if (l->name() == name)
            out.push_back(l);
    return out;
}
