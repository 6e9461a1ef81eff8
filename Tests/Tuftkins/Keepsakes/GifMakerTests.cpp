#include "Keepsakes/GifMaker.h"

#include <QTemporaryDir>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(GifMaker, TimesSizesAndTheOutputName)
{
    EXPECT_EQ(GIFMaker::frameTimes(0.6, 10), (std::vector<std::int64_t>{0, 60, 120, 180, 240, 300}));
    EXPECT_EQ(GIFMaker::frameTimes(45, 10).size(), 450u);
    EXPECT_EQ(GIFMaker::frameTimes(45, 10).back(), 26940);
    EXPECT_EQ(GIFMaker::fitted(1080, 1920, 900), (std::pair<int, int>{506, 900}));
    EXPECT_EQ(GIFMaker::fitted(1920, 1080, 900), (std::pair<int, int>{900, 506}));
    EXPECT_EQ(GIFMaker::fitted(320, 240, 900), (std::pair<int, int>{320, 240}));
    EXPECT_EQ(GIFMaker::outputPath("/home/ann/Movies/clip.mov"), fs::path("/home/ann/Movies/clip.gif"));
    EXPECT_EQ(GIFMaker::outputPath("/home/ann/a.b/clip"), fs::path("/home/ann/a.b/clip.gif"));
}

// What a written GIF holds.
struct ReadGIF {
    int width = 0;
    int height = 0;
    int frames = 0;
    bool loopsForever = false;
    int delayHundredths = -1;
};

std::optional<ReadGIF> readGIF(const fs::path& file)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif)
        return std::nullopt;
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* g) {
        int e = 0;
        DGifCloseFile(g, &e);
    });
    if (DGifSlurp(gif) != GIF_OK)
        return std::nullopt;
    ReadGIF read{gif->SWidth, gif->SHeight, gif->ImageCount};
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int b = 0; b < image.ExtensionBlockCount; ++b) {
            const ExtensionBlock& block = image.ExtensionBlocks[b];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
                b + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& loop = image.ExtensionBlocks[b + 1];
                read.loopsForever = loop.ByteCount == 3 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
            }
            if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount == 4 && i == 0)
                read.delayHundredths = block.Bytes[1] | (block.Bytes[2] << 8);
        }
    }
    return read;
}

struct Clips : ::testing::Test {
    QTemporaryDir dir;
    fs::path folder{dir.path().toStdString()};

    void SetUp() override
    {
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the ffmpeg program makes the test clips";
    }

    // A test pattern clip made by the ffmpeg program.
    fs::path clip(const std::string& name, double seconds, int width, int height, const std::string& extra = "")
    {
        const fs::path file = folder / name;
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=duration=" +
                                    std::to_string(seconds) + ":size=" + std::to_string(width) + "x" +
                                    std::to_string(height) + ":rate=30 -pix_fmt yuv420p " + extra + " '" +
                                    file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file;
    }
};

TEST_F(Clips, HalfASecondIsTooShortAndSixTenthsGiveSixFrames)
{
    EXPECT_EQ(GIFMaker::make(clip("short.mp4", 0.5, 160, 120), 10, 900, 45), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "short.gif"));

    const auto gif = GIFMaker::make(clip("clip.mov", 0.6, 160, 120), 10, 900, 45);
    ASSERT_TRUE(gif);
    EXPECT_EQ(*gif, folder / "clip.gif");
    const auto read = readGIF(*gif);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->frames, 6);
    EXPECT_EQ(read->width, 160);  // small clips are never enlarged
    EXPECT_EQ(read->height, 120);
    EXPECT_TRUE(read->loopsForever);
    EXPECT_EQ(read->delayHundredths, 10);
}

TEST_F(Clips, LongRecordingsGiveTheirFirstFortyFiveSeconds)
{
    const auto gif = GIFMaker::make(clip("long.mp4", 120, 48, 32), 10, 900, 45);
    ASSERT_TRUE(gif);
    EXPECT_EQ(readGIF(*gif)->frames, 450);
}

TEST_F(Clips, PortraitAndTurnedRecordingsFitUpright)
{
    const auto tall = GIFMaker::make(clip("tall.mp4", 0.6, 1080, 1920), 10, 900, 45);
    ASSERT_TRUE(tall);
    const auto read = readGIF(*tall);
    EXPECT_EQ(read->width, 506);
    EXPECT_EQ(read->height, 900);

    // A landscape picture stored with a quarter-turn for the player.
    const fs::path plain = clip("plain.mp4", 0.6, 320, 180);
    const std::string turn = "ffmpeg -nostdin -loglevel error -y -i '" + plain.string() +
                             "' -c copy -metadata:s:v:0 rotate=90 '" + (folder / "turned.mp4").string() + "'";
    ASSERT_EQ(std::system(turn.c_str()), 0);
    const auto turned = GIFMaker::make(folder / "turned.mp4", 10, 900, 45);
    ASSERT_TRUE(turned);
    EXPECT_EQ(readGIF(*turned)->width, 180);
    EXPECT_EQ(readGIF(*turned)->height, 320);
}

TEST_F(Clips, AnOlderGifIsReplacedOnlyByAWholeNewOne)
{
    const fs::path movie = clip("clip.mp4", 0.7, 64, 48);
    ASSERT_EQ(GIFMaker::make(movie, 10, 900, 45), folder / "clip.gif");
    ASSERT_EQ(GIFMaker::make(clip("clip.mp4", 0.8, 64, 48), 10, 900, 45), folder / "clip.gif");
    EXPECT_EQ(readGIF(folder / "clip.gif")->frames, 8);

    std::ofstream(folder / "broken.mov") << "not a movie";
    std::ofstream(folder / "broken.gif") << "older";
    EXPECT_EQ(GIFMaker::make(folder / "broken.mov", 10, 900, 45), std::nullopt);
    std::ifstream kept(folder / "broken.gif");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "older");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
}

TEST_F(Clips, AGifThatIsNotOursKeepsItsNameAndTheNewOneTakesTheNextFree)
{
    const fs::path movie = clip("clip.mp4", 0.7, 64, 48);
    // The user's own GIF of one pixel, and a file of notes.
    const char pixel[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,"
                         "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;";
    std::ofstream(folder / "clip.gif", std::ios::binary).write(pixel, sizeof pixel - 1);
    std::ofstream(folder / "clip (2).gif") << "the user's notes";
    const auto gif = GIFMaker::make(movie, 10, 900, 45);
    ASSERT_EQ(gif, folder / "clip (3).gif");
    EXPECT_EQ(readGIF(*gif)->frames, 7);
    EXPECT_TRUE(GIFMaker::madeHere(*gif));
    EXPECT_FALSE(GIFMaker::madeHere(folder / "clip.gif"));
    ASSERT_TRUE(readGIF(folder / "clip.gif"));
    EXPECT_EQ(readGIF(folder / "clip.gif")->width, 1) << "the user's GIF is untouched";
    // Made again, it replaces its own GIF.
    EXPECT_EQ(GIFMaker::make(movie, 10, 900, 45), folder / "clip (3).gif");
}

TEST_F(Clips, AGifOrAListOfOtherFilesIsNotRead)
{
    const fs::path inside = clip("inside.mp4", 1, 64, 48);
    // Its own output as the recording.
    fs::copy_file(inside, folder / "loop.gif");
    EXPECT_EQ(GIFMaker::make(folder / "loop.gif", 10, 900, 45), std::nullopt);
    // A concat list and a playlist dressed as movies, naming a real movie.
    std::ofstream(folder / "list.mov") << "ffconcat version 1.0\nfile '" << inside.string() << "'\n";
    std::ofstream(folder / "playlist.mp4") << "#EXTM3U\n#EXTINF:1.0,\nfile://" << inside.string() << "\n#EXT-X-ENDLIST\n";
    EXPECT_EQ(GIFMaker::make(folder / "list.mov", 10, 900, 45), std::nullopt);
    EXPECT_EQ(GIFMaker::make(folder / "playlist.mp4", 10, 900, 45), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "list.gif"));
    EXPECT_FALSE(fs::exists(folder / "playlist.gif"));
}

}  // namespace
