#include "Keepsakes/TimeLapse.h"

#include "Bonsai/Bonsai.h"
#include "Engine/World.h"
#include "KeepsakeFixture.h"

#include <QProcess>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using KeepsakeTest::Home;

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

void savePicture(const QImage& image, const fs::path& file)
{
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

TEST(TimeLapse, FramesSizesAndPictureOrder)
{
    EXPECT_EQ(TimeLapse::framesPerPicture(0.5), 15);
    EXPECT_EQ(TimeLapse::framesPerPicture(0.01), 1);
    EXPECT_EQ(TimeLapse::framesPerPicture(-3), 1);
    EXPECT_EQ(TimeLapse::movieSize(QSize(1601, 661)), QSize(1600, 660));
    EXPECT_EQ(TimeLapse::movieSize(QSize(1600, 660)), QSize(1600, 660));

    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    for (const char* name : {"2024-05-10.png", "2024-05-09.png", "2024-05-11.PNG", "notes.txt"})
        std::ofstream(folder / name) << "x";
    const auto found = TimeLapse::pictures(folder);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].filename(), "2024-05-09.png");
    EXPECT_EQ(found[1].filename(), "2024-05-10.png");
    EXPECT_TRUE(TimeLapse::pictures(folder / "missing").empty());
}

struct Daily : ::testing::Test {
    KeepsakeTest::GuiApp gui;
    World world{7};
    Home home;
    fs::path daily = TimeLapse::dailyFolder(home.path());

    Daily()
    {
        world.screens = {Rect{0, 0, 1440, 900}};
        world.bonsaiBook.trees = {Bonsai::planted("team/app", home.now - 86400 * 3)};
    }
    bool save() { return TimeLapse::saveToday(world, {}, home.path(), home.now); }
};

TEST_F(Daily, OncePerDayAndNewProjectsStillGetTheirTree)
{
    EXPECT_TRUE(save());
    EXPECT_EQ(QImage(QString::fromStdString((daily / "2025-03-07.png").string())).size(), QSize(1600, 660));
    EXPECT_TRUE(fs::exists(daily / "trees" / "team-app" / "2025-03-07.png"));
    const auto written = fs::last_write_time(daily / "2025-03-07.png");

    world.bonsaiBook.trees.push_back(Bonsai::planted("site", home.now));
    world.isNight = true;
    EXPECT_FALSE(save());
    EXPECT_EQ(fs::last_write_time(daily / "2025-03-07.png"), written);
    EXPECT_TRUE(fs::exists(daily / "trees" / "site" / "2025-03-07.png"));
}

TEST_F(Daily, WithoutAScreenOnlyTheTreesAreKept)
{
    world.screens.clear();
    EXPECT_FALSE(save());
    EXPECT_FALSE(fs::exists(daily / "2025-03-07.png"));
    EXPECT_TRUE(fs::exists(daily / "trees" / "team-app" / "2025-03-07.png"));
}

TEST_F(Daily, AProjectNamedDotDotWritesNothingIntoTheDailyFolder)
{
    world.screens.clear();
    world.bonsaiBook.trees = {Bonsai::planted("..", home.now), Bonsai::planted("", home.now)};
    save();
    EXPECT_FALSE(fs::exists(daily / "2025-03-07.png"));
    EXPECT_TRUE(fs::exists(daily / "trees" / "--" / "2025-03-07.png"));
    EXPECT_TRUE(fs::exists(daily / "trees" / "-" / "2025-03-07.png"));
    EXPECT_FALSE(fs::exists(daily / "trees" / "2025-03-07.png"));
}

TEST(TimeLapseGIF, CanvasFromTheLargestPicturesAndEachPictureCentredAboveTheFoot)
{
    const QImage small = solid(40, 50, Qt::red);
    const QSize canvas = TimeLapse::gifCanvas({small, solid(60, 80, Qt::blue)});
    EXPECT_EQ(canvas, QSize(280, 360));
    const QImage frame = TimeLapse::gifFrame(small, canvas);
    const QRgb background = QColor::fromRgbF(0.16f, 0.18f, 0.24f).rgb();
    // 160 × 200 at left 60, its bottom 20 above the canvas's.
    const int bottomRow = 360 - 20 - 1;
    const int topRow = 360 - 20 - 200;
    EXPECT_EQ(frame.pixel(60, bottomRow), QColor(Qt::red).rgb());
    EXPECT_EQ(frame.pixel(219, topRow), QColor(Qt::red).rgb());
    EXPECT_EQ(frame.pixel(59, bottomRow), background);
    EXPECT_EQ(frame.pixel(220, bottomRow), background);
    EXPECT_EQ(frame.pixel(60, bottomRow + 1), background);
    EXPECT_EQ(frame.pixel(60, topRow - 1), background);
    EXPECT_EQ(TimeLapse::gifCanvas({}), QSize(44, 44));
}

// Each frame's delay in hundredths and whether the file loops forever.
std::pair<std::vector<int>, bool> gifTimes(const fs::path& file)
{
    int error = 0;
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpenFileName(file.c_str(), &error),
                                                             [](GifFileType* g) {
                                                                 int e = 0;
                                                                 if (g)
                                                                     DGifCloseFile(g, &e);
                                                             });
    if (!gif || DGifSlurp(gif.get()) != GIF_OK)
        return {};
    std::vector<int> delays;
    bool loops = false;
    for (int i = 0; i < gif->ImageCount; ++i)
        for (int b = 0; b < gif->SavedImages[i].ExtensionBlockCount; ++b) {
            const ExtensionBlock& block = gif->SavedImages[i].ExtensionBlocks[b];
            if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount == 4)
                delays.push_back(block.Bytes[1] | (block.Bytes[2] << 8));
            if (block.Function == CONTINUE_EXT_FUNC_CODE && block.ByteCount == 3)
                loops = block.Bytes[1] == 0 && block.Bytes[2] == 0;
        }
    return {delays, loops};
}

TEST(TimeLapseGIF, ATreesPicturesInDayOrderTheLastHeldLonger)
{
    KeepsakeTest::GuiApp gui;
    Home home;
    const fs::path trees = TimeLapse::dailyFolder(home.path()) / "trees" / "team-app";
    EXPECT_EQ(TimeLapse::treeGIF(home.path(), "team/app"), std::nullopt);
    savePicture(solid(60, 80, Qt::blue), trees / "2024-05-02.png");
    savePicture(solid(40, 50, Qt::red), trees / "2024-05-01.png");
    std::ofstream(trees / "2024-05-03.png") << "not a picture";

    const auto gif = TimeLapse::treeGIF(home.path(), "team/app");
    ASSERT_TRUE(gif);
    EXPECT_EQ(*gif, TimeLapse::moviesFolder(home.path()) / "Tree team-app growing.gif");
    const QImage first(QString::fromStdString(gif->string()));
    EXPECT_EQ(first.size(), QSize(280, 360));
    // Red through the GIF's palette.
    const QRgb middle = first.pixel(140, 300);
    EXPECT_GT(qRed(middle), 240);
    EXPECT_LT(qGreen(middle), 16);
    const auto [delays, loops] = gifTimes(*gif);
    EXPECT_EQ(delays, (std::vector<int>{60, 200}));
    EXPECT_TRUE(loops);
    // Nothing half-written is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(gif->parent_path()), fs::directory_iterator()), 1);
}

TEST(TimeLapseGIF, DailyTreesAndTheirGIFGoToTheUsersFoldersUnderTheProjectsSafeName)
{
    KeepsakeTest::GuiApp gui;
    Home home;
    KeepsakeTest::ConfigHome config(home.path() / "config");
    config.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    World world{3};
    world.bonsaiBook.trees.push_back(Bonsai::planted("../a\\b\tc", home.now - 86400));
    // Without a screen there is no village picture; the trees are saved first either way.
    static_cast<void>(TimeLapse::saveToday(world, {}, home.path(), home.now));
    const fs::path trees = home.path() / "Bilder" / "Tuftkins" / "Daily" / "trees";
    ASSERT_EQ(std::distance(fs::directory_iterator(trees), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::directory_iterator(trees)->path().filename(), "---a-b-c");

    const auto gif = TimeLapse::treeGIF(home.path(), "../a\\b\tc");
    ASSERT_TRUE(gif);
    EXPECT_EQ(*gif, home.path() / "Filme" / "Tuftkins" / "Tree ---a-b-c growing.gif");
}

// What ffprobe says of a movie's video: codec, width, height, frame rate, frames.
std::string probe(const fs::path& movie)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                   QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_name,width,height,r_frame_rate,nb_read_frames"),
                   QStringLiteral("-of"), QStringLiteral("csv=p=0"), QString::fromStdString(movie.string())});
    if (!ffprobe.waitForFinished(60000))
        return {};
    return ffprobe.readAllStandardOutput().trimmed().toStdString();
}

struct Movie : ::testing::Test {
    KeepsakeTest::GuiApp gui;
    Home home;
    fs::path daily = TimeLapse::dailyFolder(home.path());

    void SetUp() override
    {
        if (std::system("command -v ffprobe >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "ffprobe reads the movies back";
    }
};

TEST_F(Movie, OnePictureLastsTwoSecondsAtThirtyFramesInEvenSize)
{
    EXPECT_EQ(TimeLapse::build(home.path(), 0.5, home.now), std::nullopt);
    savePicture(solid(161, 67, Qt::darkGreen), daily / "2024-05-01.png");
    const auto movie = TimeLapse::build(home.path(), 0.5, home.now);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->filename(), "Village time-lapse 2025-03-07 09.05.mp4");
    EXPECT_EQ(probe(*movie), "h264,160,66,30/1,60");
    EXPECT_EQ(std::distance(fs::directory_iterator(movie->parent_path()), fs::directory_iterator()), 1);
}

TEST_F(Movie, AMovieBesideAFileOfTheSameNameTakesTheNextFreeName)
{
    savePicture(solid(64, 48, Qt::blue), daily / "2024-05-01.png");
    const fs::path theirs = TimeLapse::moviesFolder(home.path()) / "Village time-lapse 2025-03-07 09.05.mp4";
    fs::create_directories(theirs.parent_path());
    std::ofstream(theirs) << "the user's own clip";

    const auto movie = TimeLapse::build(home.path(), 0.5, home.now);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->filename(), "Village time-lapse 2025-03-07 09.05 (2).mp4");
    std::ifstream kept(theirs);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own clip");
    EXPECT_EQ(probe(*movie), "h264,64,48,30/1,60");
}

TEST_F(Movie, TheEncoderKeepsItsStatisticsOffTheLog)
{
    savePicture(solid(64, 48, Qt::blue), daily / "2024-05-01.png");
    ::testing::internal::CaptureStderr();
    const auto movie = TimeLapse::build(home.path(), 0.5, home.now);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(movie);
    EXPECT_EQ(log.find("libx264"), std::string::npos) << log;
}

TEST_F(Movie, EveryPictureGetsItsFramesAndTheLastFourTimesAsMany)
{
    savePicture(solid(64, 48, Qt::blue), daily / "2024-05-02.png");
    savePicture(solid(64, 48, Qt::red), daily / "2024-05-01.png");
    std::ofstream(daily / "2024-05-01b.png") << "unreadable";
    const auto movie = TimeLapse::build(home.path(), 0.01, home.now);
    ASSERT_TRUE(movie);
    // 1 for the first day, the unreadable one skipped, 4 for the last.
    EXPECT_EQ(probe(*movie), "h264,64,48,30/1,5");
}

}  // namespace
