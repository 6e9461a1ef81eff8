#include "Keepsakes/KeepsakeFiles.h"

#include "KeepsakeFixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace {

using KeepsakeTest::Home;
namespace fs = std::filesystem;

QImage filled(QRgb colour)
{
    QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(KeepsakeFiles, FolderAndStampFollowTheFixedForms)
{
    EXPECT_EQ(KeepsakeFiles::folder("/home/ann"), fs::path("/home/ann/Pictures/Tuftkins"));
    EXPECT_EQ(KeepsakeFiles::minuteStamp(KeepsakeTest::localTime(2025, 3, 7, 9, 5, 59)), "2025-03-07 09.05");
    EXPECT_EQ(KeepsakeFiles::minuteStamp(KeepsakeTest::localTime(2024, 12, 31, 23, 59)), "2024-12-31 23.59");
}

TEST(KeepsakeFiles, TheUserDirsFileNamesTheFolderOfEachKind)
{
    const fs::path home = "/home/ann";
    const std::vector<std::pair<std::string, std::optional<fs::path>>> cases{
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ann/Bilder"},
        {"# written by xdg-user-dirs-update\n\t XDG_PICTURES_DIR = \"/data/pics/\"", "/data/pics"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", "/home/ann/My \"Pics\""},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ann/b"},
        {"XDG_VIDEOS_DIR=\"$HOME/Filme\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ann/Bilder"},
        // The home folder itself turns the folder off.
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", std::nullopt},
        {"XDG_PICTURES_DIRS=\"$HOME/x\"\n", std::nullopt},
        {"XDG_VIDEOS_DIR=\"$HOME/Filme\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [file, pictures] : cases)
        EXPECT_EQ(KeepsakeFiles::userDirsEntry(file, "PICTURES", home), pictures) << file;
}

TEST(KeepsakeFiles, KeepsakesGoToThePicturesAndVideosFoldersOfTheUserDirs)
{
    Home home;
    KeepsakeTest::ConfigHome config(home.path() / "config");
    EXPECT_EQ(KeepsakeFiles::folder(home.path()), home.path() / "Pictures" / "Tuftkins");
    EXPECT_EQ(KeepsakeFiles::videosFolder(home.path()), home.path() / "Videos" / "Tuftkins");

    config.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    EXPECT_EQ(KeepsakeFiles::folder(home.path()), home.path() / "Bilder" / "Tuftkins");
    EXPECT_EQ(KeepsakeFiles::videosFolder(home.path()), home.path() / "Filme" / "Tuftkins");
    const auto file = KeepsakeFiles::save(filled(0xff336699), home.shelf(), "Village 2025-03-07 09.05.png");
    EXPECT_EQ(file, home.path() / "Bilder" / "Tuftkins" / "Village 2025-03-07 09.05.png");
    EXPECT_FALSE(fs::exists(home.path() / "Pictures"));
}

TEST(KeepsakeFiles, SaveWritesAPngMakingTheFoldersAndCopiesIt)
{
    Home home;
    const auto file = KeepsakeFiles::save(filled(0xff336699), home.shelf(), "Village 2025-03-07 09.05.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, home.path() / "Pictures" / "Tuftkins" / "Village 2025-03-07 09.05.png");
    QImage read(QString::fromStdString(file->string()));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(4, 3));
    EXPECT_EQ(read.pixel(0, 0), 0xff336699u);
    ASSERT_EQ(home.copied.size(), 1u);
    EXPECT_EQ(home.copied[0].pixel(3, 2), 0xff336699u);
}

TEST(KeepsakeFiles, TheSameNameReplacesTheEarlierPicture)
{
    Home home;
    ASSERT_TRUE(KeepsakeFiles::save(filled(0xff000000), home.shelf(), "Village 2025-03-07 09.05.png"));
    const auto file = KeepsakeFiles::save(filled(0xffffffff), home.shelf(), "Village 2025-03-07 09.05.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(QImage(QString::fromStdString(file->string())).pixel(1, 1), 0xffffffffu);
    EXPECT_EQ(std::distance(fs::directory_iterator(file->parent_path()), fs::directory_iterator()), 1);
}

TEST(KeepsakeFiles, APictureTheProgramDidNotMakeKeepsItsName)
{
    Home home;
    const fs::path folder = home.path() / "Pictures" / "Tuftkins";
    fs::create_directories(folder);
    // The user's own picture of the same name, and a folder of that name.
    ASSERT_TRUE(KeepsakeFiles::writePNG(filled(0xff000000), folder / "Forest 2025-03-07 09.05.png"));
    fs::create_directories(folder / "Forest 2025-03-07 09.05 (2).png");
    const auto file = KeepsakeFiles::save(filled(0xffffffff), home.shelf(), "Forest 2025-03-07 09.05.png");
    ASSERT_EQ(file, folder / "Forest 2025-03-07 09.05 (3).png");
    EXPECT_EQ(QImage(QString::fromStdString((folder / "Forest 2025-03-07 09.05.png").string())).pixel(1, 1),
              0xff000000u);
    // Saved again within the minute, it replaces its own picture.
    EXPECT_EQ(KeepsakeFiles::save(filled(0xff0000ff), home.shelf(), "Forest 2025-03-07 09.05.png"), file);
    EXPECT_EQ(QImage(QString::fromStdString(file->string())).pixel(1, 1), 0xff0000ffu);
}

TEST(KeepsakeFiles, NothingPaintedMakesNoFolder)
{
    Home home;
    EXPECT_EQ(KeepsakeFiles::save(std::nullopt, home.shelf(), "Village x.png"), std::nullopt);
    EXPECT_EQ(KeepsakeFiles::save(QImage(), home.shelf(), "Village x.png"), std::nullopt);
    EXPECT_FALSE(fs::exists(home.path() / "Pictures"));
    EXPECT_TRUE(home.copied.empty());
}

TEST(KeepsakeFiles, AFailedWriteLeavesTheClipboardAlone)
{
    Home home;
    // "Pictures" is a file, so the keepsake folder cannot be made.
    std::ofstream(home.path() / "Pictures") << "not a folder";
    EXPECT_EQ(KeepsakeFiles::save(filled(0xff00ff00), home.shelf(), "Village x.png"), std::nullopt);
    EXPECT_TRUE(home.copied.empty());
}

}  // namespace
