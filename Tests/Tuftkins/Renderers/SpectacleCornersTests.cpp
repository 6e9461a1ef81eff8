// The screens' corner perches and top structures on the headless panels:
// branches mirrored at a right edge, stumps shrinking away, and the nest hut
// and leaf swing hanging on their vine ropes, swinging by their own nudges.

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "Layer.h"
#include "PodArt.h"
#include "TopStructureArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

const Rect screen1{1000, 0, 1000, 800};

struct CornerRig : OverlayRig {
    explicit CornerRig(std::vector<Rect> screens = {screen0}) : OverlayRig(std::move(screens)) {}
    SpectacleFX& fx() { return dynamic_cast<SpectacleFX&>(overlay->fx()); }
    SpectacleTables& t() { return fx().tables(); }
    void frame() { overlay->render(); }
};

std::vector<stage::Point> lineEnds(const stage::Layer& layer)
{
    std::vector<stage::Point> out;
    for (const auto& e : layer.model().path->elements())
        out.push_back(e.p[0]);
    return out;
}

}  // namespace

TEST(SpectacleCorners, BranchesReachInFromBothEdgesMirroredOnTheRight)
{
    CornerRig rig({screen0, screen1});
    rig.world.setTopCornerPerches(true);
    const auto branches = rig.world.cornerBranches();
    ASSERT_EQ(branches.size(), 4u);
    rig.frame();
    const auto& layers = rig.t().cornerBranchLayers;
    ASSERT_EQ(layers.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const Surface& b = branches[k];
        // Left branches start at their screen's left edge (x 0 and 1000), right ones end at its right edge.
        const bool right = k % 2 == 1;
        const std::size_t si = k / 2;
        const double origin = si == 0 ? 0 : 1000;
        SCOPED_TRACE(k);
        EXPECT_EQ(layers[k]->contents(), PodArt::branch());
        EXPECT_EQ(layers[k]->anchorPoint(), (stage::Point{0, 1.0 / 3}));
        EXPECT_EQ(layers[k]->zPosition(), 1.2);
        EXPECT_EQ(layers[k]->bounds(), (stage::Rect{0, 0, b.maxX - b.minX, 30}));
        EXPECT_EQ(layers[k]->transform(), stage::Transform::scale(right ? -1 : 1, 1));
        EXPECT_EQ(layers[k]->position(),
                  (stage::Point{std::round((right ? b.maxX : b.minX) - origin), std::round(b.y) - 1}));
        EXPECT_TRUE(layers[k]->superlayer() == rig.overlay->screenRefs()[si].root);
        EXPECT_NE(layers[k]->animation("pop"), nullptr);
    }
    // The second screen's left branch starts exactly at x 1000: not mirrored.
    EXPECT_EQ(branches[2].minX, 1000);

    // Fewer branches: the extra layers go at once.
    rig.world.setTopCornerPerches(false);
    const auto last = layers.back();
    rig.frame();
    EXPECT_TRUE(rig.t().cornerBranchLayers.empty());
    EXPECT_EQ(last->superlayer(), nullptr);
}

TEST(SpectacleCorners, BranchesArePlacedAnewOnlyWhenThePerchesOrTheScreensChange)
{
    struct Case {
        const char* name;
        std::function<void(CornerRig&)> change;
        bool places;
    };
    const std::vector<Case> cases{
        {"a moment on", [](CornerRig& r) { r.now += 1; }, false},
        {"a creature walks", [](CornerRig& r) { r.standing(1, {300, 0})->pos.x = 320; }, false},
        {"the perches gone", [](CornerRig& r) { r.world.setTopCornerPerches(false); }, true},
        {"a screen unplugged", [](CornerRig& r) { r.world.setEnvironment({screen0}, {}, {}); }, true},
        {"the panels rebuilt", [](CornerRig& r) { r.overlay->rebuildScreens(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CornerRig rig({screen0, screen1});
        rig.world.setTopCornerPerches(true);
        rig.frame();
        rig.frame();
        const auto placed = rig.fx().branchPlacements();
        c.change(rig);
        rig.frame();
        EXPECT_EQ(rig.fx().branchPlacements() > placed, c.places);
    }
}

TEST(SpectacleCorners, CompactStumpsStandAtTheCornersAndShrinkAway)
{
    CornerRig rig;
    rig.world.setCompact(true);
    rig.world.compactTiers = 6;
    const auto stumps = rig.world.cornerStumps();
    ASSERT_EQ(stumps.size(), 2u);
    rig.fx().renderCompact();
    auto& layers = rig.t().cornerStumpLayers;
    ASSERT_EQ(layers.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const Surface& s = stumps[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(layers[k]->contents(), PodArt::stump());
        EXPECT_EQ(layers[k]->bounds(), (stage::Rect{0, 0, 78, 42}));
        EXPECT_EQ(layers[k]->anchorPoint(), (stage::Point{0.5, 0}));
        // The stump in the first screen's right half is mirrored; its foot is 36 below the perch.
        EXPECT_EQ(layers[k]->transform(), stage::Transform::scale(s.minX > 500 ? -1 : 1, 1));
        EXPECT_EQ(layers[k]->position(), (stage::Point{std::round((s.minX + s.maxX) / 2), std::round(s.y - 36)}));
    }
    EXPECT_EQ(layers[1]->transform(), stage::Transform::scale(-1, 1));
    // Compact mode keeps them on screen.
    const auto keep = rig.fx().compactKeep();
    EXPECT_NE(std::find(keep.begin(), keep.end(), layers[0]), keep.end());

    // Down to none: the stumps shrink to nothing and then leave the tree.
    rig.world.compactTiers = 1;
    const auto gone = layers[1];
    rig.fx().renderCompact();
    EXPECT_TRUE(layers.empty());
    const auto* out = gone->animation("out");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->keyPath, "transform.scale.y");
    EXPECT_EQ(out->duration, 0.35);
    EXPECT_TRUE(gone->superlayer() != nullptr);
    rig.now += 0.4;
    rig.overlay->stage().advance(rig.now);
    EXPECT_EQ(gone->superlayer(), nullptr);
}

TEST(SpectacleTopStructures, TheNestHutAndLeafSwingHangOnVineRopes)
{
    CornerRig rig;
    rig.world.setTopCornerPerches(true);
    rig.world.isNight = false;
    const auto spots = rig.world.topStructures();
    ASSERT_EQ(spots.size(), 2u);
    ASSERT_EQ(spots[0].kind, TopStructure::nestHut);  // x 22…128 at 668
    ASSERT_EQ(spots[1].kind, TopStructure::leafSwing);
    const Surface hut = spots[0].surface, swing = spots[1].surface;
    rig.frame();
    auto& layers = rig.t().topStructureLayers;
    ASSERT_EQ(layers.size(), 2u);

    const auto& n = layers.at(hut.ownerID);
    EXPECT_EQ(*n.art->contents(), *TopStructureArt::nestHut(false, 0));
    EXPECT_EQ(n.art->anchorPoint(), (stage::Point{0, 0}));
    EXPECT_EQ(n.art->zPosition(), 1.16);
    EXPECT_EQ(n.art->bounds(), (stage::Rect{0, 0, 108, 84}));
    EXPECT_EQ(n.art->position(), (stage::Point{hut.minX - 6, hut.y - 6}));
    EXPECT_EQ(n.ropes->zPosition(), 1.15);
    EXPECT_EQ(n.ropes->model().lineWidth, 2);
    const double T = 802;  // 2 above the screen's top
    const double bx = hut.minX - 6, ly = hut.y;
    EXPECT_EQ(lineEnds(*n.ropes),
              (std::vector<stage::Point>{{bx + 15, ly + 66}, {bx + 11, T}, {bx + 51, ly + 66}, {bx + 55, T},
                                         {bx + 105, ly + 18}, {bx + 111, T}}));

    const auto& l = layers.at(swing.ownerID);
    EXPECT_EQ(l.art->contents(), TopStructureArt::leafSwing());
    EXPECT_EQ(l.art->bounds(), (stage::Rect{0, 0, 102, 30}));
    const double sx = swing.minX - 4, sy = swing.y;
    EXPECT_EQ(l.art->position(), (stage::Point{sx, std::round(sy - 9)}));
    EXPECT_EQ(lineEnds(*l.ropes), (std::vector<stage::Point>{{sx + 6, sy + 9}, {sx + 14, T}, {sx + 93, sy + 9}, {sx + 85, T}}));

    // Night with nobody home: the hut's lights come on and it is repainted.
    const auto day = n.art->contents();
    rig.world.isNight = true;
    rig.frame();
    EXPECT_NE(n.art->contents(), day);
    EXPECT_EQ(*n.art->contents(), *TopStructureArt::nestHut(true, 0));
    EXPECT_EQ(l.art->contents(), TopStructureArt::leafSwing());
}

TEST(SpectacleTopStructures, EachSwingsByItsOwnNudgeAndTheHutPuffsOnItsOwnTimer)
{
    CornerRig rig;
    rig.world.setTopCornerPerches(true);
    const auto spots = rig.world.topStructures();
    ASSERT_EQ(spots.size(), 2u);
    const Surface hut = spots[0].surface, swing = spots[1].surface;
    rig.world.leafNudgedAt = rig.world.clock - 0.2;
    rig.frame();
    auto& layers = rig.t().topStructureLayers;
    const double w = std::sin(7 * 0.2) * 7 * std::exp(-1.2 * 0.2);
    EXPECT_EQ(layers.at(swing.ownerID).art->position().x, std::round(swing.minX - 4 + w));
    EXPECT_EQ(lineEnds(*layers.at(swing.ownerID).ropes)[0].x, swing.minX - 4 + w + 6);
    EXPECT_EQ(layers.at(hut.ownerID).art->position().x, hut.minX - 6);  // the home was not nudged

    rig.world.leafNudgedAt = rig.world.clock - 3.6;
    rig.world.homeNudgedAt = rig.world.clock - 0.2;
    rig.frame();
    const double h = std::sin(7 * 0.2) * 4 * std::exp(-1.2 * 0.2);
    EXPECT_EQ(layers.at(swing.ownerID).art->position().x, swing.minX - 4);
    EXPECT_EQ(layers.at(hut.ownerID).art->position().x, std::round(hut.minX - 6 + h));

    // Two inside still puff once per 1.4 s, apart from the hanging home's chimney.
    for (std::int64_t id : {1, 2}) {
        auto c = rig.standing(id, {60, 0});
        c->homeHouse = -2;
        c->homeUntil = rig.world.clock + 60;
    }
    rig.t().nextChimneyPuff = 0;
    rig.frame();
    EXPECT_EQ(rig.t().nextNestPuff, rig.now + 1.4);
    EXPECT_EQ(rig.t().nextChimneyPuff, 0);
    const double first = rig.t().nextNestPuff;
    rig.now += 1;
    rig.frame();
    EXPECT_EQ(rig.t().nextNestPuff, first);
    rig.now += 0.5;
    rig.frame();
    EXPECT_EQ(rig.t().nextNestPuff, rig.now + 1.4);
}

TEST(SpectacleTopStructures, AStructureThatGoesFadesWhileItsRopesGoAtOnce)
{
    CornerRig rig;
    rig.world.setTopCornerPerches(true);
    rig.frame();
    auto& layers = rig.t().topStructureLayers;
    ASSERT_EQ(layers.size(), 2u);
    const auto art = layers.begin()->second.art;
    const auto ropes = layers.begin()->second.ropes;
    rig.world.setTopCornerPerches(false);
    rig.frame();
    EXPECT_TRUE(layers.empty());
    EXPECT_EQ(ropes->superlayer(), nullptr);
    const auto* fade = art->animation("fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration, 0.6);
    EXPECT_TRUE(art->superlayer() != nullptr);
    rig.now += 0.7;
    rig.overlay->stage().advance(rig.now);
    EXPECT_EQ(art->superlayer(), nullptr);
}

// ---- Placing only when the inputs change ----

namespace {

struct PlacingCase {
    const char* name;
    std::function<void(CornerRig&)> change;
    bool places;
};

// One creature inside the home of that id (-1 the hanging home, -2 the nest hut).
void residentIn(CornerRig& rig, std::int64_t house)
{
    auto c = rig.standing(1, {60, 0});
    c->homeHouse = house;
    c->homeUntil = rig.world.clock + 600;
}

}  // namespace

TEST(SpectacleHome, TheHangingHomeIsPlacedAnewOnlyWhenWhatItIsPlacedFromChanges)
{
    const std::vector<PlacingCase> cases{
        {"a moment on, the swing within its pixel", [](CornerRig&) {}, false},
        {"the swing a second on", [](CornerRig& r) { r.now += 1; }, true},
        {"the home nudged", [](CornerRig& r) { r.world.homeNudgedAt = r.world.clock - 0.2; }, true},
        {"a postcard waiting", [](CornerRig& r) { r.world.mailWaiting = true; }, true},
        {"night come", [](CornerRig& r) { r.world.isNight = true; }, true},
        {"another month", [](CornerRig& r) { r.world.month = 12; }, true},
        {"daisies in the flower box", [](CornerRig& r) { r.world.houseDaisies = 2; }, true},
        {"the chimney's puff due", [](CornerRig& r) { r.t().nextChimneyPuff = 0; }, true},
        {"the home's band moved", [](CornerRig& r) { r.world.setNotchHome(NotchHome{305, 495, 770}); }, true},
        {"the panels rebuilt", [](CornerRig& r) { r.overlay->rebuildScreens(); }, true},
    };
    for (const PlacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CornerRig rig;
        rig.world.setNotchHome(NotchHome{405, 595, 770});
        rig.world.month = 6;
        rig.world.isNight = false;
        residentIn(rig, -1);
        rig.frame();
        ASSERT_TRUE(rig.t().notchLayers && rig.t().swingLayer);
        const auto placed = rig.fx().notchPlacements();
        const double puff = rig.t().nextChimneyPuff;
        c.change(rig);
        rig.now += 0.002;
        rig.frame();
        EXPECT_EQ(rig.fx().notchPlacements() > placed, c.places);
        // A due puff still comes out of the chimney.
        if (std::string(c.name) == "the chimney's puff due")
            EXPECT_EQ(rig.t().nextChimneyPuff, rig.now + 1.4);
        else
            EXPECT_EQ(rig.t().nextChimneyPuff, puff);
    }
}

TEST(SpectacleTopStructures, TheyArePlacedAnewOnlyWhenWhatTheyArePlacedFromChanges)
{
    const std::vector<PlacingCase> cases{
        {"a moment on", [](CornerRig&) {}, false},
        {"the leaf swing nudged", [](CornerRig& r) { r.world.leafNudgedAt = r.world.clock - 0.2; }, true},
        {"the home nudged", [](CornerRig& r) { r.world.homeNudgedAt = r.world.clock - 0.2; }, true},
        {"the hut's puff due", [](CornerRig& r) { r.t().nextNestPuff = 0; }, true},
        {"the perches gone", [](CornerRig& r) { r.world.setTopCornerPerches(false); }, true},
        {"the panels rebuilt", [](CornerRig& r) { r.overlay->rebuildScreens(); }, true},
    };
    for (const PlacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CornerRig rig;
        rig.world.setTopCornerPerches(true);
        residentIn(rig, -2);
        rig.frame();
        ASSERT_EQ(rig.t().topStructureLayers.size(), 2u);
        const auto placed = rig.fx().topStructurePlacements();
        c.change(rig);
        rig.now += 0.002;
        rig.frame();
        EXPECT_EQ(rig.fx().topStructurePlacements() > placed, c.places);
    }

    // With nobody home, night lights the hut: it is painted anew.
    CornerRig rig;
    rig.world.setTopCornerPerches(true);
    rig.world.isNight = false;
    rig.frame();
    const auto& hut = rig.t().topStructureLayers.at(rig.world.topStructures()[0].surface.ownerID);
    rig.frame();
    const auto placed = rig.fx().topStructurePlacements();
    rig.world.isNight = true;
    rig.frame();
    EXPECT_GT(rig.fx().topStructurePlacements(), placed);
    EXPECT_EQ(*hut.art->contents(), *TopStructureArt::nestHut(true, 0));
}
