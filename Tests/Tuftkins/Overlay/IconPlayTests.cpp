// Desktop icon play on the headless panels with a hand-moved media clock:
// who lifts an icon and when, the copy over the creature's head, the
// wallpaper patch, and the flight back.

#include "Overlay/OverlayRig.h"
#include "Overlay/ShownIcons.h"

#include "Effects.h"
#include "Layer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const DesktopIcons::Icon notes{"Notes", {280, 60, 48, 48}, 3};
const DesktopIcons::Icon photo{"Photo", {600, 60, 48, 48}, 4};

// A stage whose random draws are all the low ends (70 s pauses, 8 s carries,
// the first line), with the sensor set and the first lift allowed from 140.
struct PlayRig : OverlayRig {
    ShownIcons icons;
    bool enabled = true;
    PlayRig(std::vector<Rect> screens = {screen0}) : OverlayRig(std::move(screens), [] { return 0.0; })
    {
        icons.shown = {notes, photo};
        overlay->setIcons(&icons);
        overlay->iconsEnabled = [this] { return enabled; };
    }
    std::shared_ptr<Creature> onIcon(std::int64_t id, const DesktopIcons::Icon& icon)
    {
        auto c = standing(id, {icon.rect.x + icon.rect.w / 2, icon.rect.maxY()});
        c->groundOwner = World::iconOwnerBase - icon.id;
        return c;
    }
    // Renders frames from now until `until`, every 0.25 s.
    void runUntil(double until)
    {
        while (now + 0.25 <= until + 1e-9) {
            now += 0.25;
            overlay->render();
        }
    }
};

}  // namespace

TEST(IconPlay, TheFirstLiftWaitsFortySecondsAfterTheOverlayStarts)
{
    PlayRig rig;
    EXPECT_EQ(rig.overlay->nextPickup(), 140);
    rig.onIcon(1, notes);
    rig.overlay->render();
    rig.runUntil(139.75);
    EXPECT_TRUE(rig.overlay->carries().empty());
    rig.runUntil(140);
    EXPECT_EQ(rig.overlay->carries().size(), 1u);
}

TEST(IconPlay, ACreatureLiftsAnIconAfterStandingOnItMoreThanThreeSeconds)
{
    PlayRig rig;
    rig.now = 150;
    auto c = rig.onIcon(1, notes);
    rig.overlay->render();  // on the icon since 150
    rig.runUntil(152.5);
    EXPECT_TRUE(rig.overlay->carries().empty()) << "2.5 s is not enough";
    rig.runUntil(153);
    EXPECT_TRUE(rig.overlay->carries().empty()) << "exactly 3 s is not more than 3 s";
    rig.runUntil(153.25);
    ASSERT_EQ(rig.overlay->carries().size(), 1u);

    const auto& carry = rig.overlay->carries().at(1);
    EXPECT_EQ(carry.icon, notes);
    EXPECT_DOUBLE_EQ(carry.until, 153.25 + 8);
    EXPECT_DOUBLE_EQ(rig.overlay->nextPickup(), 153.25 + 70);
    EXPECT_EQ(rig.overlay->liftedIcons(), (std::set<std::int64_t>{3}));
    EXPECT_EQ(rig.overlay->bubbleText(1), "Ooh, what's this?");

    // The patch lies under everything, over the real icon; the copy on top, at 0.7 size.
    const auto root = rig.overlay->screenRefs()[0].root;
    EXPECT_EQ(root->sublayers().front(), carry.patch);
    EXPECT_EQ(carry.patch->contents(), rig.icons.patch);
    EXPECT_EQ(carry.patch->frame(), (stage::Rect{280, 60, 48, 48}));
    EXPECT_EQ(carry.copy->superlayer(), root);
    EXPECT_EQ(carry.copy->contents(), rig.icons.picture);
    EXPECT_EQ(carry.copy->anchorPoint(), (stage::Point{0.5, 0}));
    EXPECT_NEAR(carry.copy->bounds().width, 0.7 * 48, 1e-9);
    EXPECT_NEAR(carry.copy->bounds().height, 0.7 * 48, 1e-9);

    // It rides over the creature's head as it walks, bobbing by up to 2 pt.
    c->pos = {420, 300};
    rig.runUntil(154);
    const double height = c->species.frameHeight * c->species.scale;
    EXPECT_EQ(carry.copy->position(),
              (stage::Point{420, std::round(300 + 0.82 * height + 2 * std::sin(6 * 154.0))}));
}

TEST(IconPlay, WhoNeverLifts)
{
    struct Case {
        const char* what;
        std::function<void(PlayRig&, Creature&)> arrange;
    };
    const Case cases[] = {
        {"a creature with a job", [](PlayRig&, Creature& c) { c.job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 1, 0); }},
        {"an icon a window now covers", [](PlayRig& rig, Creature&) { rig.icons.shown = {photo}; }},
        {"an icon without a picture", [](PlayRig& rig, Creature&) { rig.icons.picture = nullptr; }},
        {"an icon without wallpaper under it", [](PlayRig& rig, Creature&) { rig.icons.patch = nullptr; }},
        {"the feature switched off", [](PlayRig& rig, Creature&) { rig.enabled = false; }},
    };
    for (const Case& k : cases) {
        PlayRig rig;
        rig.now = 150;
        auto c = rig.onIcon(1, notes);
        k.arrange(rig, *c);
        rig.overlay->render();
        rig.runUntil(170);
        EXPECT_TRUE(rig.overlay->carries().empty()) << k.what;
        EXPECT_TRUE(rig.overlay->liftedIcons().empty()) << k.what;
        EXPECT_EQ(rig.overlay->nextPickup(), 140) << k.what;
    }
}

TEST(IconPlay, OneIconAtATimeAndLiftsAtLeastSeventySecondsApart)
{
    PlayRig rig;
    rig.now = 150;
    auto first = rig.onIcon(1, notes);
    rig.overlay->render();
    rig.runUntil(153.25);
    ASSERT_EQ(rig.overlay->carries().size(), 1u);
    rig.onIcon(2, photo);
    // While the first is carried nobody else lifts, however long they stand.
    rig.runUntil(161);
    EXPECT_EQ(rig.overlay->carries().count(2), 0u);
    // The first goes back at 161.25; the pause runs to 223.25.
    rig.runUntil(161.25);
    EXPECT_TRUE(rig.overlay->carries().empty());
    EXPECT_TRUE(rig.overlay->liftedIcons().empty());
    rig.runUntil(223);
    EXPECT_TRUE(rig.overlay->carries().empty());
    rig.runUntil(223.25);
    ASSERT_EQ(rig.overlay->carries().size(), 1u);
    // Creature 1 still stands on its icon too; the first candidate in order takes its turn.
    EXPECT_EQ(rig.overlay->carries().begin()->first, 1);
}

TEST(IconPlay, SwitchingOffDropsTheCarryAtOnceWithoutABubble)
{
    PlayRig rig;
    rig.now = 150;
    rig.onIcon(1, notes);
    rig.overlay->render();
    rig.runUntil(153.25);
    ASSERT_EQ(rig.overlay->carries().size(), 1u);
    const auto copy = rig.overlay->carries().at(1).copy;
    const auto patch = rig.overlay->carries().at(1).patch;
    rig.runUntil(156);  // the lifting bubble is over
    rig.enabled = false;
    rig.runUntil(156.25);
    EXPECT_TRUE(rig.overlay->carries().empty());
    EXPECT_TRUE(rig.overlay->liftedIcons().empty());
    EXPECT_FALSE(copy->superlayer());
    EXPECT_FALSE(patch->superlayer());
    EXPECT_EQ(rig.overlay->bubbleText(1), std::nullopt);
}

TEST(IconPlay, TheIconFliesBackInAnArcAndGrowsToFullSize)
{
    PlayRig rig;
    rig.now = 150;
    auto c = rig.onIcon(1, notes);
    rig.overlay->render();
    rig.runUntil(153.25);
    ASSERT_EQ(rig.overlay->carries().size(), 1u);
    const auto copy = rig.overlay->carries().at(1).copy;
    const auto patch = rig.overlay->carries().at(1).patch;
    c->pos = {700, 400};  // walked away
    rig.runUntil(161);
    const stage::Point from = copy->position();
    rig.runUntil(161.25);
    EXPECT_TRUE(rig.overlay->carries().empty());
    EXPECT_EQ(rig.overlay->bubbleText(1), "Putting it back!");

    const stage::Animation* back = copy->animation("fx");
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->duration, 0.9);
    EXPECT_EQ(back->timingFunction, stage::TimingFunction::easeInEaseOut());
    const auto& fly = groupMember(*back, "position");
    ASSERT_TRUE(fly.path);
    const auto& elements = fly.path->elements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].p[0], from);
    EXPECT_EQ(elements[1].verb, stage::Path::Verb::quad);
    const stage::Point to{304, 60};
    EXPECT_EQ(elements[1].p[1], to);
    EXPECT_EQ(elements[1].p[0], (stage::Point{(from.x + to.x) / 2, std::max(from.y, to.y) + 160}));
    const auto& grow = groupMember(*back, "bounds");
    ASSERT_TRUE(grow.to);
    EXPECT_EQ(std::get<stage::Rect>(*grow.to), (stage::Rect{0, 0, 48, 48}));

    // Still covered while it flies; then the patch goes and 4 sprites burst where it landed.
    EXPECT_TRUE(patch->superlayer());
    rig.runUntil(162.25);
    EXPECT_FALSE(copy->superlayer());
    EXPECT_FALSE(patch->superlayer());
    std::vector<std::shared_ptr<stage::Layer>> burst;
    for (const auto& l : rig.overlay->screenRefs()[0].root->sublayers())
        if (l->name() == "fx")
            burst.push_back(l);
    ASSERT_EQ(burst.size(), 4u);
    EXPECT_EQ(burst[0]->contents(), Effects::dust());
    EXPECT_EQ(burst[1]->contents(), Effects::sparkle());
    EXPECT_EQ(burst[0]->position(), to);
}

TEST(IconPlay, TheCopyFollowsItsCreatureToAnotherScreenAndIsDroppedWhenItLeaves)
{
    PlayRig rig({screen0, Rect{1000, 0, 1000, 800}});
    rig.now = 150;
    auto c = rig.onIcon(1, notes);
    rig.overlay->render();
    rig.runUntil(153.25);
    ASSERT_EQ(rig.overlay->carries().size(), 1u);
    const auto copy = rig.overlay->carries().at(1).copy;
    c->pos = {1400, 300};
    rig.runUntil(154);
    const auto roots = rig.overlay->screenRefs();
    EXPECT_EQ(copy->superlayer(), roots[1].root);
    EXPECT_EQ(copy->position().x, 400);

    rig.world.creatures.clear();
    rig.runUntil(154.25);
    EXPECT_TRUE(rig.overlay->carries().empty());
    EXPECT_TRUE(rig.overlay->liftedIcons().empty());
    EXPECT_FALSE(copy->superlayer());
}
