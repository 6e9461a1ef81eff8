#include "HomeDesk.h"

#include <gtest/gtest.h>

namespace {

Postcard mailCard(int n)
{
    return Postcard{"p", "card " + std::to_string(n), static_cast<double>(n), false};
}

std::vector<std::string> mailTexts(const World& w)
{
    std::vector<std::string> out;
    for (const Postcard& c : w.mailbox)
        out.push_back(c.text);
    return out;
}

}  // namespace

TEST(Mailbox, KeepsTheSixNewestCards)
{
    World w(1);  // no porch: the cards are kept all the same
    for (int i = 1; i <= 7; ++i)
        w.post(mailCard(i));
    EXPECT_EQ(mailTexts(w), (std::vector<std::string>{"card 2", "card 3", "card 4", "card 5", "card 6", "card 7"}));
    EXPECT_TRUE(w.drainHomeEvents().empty());

    // A restored box of nine keeps its five newest and the new card.
    w.mailbox.clear();
    for (int i = 1; i <= 9; ++i)
        w.mailbox.push_back(mailCard(i));
    w.post(mailCard(10));
    EXPECT_EQ(mailTexts(w), (std::vector<std::string>{"card 5", "card 6", "card 7", "card 8", "card 9", "card 10"}));
}

TEST(Mailbox, ACardArrivingMakesOneFreeCreatureNearbyWave)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    auto asleep = desk.standOn(1, *desk.porch(), 430);
    asleep->activity = Activity::sleep;
    auto busy = desk.standOn(2, *desk.porch(), 440);
    busy->mossTask = MossTask{MossTask::Kind::Supper{440}, false, 0, 0};
    w.post(mailCard(1));
    EXPECT_EQ(w.drainHomeEvents(), (std::vector<HomeEvent>{HomeEvent::MailArrived{{408, 708}}}));
    EXPECT_EQ(asleep->activity, Activity::sleep);
    EXPECT_EQ(busy->activity, Activity::idle);

    auto first = desk.standOn(3, *desk.porch(), 460);
    auto second = desk.standOn(4, *desk.porch(), 465);
    w.post(mailCard(2));
    EXPECT_EQ(first->activity, Activity::wave);
    EXPECT_EQ(first->facing, -1);
    EXPECT_EQ(second->activity, Activity::idle);
}

TEST(Mailbox, RestingOnTheBoxOpensItThenReadsEveryCard)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    const Vec2 onBox{408, 690};
    w.cursor = onBox;
    w.clock = 10;
    w.updateMailHover();  // an empty box never opens
    w.clock = 11;
    w.updateMailHover();
    EXPECT_FALSE(w.mailOpen);
    EXPECT_FALSE(w.mailHoverSince);

    w.mailbox = {mailCard(1), mailCard(2)};
    struct Step {
        double at;
        bool open;
        std::int64_t unread;
        std::size_t events;
    };
    const Step steps[] = {
        {20, false, 2, 0}, {20.3, false, 2, 0}, {20.4, true, 2, 0}, {22.6, true, 0, 1}, {23.5, true, 0, 0}};
    for (const Step& s : steps) {
        w.clock = s.at;
        w.updateMailHover();
        EXPECT_EQ(w.mailOpen, s.open) << s.at;
        EXPECT_EQ(w.unreadMail(), s.unread) << s.at;
        EXPECT_EQ(w.drainHomeEvents().size(), s.events) << s.at;
        EXPECT_EQ(w.mailLastHover, s.at);
    }

    // The pointer leaves: open for 0.8 s after the last step on the box.
    w.cursor = Vec2{700, 300};
    w.clock = 24.2;
    w.updateMailHover();
    EXPECT_TRUE(w.mailOpen);
    w.clock = 24.31;
    w.updateMailHover();
    EXPECT_FALSE(w.mailOpen);
}

TEST(MailRun, SendsTheNearestFreeCreatureOnTheMainFloor)
{
    World w(2);
    w.setEnvironment({screen0}, {window(1, {0, 100, 300, 300})}, {std::nullopt});
    auto onWindow = addIdleCreature(w, 1, {150, 400});
    onWindow->groundOwner = 1;
    auto onFloor = addIdleCreature(w, 2, {900, 0});
    onFloor->groundOwner = -1;
    EXPECT_EQ(w.startMailRun(140), 2);
    EXPECT_TRUE(onFloor->onMail);
    EXPECT_EQ(onFloor->activity, Activity::walk);
    EXPECT_EQ(onFloor->targetX, 140);
    EXPECT_EQ(onFloor->facing, -1);

    // A pickup beyond the floor's end stops 14 points inside it.
    EXPECT_TRUE(w.mailWalk(2, 5000));
    EXPECT_EQ(onFloor->targetX, 986);
    EXPECT_EQ(w.mailDistance(2, 950), 50);

    // Waiting without urgency only turns a sleeper.
    onFloor->activity = Activity::sleep;
    onFloor->timer = 12;
    w.mailWait(2, false, 0.0);
    EXPECT_EQ(onFloor->facing, -1);
    EXPECT_EQ(onFloor->timer, 12);
    w.mailWait(2, true, 2000.0);
    EXPECT_EQ(onFloor->activity, Activity::wave);
    EXPECT_EQ(onFloor->facing, 1);

    w.endMailRun(2);
    EXPECT_FALSE(onFloor->onMail);
    EXPECT_EQ(onFloor->activity, Activity::idle);
    EXPECT_EQ(onFloor->timer, 0.5);

    // Nobody free: nobody is sent.
    onWindow->onMail = true;
    onFloor->activity = Activity::airborne;
    EXPECT_FALSE(w.startMailRun(10));
}
