// The art-sheet render mode: which folder the command line names, the files
// and their sizes, the logo and icon pixels, and that a run is repeatable and
// never leaves a half-written sheet.

#include "MenuLogo.h"
#include "Showcase/ArtPreview.h"
#include "Showcase/ArtSheets.h"
#include "GuiTestApp.h"
#include "TempFolder.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The colour of a canvas pixel given with the sheets' bottom-left origin.
QColor sheetPixel(const QImage& image, int x, int yUp)
{
    return image.pixelColor(x, image.height() - 1 - yUp);
}

QColor sheetColour(double red, double green, double blue)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

void expectColourNear(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance);
    EXPECT_NEAR(actual.green(), expected.green(), tolerance);
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
    EXPECT_EQ(actual.alpha(), 255);
}

constexpr double fixedNow = 1'750'000'000;

}  // namespace

TEST(ArtPreviewArguments, TheFolderFollowsTheFirstFlag)
{
    struct Case {
        std::vector<std::string> arguments;
        std::optional<fs::path> folder;
    };
    const std::vector<Case> cases{
        {{}, std::nullopt},
        {{"--spawn", "kindlet"}, std::nullopt},
        {{"--render-art"}, std::nullopt},                            // last: the app starts
        {{"--spawn", "kindlet", "--render-art"}, std::nullopt},
        {{"--render-art", "out"}, fs::path("out")},
        {{"--render-art", "first", "--render-art", "second"}, fs::path("first")},
        {{"--render-showcase", "shots"}, std::nullopt},
        {{"--render-showcase", "shots", "--render-art", "art"}, fs::path("art")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArtPreview::requestedFolder(c.arguments, "--render-art"), c.folder)
            << testing::PrintToString(c.arguments);
    EXPECT_EQ(ArtPreview::requestedFolder({"--render-art", "art", "--render-showcase", "shots"}, "--render-showcase"),
              fs::path("shots"));
}

TEST(ArtPictures, EverySheetIsWrittenAtItsSizeInOrder)
{
    const GuiTestApp gui;
    const TempFolder folder;
    ArtPreview::writeAll(folder.path() / "new" / "sheets", fixedNow);

    const std::vector<std::pair<std::string, QSize>> expected{
        {"islands.png", {651, 546}},   {"stump.png", {26 * 8 + 40, 14 * 8 + 40}},
        {"ecosystem.png", {1400, 900}}, {"rainbows.png", {700, 208}},
        {"menulogo.png", {344, 204}},   {"icon-180.png", {180, 180}},
        {"icon-192.png", {192, 192}},   {"icon-512.png", {512, 512}},
        {"topcorners.png", {728, 208}}, {"hanging.png", {1500, 820}},
        {"porch.png", {1300, 760}},     {"house_zoom.png", {1240, 400}},
        {"sprouts.png", {850, 172}},    {"bonsai.png", {2730, 270 * 6}},
        {"terminal.png", {900, 120}},   {"builds.png", {560, 150 * 9}},
        {"overgrowth.png", {700, 450}}, {"weather.png", {900, 420}},
        {"trees.png", {2130, 380}},     {"story.png", {1700, 170}},
        {"grove.png", {1500, 340 * 8}},
    };
    std::vector<std::string> order;
    for (const auto& sheet : ArtPreview::sheets(fixedNow))
        order.push_back(sheet.fileName);
    ASSERT_EQ(order.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(order[i], expected[i].first);
        const QImage written(QString::fromStdString((folder.path() / "new" / "sheets" / expected[i].first).string()));
        EXPECT_EQ(written.size(), expected[i].second) << expected[i].first;
    }
    // Nothing but the sheets: no temporary files left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "new" / "sheets"), fs::directory_iterator()),
              static_cast<long>(expected.size()));
}

TEST(ArtPictures, TwoRunsWriteTheSameBytesAndTheSecondOverwrites)
{
    const GuiTestApp gui;
    const TempFolder folder;
    ArtPreview::writeAll(folder.path() / "a", fixedNow);
    ArtPreview::writeAll(folder.path() / "b", fixedNow + 86400);  // the postcards' ages stay the same
    { std::ofstream(folder.path() / "b" / "grove.png") << "stale"; }
    ArtPreview::writeAll(folder.path() / "b", fixedNow);
    for (const auto& sheet : ArtPreview::sheets(fixedNow)) {
        const std::string first = bytesOf(folder.path() / "a" / sheet.fileName);
        EXPECT_FALSE(first.empty()) << sheet.fileName;
        EXPECT_EQ(first, bytesOf(folder.path() / "b" / sheet.fileName)) << sheet.fileName;
    }
}

TEST(ArtPictures, TheMenuLogoShowsEachLogoPixelAsAnEightPixelSquare)
{
    const GuiTestApp gui;
    const QImage sheet = ArtSheets::menuLogo();
    ASSERT_EQ(sheet.size(), QSize(344, 204));
    const std::array states{MenuLogo::State::idle, MenuLogo::State::working, MenuLogo::State::waiting};
    const std::array<QColor, 2> bars{sheetColour(0.93, 0.93, 0.94), sheetColour(0.16, 0.16, 0.18)};
    const std::array<int, 2> bottoms{15, 117};
    for (std::size_t s = 0; s < states.size(); ++s) {
        const PixelCanvas map = MenuLogo::pixels(states[s]);
        ASSERT_EQ(map.w(), MenuLogo::columns);
        ASSERT_EQ(map.h(), MenuLogo::rows);
        const int left = 20 + 108 * static_cast<int>(s);
        for (std::size_t bar = 0; bar < bars.size(); ++bar) {
            for (int row = 0; row < map.h(); ++row) {
                for (int column = 0; column < map.w(); ++column) {
                    const auto cell = map.get(column, row);
                    const QColor expected = cell ? QColor::fromRgb(*cell | 0xFF000000u) : bars[bar];
                    // Two corners of the 8 × 8 square.
                    for (const int inset : {0, 7}) {
                        const QColor actual =
                            sheetPixel(sheet, left + 8 * column + inset, bottoms[bar] + 8 * row + inset);
                        ASSERT_EQ(actual.rgb(), expected.rgb())
                            << "state " << s << " bar " << bar << " pixel " << column << "," << row;
                    }
                }
            }
        }
    }
}

TEST(ArtPictures, TheIconFadesFromSkyAtTheTopToGrassBelowTheLogo)
{
    const GuiTestApp gui;
    for (const int size : {180, 192, 512}) {
        const QImage icon = ArtSheets::icon(size);
        ASSERT_EQ(icon.size(), QSize(size, size));
        expectColourNear(icon.pixelColor(0, 0), sheetColour(0.75, 0.88, 0.95));
        expectColourNear(icon.pixelColor(size - 1, 0), sheetColour(0.75, 0.88, 0.95));
        // Grass along the bottom, its darker top band above it.
        expectColourNear(sheetPixel(icon, 0, 0), sheetColour(0.49, 0.77, 0.42));
        expectColourNear(sheetPixel(icon, size - 1, size * 25 / (16 * 10)), sheetColour(0.35, 0.65, 0.31));
        // Just above the grass the gradient is nearly its bottom colour.
        const QColor above = sheetPixel(icon, 0, size * 3 / 16 + 1);
        EXPECT_GT(above.red(), icon.pixelColor(0, 0).red());
        EXPECT_LT(above.blue(), icon.pixelColor(0, 0).blue());
        // The logo stands on the grass in the middle: its outline is dark.
        const int middle = size / 2;
        bool logo = false;
        for (int y = size * 26 / 160; y < size * 9 / 16 && !logo; ++y)
            logo = sheetPixel(icon, middle, y).lightness() < 60;
        EXPECT_TRUE(logo) << size;
    }
}

TEST(ArtPictures, WritingReplacesTheFileWholeOrNotAtAll)
{
    const GuiTestApp gui;
    const TempFolder folder;
    const fs::path file = folder.path() / "sheet.png";
    { std::ofstream(file) << "earlier"; }
    EXPECT_FALSE(ArtPreview::write(QImage(), file));
    EXPECT_EQ(bytesOf(file), "earlier");

    QImage small(3, 2, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::red);
    EXPECT_TRUE(ArtPreview::write(small, file));
    EXPECT_EQ(QImage(QString::fromStdString(file.string())).pixelColor(2, 1), QColor(Qt::red));
    EXPECT_FALSE(ArtPreview::write(small, folder.path() / "missing" / "sheet.png"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}
