#include "Defaults.h"
#include "Sound/GardenSounds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

namespace {

struct OutputLog {
    int starts = 0;
    int stops = 0;
    bool available = true;
    std::vector<std::vector<float>> queued;
};

class FakeOutput final : public SoundOutput {
public:
    explicit FakeOutput(OutputLog& log) : log_(log) {}
    bool start(double) override
    {
        ++log_.starts;
        return log_.available;
    }
    void enqueue(std::vector<float> samples) override { log_.queued.push_back(std::move(samples)); }
    void stop() override { ++log_.stops; }

private:
    OutputLog& log_;
};

struct SoundDesk {
    Defaults defaults;
    double now = 100;
    OutputLog output;
    std::vector<std::string> logLines;
    GardenSounds sounds{defaults, [this] { return now; }, std::make_unique<FakeOutput>(output),
                        [this](const std::string& l) { logLines.push_back(l); }};
};

using Cue = GardenSounds::Cue;

TEST(CueRender, FrameCountsOfEveryCue)
{
    // The latest note end at 44100 Hz, truncated, plus one.
    const struct {
        Cue cue;
        std::uint32_t frames;
    } cases[] = {{Cue::sprout, 24256}, {Cue::bloom, 29988}, {Cue::fruit, 34399},
                 {Cue::milestone, 55567}, {Cue::house, 14995}, {Cue::gem, 27343}};
    for (const auto& c : cases) {
        const auto samples = CueRender::render(CueRender::notes(c.cue), 44100);
        EXPECT_EQ(samples.size(), c.frames) << CueRender::name(c.cue);
        EXPECT_EQ(CueRender::frameCount(CueRender::notes(c.cue), 44100), c.frames) << CueRender::name(c.cue);
    }
    EXPECT_EQ(CueRender::frameCount({}, 44100), 22051u);  // no notes: half a second
}

TEST(CueRender, LastMilestoneNoteStartsAtItsFrame)
{
    const auto notes = CueRender::notes(Cue::milestone);
    const auto all = CueRender::render(notes, 44100);
    const auto firstThree = CueRender::render(notes.first(3), 44100);
    // Up to frame 15876 the last note adds nothing; there it starts, at
    // t = 0, where its attack and sines are 0, and it sounds on the next frame.
    for (std::size_t i = 0; i <= 15876; ++i)
        ASSERT_FLOAT_EQ(all[i], i < firstThree.size() ? firstThree[i] : 0.0f) << i;
    EXPECT_NE(all[15877], firstThree[15877]);
}

TEST(CueRender, OneNoteFollowsTheFormula)
{
    const CueNote note{440, 0, 0.3, 0.35};
    const auto samples = CueRender::render(std::span<const CueNote>(&note, 1), 44100);
    for (std::size_t i : {std::size_t{0}, std::size_t{100}, std::size_t{441}, std::size_t{5000}}) {
        const double t = static_cast<double>(i) / 44100;
        const double expected = (std::sin(2 * std::numbers::pi * 440 * t) + 0.25 * std::sin(2 * std::numbers::pi * 880 * t)) *
                                std::exp(-t * 5 / 0.3) * std::min(t / 0.005, 1.0) * 0.35;
        EXPECT_NEAR(samples[i], expected, 1e-6) << i;
    }
    // Past the note's own frames the buffer stays silent.
    EXPECT_EQ(samples.back(), 0.0f);
}

TEST(GardenSounds, SilentAndNeverStartedWithoutTheSetting)
{
    SoundDesk desk;
    desk.sounds.play(Cue::sprout);
    desk.defaults.set("sounds.enabled", "yes");  // not a Bool: off
    desk.sounds.play(Cue::gem);
    EXPECT_EQ(desk.output.starts, 0);
    EXPECT_TRUE(desk.output.queued.empty());
}

TEST(GardenSounds, StartsLazilyAndQueuesTheRenderedCue)
{
    SoundDesk desk;
    desk.defaults.set("sounds.enabled", true);
    EXPECT_EQ(desk.output.starts, 0);
    desk.sounds.play(Cue::sprout);
    desk.now += 1;
    desk.sounds.play(Cue::milestone);
    EXPECT_EQ(desk.output.starts, 1);
    ASSERT_EQ(desk.output.queued.size(), 2u);
    EXPECT_EQ(desk.output.queued[0].size(), 24256u);
    EXPECT_EQ(desk.output.queued[1].size(), 55567u);
}

TEST(GardenSounds, EachCueHasItsOwnHalfSecondLimit)
{
    SoundDesk desk;
    desk.defaults.set("sounds.enabled", true);
    desk.sounds.play(Cue::gem);
    desk.now += 0.3;
    desk.sounds.play(Cue::gem);  // too soon: dropped
    desk.now += 0.1;
    desk.sounds.play(Cue::house);  // another cue: plays
    desk.now += 0.2;
    desk.sounds.play(Cue::gem);  // 0.6 s after the first gem
    ASSERT_EQ(desk.output.queued.size(), 3u);
    EXPECT_EQ(desk.output.queued[1].size(), CueRender::frameCount(CueRender::notes(Cue::house), 44100));
}

TEST(GardenSounds, SwitchingOffStopsAndTheNextPlayStartsAgain)
{
    SoundDesk desk;
    desk.sounds.setEnabled(true);
    EXPECT_EQ(desk.defaults.boolean("sounds.enabled"), true);
    desk.sounds.play(Cue::bloom);
    desk.sounds.setEnabled(false);
    EXPECT_EQ(desk.output.stops, 1);
    EXPECT_FALSE(desk.sounds.started());
    desk.now += 1;
    desk.sounds.play(Cue::bloom);  // off: nothing
    EXPECT_EQ(desk.output.starts, 1);
    desk.sounds.setEnabled(true);
    desk.sounds.play(Cue::bloom);
    EXPECT_EQ(desk.output.starts, 2);
    EXPECT_EQ(desk.output.queued.size(), 2u);
}

TEST(GardenSounds, NoDeviceSaysSoOnceAndStaysSilent)
{
    SoundDesk desk;
    desk.output.available = false;
    desk.defaults.set("sounds.enabled", true);
    for (int i = 0; i < 4; ++i) {
        desk.sounds.play(Cue::fruit);
        desk.now += 1;
    }
    EXPECT_EQ(desk.output.starts, 4);  // every play tries again
    EXPECT_TRUE(desk.output.queued.empty());
    EXPECT_EQ(desk.logLines, std::vector<std::string>{"Tuftkins: no sound output; the sound cues stay silent"});
    // A device that appears later plays.
    desk.output.available = true;
    desk.sounds.play(Cue::fruit);
    EXPECT_EQ(desk.output.queued.size(), 1u);
}

}  // namespace

// The real output, on whatever this machine has: with a sound server a cue
// plays; without one the sounds say so once and the caller runs on.
#include "Sound/QtSoundOutput.h"

#include <QCoreApplication>

namespace {

TEST(QtSoundOutput, PlaysASproutOrSaysOnceThatThereIsNoOutput)
{
    static int argc = 1;
    static char name[] = "TuftkinsAppTests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    Defaults defaults;
    defaults.set("sounds.enabled", true);
    double now = 10;
    std::vector<std::string> lines;
    GardenSounds sounds(defaults, [&now] { return now; }, makeQtSoundOutput(),
                        [&lines](const std::string& l) { lines.push_back(l); });
    sounds.play(GardenSounds::Cue::sprout);
    now += 1;
    sounds.play(GardenSounds::Cue::sprout);
    if (sounds.started()) {
        EXPECT_TRUE(lines.empty());
        // Let the sink pull the queued cue.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
        while (std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        sounds.setEnabled(false);
        EXPECT_FALSE(sounds.started());
    } else {
        EXPECT_EQ(lines, std::vector<std::string>{"Tuftkins: no sound output; the sound cues stay silent"});
    }
}

}  // namespace
