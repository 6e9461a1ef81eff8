#include "Care/Care.h"

#include <gtest/gtest.h>

#include <vector>

namespace presence_tracker_tests {

using Events = std::vector<PresenceEvent>;
const PresenceEvent hideManual{PresenceEvent::Hide{HideReason::manual}};
const PresenceEvent hideCall{PresenceEvent::Hide{HideReason::call}};
const PresenceEvent show{PresenceEvent::Show{}};
const PresenceEvent away{PresenceEvent::Away{}};
const PresenceEvent welcomeBack{PresenceEvent::WelcomeBack{}};

PresenceInput sample(double now, bool manual = false, bool call = false, bool hideDuringCalls = true,
                     double idle = 0)
{
    PresenceInput in;
    in.now = now;
    in.manuallyHidden = manual;
    in.inCall = call;
    in.hideDuringCalls = hideDuringCalls;
    in.idleSeconds = idle;
    return in;
}

struct Step {
    PresenceInput input;
    Events expected;
};

void play(PresenceTracker& tracker, const std::vector<Step>& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(tracker.update(steps[i].input), steps[i].expected) << "step " << i;
}

TEST(PresenceTracker, ManualHideRepeatAndRelease)
{
    PresenceTracker tracker;
    play(tracker, {{sample(0, true), {hideManual}}, {sample(1, true), {}}, {sample(2, false), {show}},
                   {sample(3, false), {}}});
    EXPECT_FALSE(tracker.isHidden());
}

TEST(PresenceTracker, CallEndKeepsTheTroupeHiddenForTheGrace)
{
    PresenceTracker tracker;
    play(tracker, {{sample(0, false, true), {hideCall}},
                   {sample(3, false, true), {}},
                   {sample(10, false, false), {}},  // the end is noticed here
                   {sample(17.9, false, false), {}},
                   {sample(18, false, false), {show}}});
    EXPECT_FALSE(tracker.callEndedAt);
}

TEST(PresenceTracker, ACallResumingWithinTheGraceForgetsTheEnd)
{
    PresenceTracker tracker;
    play(tracker, {{sample(0, false, true), {hideCall}}, {sample(5, false, false), {}}, {sample(9, false, true), {}}});
    EXPECT_FALSE(tracker.callEndedAt);
    // The grace counts from the second end, not the first.
    play(tracker, {{sample(12, false, false), {}}, {sample(19, false, false), {}}, {sample(20, false, false), {show}}});
}

TEST(PresenceTracker, TurningTheCallSettingOffShowsAtOnce)
{
    PresenceTracker tracker;
    play(tracker, {{sample(0, false, true), {hideCall}}, {sample(1, false, true, false), {show}}});
}

TEST(PresenceTracker, TheManualReasonWinsOverACall)
{
    PresenceTracker tracker;
    play(tracker, {{sample(0, false, true), {hideCall}},
                   {sample(1, true, true), {hideManual}},
                   {sample(2, false, true), {hideCall}},
                   // Manual again, then the call ends: still hidden by hand.
                   {sample(3, true, true), {hideManual}},
                   {sample(4, true, false), {}},
                   {sample(30, true, false), {}},
                   {sample(31, false, false), {show}}});
}

TEST(PresenceTracker, OutOfOrderSamplesCountAsInsideTheGrace)
{
    PresenceTracker tracker;
    play(tracker, {{sample(10, false, true), {hideCall}}, {sample(20, false, false), {}}, {sample(5, false, false), {}}});
    EXPECT_TRUE(tracker.isHidden());
}

TEST(PresenceTracker, AwayAfterThreeHundredSecondsAndBackBelowTwo)
{
    struct Case {
        double idle;
        bool goesAway;
    };
    for (const Case c : {Case{299.9, false}, Case{300, true}, Case{4000, true}}) {
        PresenceTracker tracker;
        EXPECT_EQ(tracker.update(sample(0, false, false, true, c.idle)), c.goesAway ? Events{away} : Events{})
            << c.idle;
        EXPECT_EQ(tracker.isAway, c.goesAway);
    }
    PresenceTracker tracker;
    play(tracker, {{sample(0, false, false, true, 300), {away}},
                   {sample(1, false, false, true, 2), {}},
                   {sample(2, false, false, true, 1.9), {welcomeBack}}});
}

TEST(PresenceTracker, AwayWhileHiddenIsTrackedButNotTold)
{
    PresenceTracker tracker;
    play(tracker, {{sample(0, true, false, true, 0), {hideManual}},
                   {sample(1, true, false, true, 300), {}},
                   {sample(2, true, false, true, 0), {}}});
    EXPECT_FALSE(tracker.isAway);
    play(tracker, {{sample(3, true, false, true, 301), {}}});
    EXPECT_TRUE(tracker.isAway);
    // Showing while away gives the show only; coming back later welcomes.
    play(tracker, {{sample(4, false, false, true, 302), {show}}, {sample(5, false, false, true, 0), {welcomeBack}}});
}

TEST(PresenceTracker, HideAndAwayComeInThatOrder)
{
    PresenceTracker tracker;
    play(tracker, {{sample(0, false, false, true, 500), {away}}, {sample(1, true, false, true, 0), {hideManual}},
                   {sample(2, false, false, true, 400), {show, away}}});
}

TEST(PresenceTracker, MaxTickRate)
{
    struct Case {
        bool hidden;
        bool away;
        bool lowPower;
        std::optional<double> rate;
    };
    for (const Case c : {Case{true, false, true, 2}, Case{true, true, false, 2}, Case{false, true, true, 12},
                         Case{false, false, true, 30}, Case{false, false, false, std::nullopt}}) {
        PresenceTracker tracker;
        if (c.hidden)
            tracker.hidden = HideReason::manual;
        tracker.isAway = c.away;
        PresenceInput in;
        in.lowPower = c.lowPower;
        EXPECT_EQ(tracker.maxTickRate(in), c.rate) << c.hidden << c.away << c.lowPower;
    }
}

TEST(CallDetection, SystemProgramsAreBackgroundListeners)
{
    EXPECT_TRUE(CallDetection::isBackgroundListener("/usr/bin/pipewire"));
    EXPECT_TRUE(CallDetection::isBackgroundListener("/System/Library/CoreServices/x"));
    EXPECT_FALSE(CallDetection::isBackgroundListener("/opt/zoom/zoom"));
    EXPECT_FALSE(CallDetection::isBackgroundListener("/home/u/usr/bin/x"));
}

}  // namespace presence_tracker_tests
