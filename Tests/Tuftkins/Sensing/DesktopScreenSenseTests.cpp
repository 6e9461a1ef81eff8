// When the front window is read, what is kept of it, and how failures leave
// the feature: with a fake clock, a fake capture and a fake reader; the
// worker is real and waited for.

#include "Sensing/DesktopScreenSense.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using ScreenText::GreyPicture;
using ScreenText::LineBox;

// What the fakes saw and answer, shared with the test after the sense owns them.
struct Desk {
    std::mutex lock;  // the worker writes, the test reads after joining
    std::vector<Rect> captured;
    bool captureFails = false;
    std::vector<LineBox> lines = {{20, 100, 300, 14}};
    int readerOpens = 0;
    bool readerMissing = false;
    std::vector<std::function<void()>> queued;  // calls for the main thread
    double now = 0;
    bool enabled = true;
    bool allowed = true;
    std::vector<std::string> log;
    // What the capture gives, when set; what the reader was given.
    std::optional<GreyPicture> picture;
    std::vector<GreyPicture> read;
    // What this program's windows show, and the areas it was asked about.
    std::vector<Rect> own;
    std::vector<Rect> ownAsked;
};

class FakeCapture final : public ScreenText::AreaCapture {
public:
    explicit FakeCapture(Desk& desk) : desk_(desk) {}
    std::optional<GreyPicture> capture(const Rect& area) override
    {
        const std::scoped_lock hold(desk_.lock);
        desk_.captured.push_back(area);
        if (desk_.captureFails)
            return std::nullopt;
        if (desk_.picture)
            return desk_.picture;
        return GreyPicture{static_cast<int>(area.w), static_cast<int>(area.h), {}};
    }

private:
    Desk& desk_;
};

class FakeReader final : public ScreenText::TextReader {
public:
    explicit FakeReader(Desk& desk) : desk_(desk) {}
    std::vector<LineBox> lines(const GreyPicture& picture) override
    {
        const std::scoped_lock hold(desk_.lock);
        desk_.read.push_back(picture);
        return desk_.lines;
    }

private:
    Desk& desk_;
};

class DesktopScreenSenseTest : public ::testing::Test {
public:
    std::unique_ptr<DesktopScreenSense> make()
    {
        DesktopScreenSense::Options options{[this] { return desk.enabled; },
                                            [this] { return desk.now; },
                                            [this] { return desk.allowed; },
                                            [this](std::function<void()> work) {
                                                const std::scoped_lock hold(desk.lock);
                                                desk.queued.push_back(std::move(work));
                                            },
                                            [this](const std::string& line) { desk.log.push_back(line); },
                                            [this](const Rect& area) {
                                                desk.ownAsked.push_back(area);
                                                return desk.own;
                                            }};
        return std::make_unique<DesktopScreenSense>(
            std::move(options), std::make_unique<FakeCapture>(desk),
            [this](std::string& whyNot) -> std::unique_ptr<ScreenText::TextReader> {
                ++desk.readerOpens;
                if (desk.readerMissing) {
                    whyNot = "no language data";
                    return nullptr;
                }
                return std::make_unique<FakeReader>(desk);
            });
    }

    // One frame: the sense is ticked with the front window, its worker is
    // waited for and the calls it queued run, as the event loop would.
    void frame(DesktopScreenSense& sense)
    {
        sense.tick([this] {
            ++frontAsked;
            return front;
        });
        sense.waitForWorker();
        runQueued();
    }

    void runQueued()
    {
        std::vector<std::function<void()>> calls;
        {
            const std::scoped_lock hold(desk.lock);
            calls.swap(desk.queued);
        }
        for (auto& call : calls)
            call();
    }

    Desk desk;
    std::optional<ScreenSense::FrontWindow> front = ScreenSense::FrontWindow{7, Rect{100, 50, 800, 600}};
    int frontAsked = 0;
};

TEST_F(DesktopScreenSenseTest, TheFrontWindowIsReadOnceEverySixSecondsAndItsLinesKeptWithItsSize)
{
    auto sense = make();
    desk.now = 6;
    frame(*sense);
    EXPECT_EQ(frontAsked, 0) << "the front window is looked for only when a scan is due";
    EXPECT_EQ(sense->spans(7), nullptr);

    desk.now = 6.5;
    frame(*sense);
    EXPECT_EQ(frontAsked, 1);
    ASSERT_EQ(desk.captured.size(), 1u);
    EXPECT_EQ(desk.captured[0], (Rect{100, 50, 800, 600}));
    const ScreenSense::Recorded* kept = sense->spans(7);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->width, 800);
    EXPECT_EQ(kept->height, 600);
    EXPECT_EQ(kept->spans, (std::vector<WindowSpan>{{97, 16, 324}}));
    EXPECT_FALSE(sense->busy());

    desk.now = 12.4;
    frame(*sense);
    EXPECT_EQ(desk.captured.size(), 1u);
    desk.now = 12.6;
    frame(*sense);
    EXPECT_EQ(desk.captured.size(), 2u);
}

TEST_F(DesktopScreenSenseTest, NoSecondScanStartsWhileOneIsInFlight)
{
    auto sense = make();
    desk.now = 7;
    sense->tick([this] { return front; });
    sense->waitForWorker();
    EXPECT_TRUE(sense->busy()) << "busy until the result is back on the main thread";
    desk.now = 20;
    sense->tick([this] { return front; });
    sense->waitForWorker();
    EXPECT_EQ(desk.captured.size(), 1u);
    runQueued();
    EXPECT_FALSE(sense->busy());
    ASSERT_NE(sense->spans(7), nullptr);
}

TEST_F(DesktopScreenSenseTest, ARefusedTurnStillWaitsSixSeconds)
{
    struct Case {
        std::string what;
        std::function<void(DesktopScreenSenseTest&)> refuse;
    };
    const std::vector<Case> cases = {
        {"screen capture not allowed", [](DesktopScreenSenseTest& t) { t.desk.allowed = false; }},
        {"no front window", [](DesktopScreenSenseTest& t) { t.front.reset(); }},
    };
    for (const Case& c : cases) {
        desk.allowed = true;
        front = ScreenSense::FrontWindow{7, Rect{0, 0, 400, 300}};
        desk.captured.clear();
        auto sense = make();
        c.refuse(*this);
        desk.now = 10;
        frame(*sense);
        desk.allowed = true;
        front = ScreenSense::FrontWindow{7, Rect{0, 0, 400, 300}};
        desk.now = 15;
        frame(*sense);
        EXPECT_TRUE(desk.captured.empty()) << c.what;
        desk.now = 16.1;
        frame(*sense);
        EXPECT_EQ(desk.captured.size(), 1u) << c.what;
    }
}

TEST_F(DesktopScreenSenseTest, SwitchedOffNothingIsLookedAt)
{
    auto sense = make();
    desk.enabled = false;
    desk.now = 100;
    frame(*sense);
    EXPECT_EQ(frontAsked, 0);
    EXPECT_TRUE(desk.captured.empty());
}

TEST_F(DesktopScreenSenseTest, AFailedCaptureKeepsTheLinesTheWindowHad)
{
    auto sense = make();
    desk.now = 7;
    frame(*sense);
    ASSERT_NE(sense->spans(7), nullptr);
    desk.captureFails = true;
    desk.lines.clear();
    desk.now = 14;
    frame(*sense);
    EXPECT_FALSE(sense->busy());
    ASSERT_NE(sense->spans(7), nullptr);
    EXPECT_EQ(sense->spans(7)->spans.size(), 1u);

    // A read that finds nothing does replace them.
    desk.captureFails = false;
    desk.now = 21;
    frame(*sense);
    ASSERT_NE(sense->spans(7), nullptr);
    EXPECT_TRUE(sense->spans(7)->spans.empty());
}

TEST_F(DesktopScreenSenseTest, AMissingReaderIsSaidOnceAndTheFeatureStaysOff)
{
    desk.readerMissing = true;
    auto sense = make();
    for (double t = 7; t < 60; t += 7) {
        desk.now = t;
        frame(*sense);
    }
    EXPECT_EQ(desk.readerOpens, 1);
    EXPECT_TRUE(desk.captured.empty());
    EXPECT_TRUE(sense->off());
    EXPECT_FALSE(sense->busy());
    EXPECT_EQ(desk.log, (std::vector<std::string>{"Tuftkins: text lines in windows are off: no language data"}));
}

TEST_F(DesktopScreenSenseTest, AResultArrivingAfterTheSenseIsGoneIsDropped)
{
    auto sense = make();
    desk.now = 7;
    sense->tick([this] { return front; });
    sense.reset();  // waits for the worker; its result is still queued
    ASSERT_EQ(desk.queued.size(), 1u);
    runQueued();
}

}  // namespace

TEST_F(DesktopScreenSenseTest, WhatThisProgramShowsOverTheWindowIsNotRead)
{
    // The front window at (100, 50), 8 × 2: white, with a bubble of ours over
    // its right half (dark pixels), measured as the scan starts.
    front = ScreenSense::FrontWindow{7, Rect{100, 50, 8, 2}};
    desk.picture = GreyPicture{8, 2, {255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0}};
    desk.own = {{106, 50, 2, 2}};
    auto sense = make();
    desk.now = 7;
    frame(*sense);
    ASSERT_EQ(desk.ownAsked, (std::vector<Rect>{{100, 50, 8, 2}}));
    ASSERT_EQ(desk.read.size(), 1u);
    EXPECT_EQ(desk.read[0].pixels, std::vector<std::uint8_t>(16, 255));
}
