#include "Bonsai/Bonsai.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tree of the given form and seed grown only by sessions and edits.
Bonsai shapeTree(BonsaiForm form, std::uint64_t seed, std::int64_t sessions, std::int64_t edits = 0,
                 std::int64_t commits = 0)
{
    Bonsai t;
    t.project = "shape";
    t.seed = seed;
    t.form = form;
    t.sessions = sessions;
    t.repoCommits = commits;
    if (sessions > 0)
        t.branches.push_back(BonsaiBranch{1, edits, 0, 0});
    return t;
}

}  // namespace

TEST(BonsaiGeometry, ANewCascadeLeaningLeft)
{
    const Bonsai t = shapeTree(BonsaiForm::cascade, 0x1000000, 0);
    const BonsaiLayout l = BonsaiGeometry::layout(t);
    ASSERT_EQ(l.trunk.size(), 9u);
    EXPECT_EQ(l.trunk[0], (Vec2{0, 0}));
    EXPECT_NEAR(l.trunk[8].x, -9.24, 1e-9);
    EXPECT_NEAR(l.trunk[8].y, 39.9, 1e-9);
    EXPECT_TRUE(l.roots.empty());
    EXPECT_TRUE(l.limbs.empty());
    ASSERT_EQ(l.pads.size(), 1u);
    const auto& crown = l.pads[0];
    EXPECT_NEAR(crown.center.x, -9.24, 1e-9);
    EXPECT_NEAR(crown.center.y, 43.9, 1e-9);
    EXPECT_EQ(crown.rx, 15);
    EXPECT_DOUBLE_EQ(crown.ry, 8.25);
    EXPECT_EQ(crown.branch, -1);
    EXPECT_TRUE(crown.blooms.empty());
    EXPECT_TRUE(crown.fruit.empty());
    EXPECT_EQ(l.potWidth, 34);
    EXPECT_EQ(l.potHeight, 4);
    EXPECT_EQ(l.thickness, 7);
    EXPECT_NEAR(l.bounds.x, -31.24, 1e-9);
    EXPECT_NEAR(l.bounds.y, -6, 1e-9);
    EXPECT_NEAR(l.bounds.w, 52.24, 1e-9);
    EXPECT_NEAR(l.bounds.h, 67.15, 1e-9);
}

TEST(BonsaiGeometry, TrunkFormsFollowTheLeanSide)
{
    const BonsaiLayout upright = BonsaiGeometry::layout(shapeTree(BonsaiForm::upright, 0, 0));
    EXPECT_NEAR(upright.trunk[8].x, 0.04 * 42, 1e-12);
    EXPECT_NEAR(upright.trunk[8].y, 42, 1e-12);
    const BonsaiLayout windswept = BonsaiGeometry::layout(shapeTree(BonsaiForm::windswept, 0, 0));
    EXPECT_NEAR(windswept.trunk[8].x, 9.24, 1e-9);
    // An informal trunk sways with a phase drawn from the seed.
    const BonsaiLayout a = BonsaiGeometry::layout(shapeTree(BonsaiForm::informal, 1, 0));
    const BonsaiLayout b = BonsaiGeometry::layout(shapeTree(BonsaiForm::informal, 2, 0));
    EXPECT_NE(a.trunk[4].x, b.trunk[4].x);
}

TEST(BonsaiGeometry, StatureSetsRootsAndLimbs)
{
    struct Case {
        Bonsai tree;
        std::size_t roots;
        std::size_t limbs;
    };
    const Case cases[] = {
        {shapeTree(BonsaiForm::upright, 7, 4), 0, 0},            // 0.067
        {shapeTree(BonsaiForm::upright, 7, 5), 2, 0},            // 0.083
        {shapeTree(BonsaiForm::upright, 7, 7), 2, 0},            // 0.117
        {shapeTree(BonsaiForm::upright, 7, 8), 2, 2},            // 0.133
        {shapeTree(BonsaiForm::upright, 7, 12, 6), 3, 3},        // 0.412
        {shapeTree(BonsaiForm::upright, 7, 12, 20, 1023), 3, 4}, // 0.682
        {shapeTree(BonsaiForm::upright, 7, 12, 1 << 20, 1023), 4, 4},
    };
    for (const auto& c : cases) {
        const BonsaiLayout l = BonsaiGeometry::layout(c.tree);
        EXPECT_EQ(l.roots.size(), c.roots) << c.tree.stature();
        EXPECT_EQ(l.limbs.size(), c.limbs) << c.tree.stature();
        ASSERT_EQ(l.pads.size(), c.limbs + 1);
        EXPECT_EQ(l.pads.back().branch, -1);
        for (std::size_t m = 0; m < c.limbs; ++m)
            EXPECT_EQ(l.pads[m].branch, 0);  // one branch: every limb shows it
    }
}

TEST(BonsaiGeometry, BloomsAndFruitAreSharedOutAndCapped)
{
    Bonsai t = shapeTree(BonsaiForm::upright, 11, 12, 6);  // three limbs
    t.branches[0].blooms = 7;
    t.branches[0].fruit = 3;
    BonsaiLayout l = BonsaiGeometry::layout(t);
    ASSERT_EQ(l.pads.size(), 4u);
    std::vector<std::size_t> blooms, fruit;
    for (const auto& p : l.pads) {
        blooms.push_back(p.blooms.size());
        fruit.push_back(p.fruit.size());
    }
    EXPECT_EQ(blooms, (std::vector<std::size_t>{2, 2, 2, 1}));
    EXPECT_EQ(fruit, (std::vector<std::size_t>{1, 1, 1, 0}));
    for (const auto& p : l.pads)
        for (const Vec2& b : p.blooms) {
            EXPECT_GE(b.y, p.center.y);  // on the upper half
            EXPECT_LE(std::abs(b.x - p.center.x), 0.75 * p.rx + 1e-9);
        }

    Bonsai many = shapeTree(BonsaiForm::upright, 11, 8);  // two limbs
    many.branches[0].blooms = 30;
    std::size_t shown = 0;
    for (const auto& p : BonsaiGeometry::layout(many).pads)
        shown += p.blooms.size();
    EXPECT_EQ(shown, 12u);
}

TEST(BonsaiGeometry, TheSameRecordGivesTheSameShapeAndGrowthOnlyScalesSpots)
{
    Bonsai t = shapeTree(BonsaiForm::informal, 0xdeadbeefcafef00dull, 12, 6);
    t.branches[0].blooms = 4;
    t.branches[0].fruit = 4;
    const BonsaiLayout first = BonsaiGeometry::layout(t);
    EXPECT_EQ(BonsaiGeometry::layout(t), first);

    Bonsai grown = t;
    grown.branches[0].edits = 9;  // still three limbs, the same counts
    const BonsaiLayout later = BonsaiGeometry::layout(grown);
    ASSERT_EQ(later.pads.size(), first.pads.size());
    for (std::size_t j = 0; j < first.pads.size(); ++j) {
        const auto& a = first.pads[j];
        const auto& b = later.pads[j];
        ASSERT_EQ(a.blooms.size(), b.blooms.size());
        for (std::size_t i = 0; i < a.blooms.size(); ++i)
            EXPECT_NEAR((a.blooms[i].x - a.center.x) / a.rx, (b.blooms[i].x - b.center.x) / b.rx, 1e-12);
    }
}
