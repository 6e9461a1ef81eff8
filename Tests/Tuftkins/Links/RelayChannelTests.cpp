// The relay channel against the fake relay of Tests/Support on loopback.
#include "Links/RelayChannel.h"

#include "LinkTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct Counts {
    int opens = 0;
    int closes = 0;
    int sinces = 0;
    std::vector<std::string> lines;
};

RelayChannel::Handlers counting(Counts& counts)
{
    return {[&counts] { return std::to_string(1000 + counts.sinces++); }, [&counts] { ++counts.opens; },
            [&counts](const std::string& line) { counts.lines.push_back(line); }, [&counts] { ++counts.closes; }};
}

}  // namespace

TEST(RelayNet, RefusedSubscriptionsBackOffToAMinute)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    relay.setStatus(503);
    RecordedWaits waits;
    RelayChannel channel(relay.base(), {.after = waits.after()});
    Counts counts;
    auto task = channel.subscribe("tuftkins-room-abc", counting(counts));
    ASSERT_TRUE(task);
    ASSERT_TRUE(spinUntil([&] { return waits.seconds.size() >= 8; }));
    task.reset();
    EXPECT_EQ(waits.seconds, (std::vector<double>{2, 4, 8, 16, 32, 60, 60, 60}));
    EXPECT_EQ(counts.opens, 0);
    EXPECT_EQ(counts.closes, 8);
    EXPECT_TRUE(counts.lines.empty());
}

TEST(RelayNet, RefusedSubscriptionsAreSpacedInRealTime)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    relay.setStatus(503);
    // A tenth of the real waits: 0.2, 0.4, 0.8 and 1.6 s.
    RelayChannel channel(relay.base(), {.delayScale = 0.1});
    Counts counts;
    auto task = channel.subscribe("tuftkins-x", counting(counts));
    ASSERT_TRUE(spinUntil([&] { return counts.closes >= 5; }));
    task.reset();
    const auto log = relay.log();
    ASSERT_GE(log.size(), 5u);
    const double expected[] = {2, 4, 8, 16};
    // A busy machine only lengthens a gap (the wait starts once the refusal
    // has arrived), so a gap is never shorter than its wait, and longer by
    // at most half of it.
    for (std::size_t i = 0; i < 4; ++i) {
        const double apart = log[i + 1]["t"].get<double>() - log[i]["t"].get<double>();
        EXPECT_GE(apart * 10, expected[i] - 0.5) << "between GET " << i << " and " << i + 1;
        EXPECT_LE(apart * 10, expected[i] * 1.5 + 1.0) << "between GET " << i << " and " << i + 1;
    }
}

TEST(RelayNet, ADroppedStreamComesBackAfterTwoSecondsWithAFreshSince)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    RecordedWaits waits;
    RelayChannel channel(relay.base(), {.after = waits.after()});
    Counts counts;
    auto task = channel.subscribe("tuftkins-t", counting(counts));
    ASSERT_TRUE(spinUntil([&] { return counts.opens == 1 && !counts.lines.empty(); }));
    relay.dropStreams();
    ASSERT_TRUE(spinUntil([&] { return counts.opens == 2; }));
    EXPECT_EQ(waits.seconds, std::vector<double>{2});
    EXPECT_EQ(counts.closes, 1);
    // The relay sees the two subscriptions; the HTTP layer may send one of
    // them twice when the relay's close of the old stream crosses it, which
    // is the same subscription asked again.
    std::vector<std::string> sinces;
    for (const auto& entry : relay.log())
        if (sinces.empty() || sinces.back() != entry["since"].get<std::string>())
            sinces.push_back(entry["since"].get<std::string>());
    EXPECT_EQ(sinces, (std::vector<std::string>{"1000", "1001"}));
}

TEST(RelayNet, LinesArriveOneByOneAndPublishesFanOut)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    RelayChannel channel(relay.base());
    Counts counts;
    auto task = channel.subscribe("tuftkins-t", counting(counts));
    ASSERT_TRUE(spinUntil([&] { return counts.lines.size() == 1; }));  // the relay's "open" line
    relay.inject("tuftkins-t", "not json at all");
    channel.publish("tuftkins-t", R"({"v":1,"type":"hello"})");
    ASSERT_TRUE(spinUntil([&] { return counts.lines.size() == 3; }));
    // The injected line and the published note reach the relay on
    // connections of their own: on a busy machine either may come first.
    std::vector<std::string> arrived(counts.lines.begin() + 1, counts.lines.end());
    const auto injected = std::find(arrived.begin(), arrived.end(), "not json at all");
    ASSERT_NE(injected, arrived.end()) << counts.lines[1] << " / " << counts.lines[2];
    arrived.erase(injected);
    const auto published = nlohmann::json::parse(arrived.front());
    EXPECT_EQ(published["event"], "message");
    EXPECT_EQ(published["message"], R"({"v":1,"type":"hello"})");
}

// A relay that sends a line far longer than any note: the attempt is
// dropped as a failed one, and the next one takes lines again.
TEST(RelayNet, ALineTooLongForANoteDropsTheAttempt)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    RecordedWaits waits;
    RelayChannel channel(relay.base(), {.after = waits.after()});
    Counts counts;
    auto task = channel.subscribe("tuftkins-t", counting(counts));
    ASSERT_TRUE(spinUntil([&] { return counts.opens == 1 && counts.lines.size() == 1; }));
    relay.inject("tuftkins-t", std::string(RelayChannel::maxLineBytes + 1, 'x'));
    ASSERT_TRUE(spinUntil([&] { return counts.opens == 2 && counts.lines.size() == 2; }));
    EXPECT_EQ(counts.closes, 1);
    EXPECT_EQ(waits.seconds, std::vector<double>{2});
    relay.inject("tuftkins-t", "after");
    ASSERT_TRUE(spinUntil([&] { return counts.lines.size() == 3; }));
    EXPECT_EQ(counts.lines.back(), "after");
    for (const std::string& line : counts.lines)
        EXPECT_LT(line.size(), 200u);
}

TEST(RelayNet, CancellingDuringTheWaitEndsTheLoop)
{
    ensureLinkApplication();
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    relay.setStatus(503);
    RelayChannel channel(relay.base());  // real waits: the first is 2 s
    Counts counts;
    auto task = channel.subscribe("tuftkins-t", counting(counts));
    ASSERT_TRUE(spinUntil([&] { return counts.closes == 1; }));
    task.reset();
    QEventLoop loop;
    QTimer::singleShot(2500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(relay.log().size(), 1u);
    EXPECT_EQ(counts.closes, 1);
}

// The waits have fixed lengths (2, 4, 8, 16 s; the hello beat's 45 s): Qt's
// default coarse timers may run them 5 % long.
TEST(RelayNet, WaitsBetweenAttemptsRunOnPreciseTimers)
{
    ensureLinkApplication();
    const auto waiting = [](int ms) {
        std::vector<QTimer*> found;
        for (QTimer* t : QCoreApplication::instance()->findChildren<QTimer*>())
            if (t->interval() == ms && t->isActive())
                found.push_back(t);
        return found;
    };
    FakeRelay relay(fakeRelayScript());
    ASSERT_TRUE(relay.running());
    relay.setStatus(503);
    RelayChannel channel(relay.base());
    Counts counts;
    auto task = channel.subscribe("tuftkins-t", counting(counts));
    ASSERT_TRUE(spinUntil([&] { return counts.closes == 1; }));
    const auto first = waiting(2000);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(first[0]->isSingleShot());
    task.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(waiting(2000).empty());

    // The screen link's hello beat takes the same timers.
    bool beat = false;
    const auto cancel = RelayChannel::eventLoopTimer()(45, [&beat] { beat = true; });
    const auto beats = waiting(45000);
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0]->timerType(), Qt::PreciseTimer);
    cancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(waiting(45000).empty());
    EXPECT_FALSE(beat);
}

TEST(RelayAddress, HttpsOrLoopbackHttpOnly)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://relay.example", true},      {"https://relay.example/base", true},
        {"http://127.0.0.1:8080", true},      {"http://localhost:9", true},
        {"http://[::1]:9", true},             {"http://relay.example", false},
        {"ftp://relay.example", false},       {"https://user:pw@relay.example", false},
        {"https://relay.example?x=1", false}, {"not an address", false},
    };
    for (const auto& [base, ok] : cases)
        EXPECT_EQ(RelayChannel::acceptableBase(base), ok) << base;
    EXPECT_TRUE(RelayChannel::acceptableTopic("tuftkins-room-ab12"));
    EXPECT_FALSE(RelayChannel::acceptableTopic("Tuftkins"));
    EXPECT_FALSE(RelayChannel::acceptableTopic("a/b"));
    EXPECT_FALSE(RelayChannel("http://relay.example").subscribe("t", {}));
}
