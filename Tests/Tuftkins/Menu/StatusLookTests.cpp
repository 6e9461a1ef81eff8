// The status item's logo and title from the troupe's coding sessions and the
// focus timer, on a fake clock: the texts, the sessions that count, the 90 s
// tool age and the 2.5 s between two logo changes.

#include "Menu/StatusLook.h"

#include <gtest/gtest.h>

namespace {

Job session(Job::Phase phase, bool needsYou = false, double lastToolTime = -100)
{
    Job j;
    j.kind = Job::Kind::claude;
    j.phase = phase;
    j.needsYou = needsYou;
    j.lastToolTime = lastToolTime;
    return j;
}

TEST(StatusLookTitle, CountsOfSessions)
{
    using P = Job::Phase;
    Job hobby = session(P::working, true);
    hobby.kind = Job::Kind::hobby;
    struct Case {
        std::vector<Job> jobs;
        std::optional<std::string> title;
    };
    const std::vector<Case> cases{
        {{session(P::working, true)}, std::nullopt},
        {{session(P::working, true), session(P::working), session(P::travel)}, "1 needs you"},
        {{session(P::working, true), session(P::working, true), session(P::travel)}, "2 need you"},
        {{session(P::working), session(P::working), session(P::finished)}, "3 growing"},
        {{session(P::working), session(P::leaving, true), hobby}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusLook::title(c.jobs, std::nullopt), c.title) << c.jobs.size();
    EXPECT_EQ(StatusLook::title(cases[1].jobs, "Focusing · 12:00"), "Focusing · 12:00");
    // Sessions that go on without a worker count too.
    EXPECT_EQ(StatusLook::title(cases[3].jobs, std::nullopt, 2), "5 growing");
    EXPECT_EQ(StatusLook::title({session(P::working)}, std::nullopt, 1), "2 growing");
    EXPECT_EQ(StatusLook::title(cases[1].jobs, std::nullopt, 2), "1 needs you");
}

TEST(StatusLookLogo, WaitingWorkingAndIdle)
{
    using P = Job::Phase;
    EXPECT_EQ(StatusLook::logo({session(P::working, true)}, 1000), MenuLogo::State::waiting);
    EXPECT_EQ(StatusLook::logo({session(P::leaving, true)}, 1000), MenuLogo::State::idle);
    EXPECT_EQ(StatusLook::logo({session(P::working, false, 911)}, 1000), MenuLogo::State::working);
    EXPECT_EQ(StatusLook::logo({session(P::working, false, 910)}, 1000), MenuLogo::State::idle);
    EXPECT_EQ(StatusLook::logo({session(P::travel, false, 999)}, 1000), MenuLogo::State::idle);
}

TEST(StatusLookGate, LogoWaitsTwoAndAHalfSecondsAndTitleChangesOnce)
{
    using P = Job::Phase;
    StatusLook::Gate gate;
    const std::vector<Job> waiting{session(P::working, true)};
    auto change = gate.update(10, waiting, 0, std::nullopt);
    EXPECT_EQ(change.logo, MenuLogo::State::waiting);
    EXPECT_FALSE(change.title.has_value());  // one session: no title, as before

    change = gate.update(11, {}, 0, std::nullopt);
    EXPECT_FALSE(change.logo.has_value());  // 1 s after the last change
    change = gate.update(12.5, {}, 0, std::nullopt);
    EXPECT_FALSE(change.logo.has_value());  // exactly 2.5 s: still waits
    change = gate.update(12.6, {}, 0, std::nullopt);
    EXPECT_EQ(change.logo, MenuLogo::State::idle);
    change = gate.update(20, {}, 0, std::nullopt);
    EXPECT_FALSE(change.logo.has_value());  // unchanged: nothing to do

    const std::vector<Job> three{session(P::working), session(P::working), session(P::working)};
    change = gate.update(21, three, 0, std::nullopt);
    ASSERT_TRUE(change.title.has_value());
    EXPECT_EQ(*change.title, "3 growing");
    EXPECT_FALSE(gate.update(22, three, 0, std::nullopt).title.has_value());
    change = gate.update(23, three, 0, "Break · 4:00");
    EXPECT_EQ(change.title, std::optional<std::optional<std::string>>("Break · 4:00"));
    change = gate.update(24, {}, 0, std::nullopt);
    ASSERT_TRUE(change.title.has_value());
    EXPECT_FALSE(change.title->has_value());
}

}  // namespace
