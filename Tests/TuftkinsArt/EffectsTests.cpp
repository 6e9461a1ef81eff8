#include "Effects.h"
#include "PropArt.h"
#include "SkyArt.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rows = std::vector<std::string>;
using Accessor = const std::shared_ptr<const Image>& (*)();

TEST(Effects, HeartMatchesItsRowsPixelForPixel)
{
    const Image& heart = *Effects::heart();
    EXPECT_EQ(picture(heart, {{0xFF5E7E, 'r'}, {0xFFD1DC, 'R'}}),
              (Rows{".rr.rr.", "rRRrrrr", "rRrrrrr", ".rrrrr.", "..rrr..", "...r..."}));
    EXPECT_EQ(heart.pixel(1, 1), 0xFFFFD1DCu);
    EXPECT_EQ(heart.pixel(0, 0), 0u);
    EXPECT_EQ(heart.pixel(3, 0), 0u);
    EXPECT_EQ(heart.pixel(6, 0), 0u);
}

TEST(Effects, BubbleIsHollowButForItsHighlight)
{
    EXPECT_EQ(picture(*Effects::bubble(), {{0x8FD3F0, 'b'}, {0xFFFFFF, 'W'}}),
              (Rows{".bb.", "bW.b", "b..b", ".bb."}));
}

TEST(Effects, SameCharacterMeansEachSpritesOwnColour)
{
    // "o" is dark brown in the bang and orange in the autumn leaf.
    EXPECT_EQ(picture(*Effects::smallBang(), {{0x5A2A10, 'o'}, {0xFFD23D, 'Y'}}),
              (Rows{"oYo", "oYo", "...", "oYo"}));
    EXPECT_EQ(picture(*Effects::leaf2(), {{0xE8784A, 'o'}, {0xFFC08A, 'O'}}), (Rows{"..oo", ".oOo", "oOo.", "o..."}));
    EXPECT_EQ(picture(*ClaudeIcons::flag(), {{0x6B4428, 'k'}, {0xE8574A, 'r'}}),
              (Rows{"krr.", "krrr", "krr.", "k...", "k..."}));
}

TEST(Effects, PixelsWritesListedCharactersOpaqueAndTheRestClear)
{
    auto image = Effects::pixels({"a.b", "c a"}, {{"a", 0x102030}, {"b", 0x000000}, {"z", 0xFFFFFF}});
    ASSERT_EQ(image->width(), 3);
    ASSERT_EQ(image->height(), 2);
    EXPECT_EQ(image->pixels(), (std::vector<std::uint32_t>{0xFF102030, 0, 0xFF000000, 0, 0, 0xFF102030}));
}

TEST(Effects, PixelsTakesItsWidthFromTheFirstRow)
{
    // A shorter row leaves the rest of its image row clear; a longer one is cut
    // at the first row's width instead of running into the next row.
    auto image = Effects::pixels({"aa", "a", "aaaa", "a"}, {{"a", 0x102030}});
    EXPECT_EQ(picture(*image, {{0x102030, 'a'}}), (Rows{"aa", "a.", "aa", "a."}));

    auto none = Effects::pixels(std::span<const std::string_view>{}, std::span<const PaletteEntry>{});
    EXPECT_TRUE(none->isEmpty());
}

TEST(Effects, ConstantsAreBuiltOnceAndShared)
{
    EXPECT_EQ(Effects::heart().get(), Effects::heart().get());
    EXPECT_EQ(SkyArt::seedBall().get(), SkyArt::seedBall().get());
    EXPECT_EQ(&PropArt::butterflies(), &PropArt::butterflies());
    // A fresh painting draws the same pixels as the shared copy.
    EXPECT_EQ(*Effects::paint(Effects::Sprite::zzz), *Effects::zzz());
    EXPECT_NE(Effects::paint(Effects::Sprite::zzz).get(), Effects::zzz().get());
}

TEST(Effects, ConstantsAreSharedAcrossThreadsTouchingThemFirst)
{
    const Image* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = ClaudeIcons::paperBird().get(); });
    for (auto& t : threads)
        t.join();
    for (const Image* image : seen)
        EXPECT_EQ(image, ClaudeIcons::paperBird().get());
}

TEST(Effects, EveryFixedSpriteHasItsSize)
{
    struct Case {
        const char* name;
        Accessor sprite;
        int w;
        int h;
        std::optional<Effects::Sprite> id;  // none for the sky sprites
    };
    using S = Effects::Sprite;
    const Case cases[] = {
        {"heart", Effects::heart, 7, 6, S::heart},
        {"smallHeart", Effects::smallHeart, 3, 3, S::smallHeart},
        {"bang", Effects::bang, 4, 10, S::bang},
        {"star", Effects::star, 5, 5, S::star},
        {"smallStar", Effects::smallStar, 3, 3, S::smallStar},
        {"dust", Effects::dust, 4, 4, S::dust},
        {"note", Effects::note, 4, 6, S::note},
        {"note2", Effects::note2, 5, 5, S::note2},
        {"flame", Effects::flame, 4, 4, S::flame},
        {"flame2", Effects::flame2, 3, 3, S::flame2},
        {"smoke", Effects::smoke, 4, 4, S::smoke},
        {"snow", Effects::snow, 3, 3, S::snow},
        {"rain", Effects::rain, 2, 3, S::rain},
        {"petal", Effects::petal, 3, 3, S::petal},
        {"leaf", Effects::leaf, 4, 4, S::leaf},
        {"leaf2", Effects::leaf2, 4, 4, S::leaf2},
        {"seed", Effects::seed, 3, 3, S::seed},
        {"pollen", Effects::pollen, 3, 3, S::pollen},
        {"steam", Effects::steam, 4, 3, S::steam},
        {"cloud", Effects::cloud, 5, 3, S::cloud},
        {"bubble", Effects::bubble, 4, 4, S::bubble},
        {"ink", Effects::ink, 4, 4, S::ink},
        {"sparkle", Effects::sparkle, 5, 5, S::sparkle},
        {"smallBang", Effects::smallBang, 3, 4, S::smallBang},
        {"zzz", Effects::zzz, 4, 4, S::zzz},
        {"paperBird", ClaudeIcons::paperBird, 5, 4, S::paperBird},
        {"flag", ClaudeIcons::flag, 4, 5, S::flag},
        {"shard", SkyArt::shard, 5, 5, std::nullopt},
        {"seedBall", SkyArt::seedBall, 5, 5, std::nullopt},
    };
    EXPECT_EQ(std::size(cases), static_cast<std::size_t>(Effects::spriteCount) + 2);
    for (const Case& c : cases) {
        const Image& image = *c.sprite();
        EXPECT_EQ(image.width(), c.w) << c.name;
        EXPECT_EQ(image.height(), c.h) << c.name;
        // Every sprite shows something, and only opaque or clear pixels.
        bool painted = false;
        for (std::uint32_t p : image.pixels()) {
            EXPECT_TRUE(p == 0 || Image::alphaOf(p) == 255) << c.name;
            painted = painted || p != 0;
        }
        EXPECT_TRUE(painted) << c.name;
        if (c.id) {
            EXPECT_EQ(*Effects::paint(*c.id), image) << c.name;
        }
    }
    for (const auto& butterfly : PropArt::butterflies()) {
        EXPECT_EQ(butterfly->width(), 3);
        EXPECT_EQ(butterfly->height(), 3);
    }
}

TEST(SkyArt, ShardIsAWhiteRimmedGoldDiamond)
{
    EXPECT_EQ(picture(*SkyArt::shard(), {{0xFFFFFF, 'w'}, {0xFFE45C, 'Y'}}),
              (Rows{"..w..", ".wYw.", "wYYYw", ".wYw.", "..w.."}));
}

TEST(SkyArt, SeedBallIsALitBlob)
{
    EXPECT_EQ(picture(*SkyArt::seedBall(), {{0xE2B45A, 'b'}, {0xFFE7A6, 'L'}, {0x9C6E2A, 's'}}),
              (Rows{".LLb.", "LLbbb", "Lbbbb", "bbbbs", ".sss."}));
}

}  // namespace
