#include "Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace stage;

namespace {

void expectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

std::vector<std::string> names(const std::vector<Layer::Ref>& layers)
{
    std::vector<std::string> out;
    for (const Layer::Ref& l : layers)
        out.push_back(l->name());
    return out;
}

Layer::Ref named(const std::string& name, double z = 0)
{
    Layer::Ref l = Layer::make();
    l->setName(name);
    l->setZPosition(z);
    return l;
}

}  // namespace

TEST(LayerGeometry, FrameIsTheBoxOfTheTransformedBoundsAboutTheAnchor)
{
    // A creature sprite: 96 × 64 points standing on its feet (anchor at the bottom middle).
    struct Case {
        const char* what;
        Transform transform;
        Rect frame;
    };
    const Case cases[] = {
        {"untransformed", Transform{}, {152, 300, 96, 64}},
        {"mirrored keeps the box", Transform::scale(-1, 1), {152, 300, 96, 64}},
        {"squashed about the feet", Transform::scale(1 / std::sqrt(0.9), 0.9),
         {200 - 48 / std::sqrt(0.9), 300, 96 / std::sqrt(0.9), 57.6}},
        {"upside down hangs below the feet", Transform::rotation(std::numbers::pi), {152, 236, 96, 64}},
        {"quarter turn", Transform::rotation(std::numbers::pi / 2), {136, 252, 64, 96}},
        {"translated", Transform::translation(10, -5), {162, 295, 96, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layer::Ref sprite = Layer::make();
        sprite->setBounds({0, 0, 96, 64});
        sprite->setAnchorPoint({0.5, 0});
        sprite->setPosition({200, 300});
        sprite->setTransform(c.transform);
        expectRect(sprite->frame(), c.frame);
    }
}

TEST(LayerGeometry, BoundsOriginShiftsContentNotFrame)
{
    Layer::Ref l = Layer::make();
    l->setBounds({-10, 5, 40, 20});
    l->setPosition({100, 100});
    expectRect(l->frame(), {80, 90, 40, 20});
    // A point of the bounds at the anchor lands on the position.
    const Point p = l->model().toParent().apply(Point{10, 15});
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 100, 1e-9);
}

TEST(LayerGeometry, SetFramePlacesTheUntransformedLayer)
{
    Layer::Ref text = Layer::make(LayerKind::text);
    text->setAnchorPoint({0.5, 0});
    text->setFrame({9, 13, 100, 18});
    expectRect(text->frame(), {9, 13, 100, 18});
    EXPECT_EQ(text->position(), (Point{59, 13}));
}

TEST(LayerTree, SiblingsDrawByZThenInsertionOrder)
{
    Layer::Ref root = Layer::make();
    root->addSublayer(named("sprite A"));
    root->addSublayer(named("shadow", -1));
    root->addSublayer(named("bubble"));
    root->addSublayer(named("lantern", 1.12));
    root->addSublayer(named("meteor", -10));
    root->insertSublayer(named("patch"), 0);
    EXPECT_EQ(names(root->sublayersInDrawingOrder()),
              (std::vector<std::string>{"meteor", "shadow", "patch", "sprite A", "bubble", "lantern"}));
}

TEST(LayerTree, ReaddingMovesToTheTopAndLeavesTheOldParent)
{
    Layer::Ref screen0 = Layer::make(), screen1 = Layer::make();
    Layer::Ref sprite = named("sprite"), other = named("other");
    screen0->addSublayer(sprite);
    screen0->addSublayer(other);
    screen0->addSublayer(screen0->sublayers()[0]);  // the caller's reference is the list's own entry
    EXPECT_EQ(names(screen0->sublayers()), (std::vector<std::string>{"other", "sprite"}));

    screen1->addSublayer(sprite);
    EXPECT_EQ(names(screen0->sublayers()), (std::vector<std::string>{"other"}));
    EXPECT_EQ(sprite->superlayer(), screen1);
    EXPECT_EQ(sprite->root(), screen1);
}

TEST(LayerTree, IsSublayerOfNamesOnlyTheParentThatHoldsItNow)
{
    Layer::Ref screen0 = Layer::make(), screen1 = Layer::make();
    Layer::Ref sprite = named("sprite");
    EXPECT_FALSE(sprite->isSublayerOf(screen0));
    EXPECT_FALSE(sprite->isSublayerOf(nullptr));
    screen0->addSublayer(sprite);
    EXPECT_TRUE(sprite->isSublayerOf(screen0));
    EXPECT_FALSE(sprite->isSublayerOf(screen1));
    EXPECT_FALSE(screen0->isSublayerOf(sprite));
    screen1->addSublayer(sprite);
    EXPECT_FALSE(sprite->isSublayerOf(screen0));
    EXPECT_TRUE(sprite->isSublayerOf(screen1));
    sprite->removeFromSuperlayer();
    EXPECT_FALSE(sprite->isSublayerOf(screen1));
}

TEST(LayerTree, AnAncestorCannotBecomeAChild)
{
    Layer::Ref a = named("a"), b = named("b"), c = named("c");
    a->addSublayer(b);
    b->addSublayer(c);
    EXPECT_FALSE(c->addSublayer(a));
    EXPECT_FALSE(b->addSublayer(b));
    EXPECT_EQ(c->sublayers().size(), 0u);
    EXPECT_EQ(a->superlayer(), nullptr);
}

TEST(LayerTree, ParentIsHeldWeaklyAndRemovalDropsOwnership)
{
    std::weak_ptr<Layer> watched;
    Layer::Ref child = named("child");
    {
        Layer::Ref parent = named("parent");
        parent->addSublayer(child);
        Layer::Ref grandchild = named("grandchild");
        child->addSublayer(grandchild);
        watched = grandchild;
    }
    EXPECT_EQ(child->superlayer(), nullptr);  // the parent died; the child lives on its own
    EXPECT_FALSE(watched.expired());
    child->sublayers()[0]->removeFromSuperlayer();
    EXPECT_TRUE(watched.expired());
}

TEST(LayerStyle, StyleRevisionCountsOnlyRealChanges)
{
    Layer::Ref t = Layer::make(LayerKind::text);
    TextStyle s;
    s.string = "hello";
    t->setText(s);
    const auto r = t->styleRevision();
    t->setText(s);
    EXPECT_EQ(t->styleRevision(), r);
    s.string = "hello!";
    t->setText(s);
    EXPECT_EQ(t->styleRevision(), r + 1);
}
