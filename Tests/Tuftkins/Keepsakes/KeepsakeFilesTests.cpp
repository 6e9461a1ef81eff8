#include "Keepsakes/KeepsakeFiles.h"

#include "KeepsakeFixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <fstream>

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
