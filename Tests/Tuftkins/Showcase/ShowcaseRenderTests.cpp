// The showcase render mode: its three pictures, the props strip's size, the
// same bytes on every run, and that with both flags only the art is written.

#include "Showcase/RenderModes.h"
#include "Showcase/ShowcaseRender.h"
#include "GuiTestApp.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(ArtPictures, TheShowcaseWritesItsThreePicturesTheSameOnEveryRun)
{
    const GuiTestApp gui;
    const TempFolder folder;
    const SpriteLibrary::SpeciesByID species = SpriteLibrary::loadAll();
    ShowcaseRender::writeAll(folder.path() / "one", species);
    ShowcaseRender::writeAll(folder.path() / "two", species);
    for (const char* name : {"hero.png", "hero-dusk.png", "props.png"}) {
        const std::string bytes = fileBytes(folder.path() / "one" / name);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes, fileBytes(folder.path() / "two" / name)) << name;
    }
    const QImage hero(QString::fromStdString((folder.path() / "one" / "hero.png").string()));
    EXPECT_EQ(hero.size(), QSize(2560, 1440));
    const QImage dusk(QString::fromStdString((folder.path() / "one" / "hero-dusk.png").string()));
    EXPECT_EQ(dusk.size(), QSize(2560, 1440));
    // Day and dusk differ in the sky: the top-left corner below the menu bar.
    EXPECT_GT(hero.pixelColor(2, 100).lightness(), dusk.pixelColor(2, 100).lightness() + 40);
}

TEST(ArtPictures, ACreatureOfAMissingSpeciesIsLeftOut)
{
    const GuiTestApp gui;
    const SpriteLibrary::SpeciesByID species = SpriteLibrary::loadAll();
    ASSERT_TRUE(species.contains("kindlet"));
    const QImage with = ShowcaseRender::scene(species, false);
    const QImage without = ShowcaseRender::scene({}, false);
    ASSERT_EQ(without.size(), QSize(2560, 1440));
    // The kindlet stands with its feet at (510, 450) points on the terminal.
    bool differs = false;
    for (int y = 1440 - 2 * 470; y < 1440 - 2 * 452 && !differs; ++y)
        differs = with.pixel(2 * 510, y) != without.pixel(2 * 510, y);
    EXPECT_TRUE(differs);
}

TEST(ArtPictures, ThePropsStripFitsItsTallestPropAndIsTransparentBetween)
{
    const GuiTestApp gui;
    EXPECT_EQ(ShowcaseRender::stripOf({}).size(), QSize(28, 136));
    const auto tall = Image::make(2, 5, std::vector<std::uint32_t>(10, 0xFF112233u));
    const auto wide = Image::make(4, 1, std::vector<std::uint32_t>(4, 0xFF445566u));
    const QImage strip = ShowcaseRender::stripOf({tall, nullptr, wide});
    ASSERT_EQ(strip.size(), QSize(28 + (16 + 28) + (32 + 28), 8 * 5 + 56));
    EXPECT_EQ(strip.pixel(28, 28), 0xFF112233u);
    EXPECT_EQ(strip.pixel(28 + 16 + 28, (96 - 8) / 2), 0xFF445566u);
    EXPECT_EQ(qAlpha(strip.pixel(0, 0)), 0);

    const QImage props = ShowcaseRender::propsStrip();
    EXPECT_FALSE(props.isNull());
    EXPECT_EQ(qAlpha(props.pixel(0, 0)), 0);
}

TEST(ArtPictures, WithBothFlagsOnlyTheArtIsWritten)
{
    const GuiTestApp gui;
    const TempFolder folder;
    const std::string art = (folder.path() / "art").string();
    const std::string shots = (folder.path() / "shots").string();
    EXPECT_FALSE(RenderModes::runIfRequested({"--spawn", "kindlet", "--render-art"}));
    EXPECT_FALSE(fs::exists(folder.path() / "art"));
    EXPECT_TRUE(RenderModes::runIfRequested({"--render-showcase", shots, "--render-art", art}));
    EXPECT_TRUE(fs::exists(folder.path() / "art" / "grove.png"));
    EXPECT_FALSE(fs::exists(folder.path() / "shots"));
    EXPECT_TRUE(RenderModes::runIfRequested({"--render-showcase", shots}));
    EXPECT_TRUE(fs::exists(folder.path() / "shots" / "props.png"));
}
