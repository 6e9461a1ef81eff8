#include "AdventureArt.h"
#include "BridgeArt.h"
#include "BuildArt.h"
#include "PainterPictures.h"
#include "StoryArt.h"
#include "TerrainArt.h"
#include "WeatherArt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using ConstantReader = std::function<const std::shared_ptr<const Image>&()>;

struct Constant {
    const char* name;
    ConstantReader read;
    std::shared_ptr<const Image> expected;
};

std::vector<Constant> sceneConstants()
{
    return {
        {"plank", BridgeArt::plank, drawn({"wwwww", "ddddd"}, {{"w", 0xC98B4A}, {"d", 0x8A5A35}})},
        {"hook", BridgeArt::hook, drawn({"k...k", ".k.kg", "..k..", "..k.."}, {{"k", 0x7A5232}, {"g", 0x6CC04A}})},
        {"sun", WeatherArt::sun,
         drawn({"..y..", ".yYy.", "yYYYy", ".yYy.", "..y.."}, {{"y", 0xFFC845}, {"Y", 0xFFF3A0}})},
        {"block", WeatherArt::block, drawn({"wwww", "wddw", "wwww"}, {{"w", 0xC98B4A}, {"d", 0xA9743F}})},
        {"scroll", WeatherArt::scroll,
         drawn({"kwwwk", ".www.", ".www.", "kwwwk"}, {{"k", 0xC98B4A}, {"w", 0xFFF6DA}})},
        {"pot", StoryArt::pot,
         drawn({".kkkkk.", "kpppppk", "kpppppk", ".kkkkk.", "..f.f..", ".fFfFf."},
               {{"k", 0x3A3A44}, {"p", 0x5A5A68}, {"f", 0xFF9A3A}, {"F", 0xFFE45C}})},
        {"pebble", AdventureArt::pebble, drawn({".gg.", "gGgg", ".gg."}, {{"g", 0x9C9488}, {"G", 0xC9C2B4}})},
        // Painted: the blades, wheels and bodies below were worked out from the
        // ellipse rule by hand, apart from the painters.
        {"glider leaf", StoryArt::gliderLeaf,
         drawn({"......hhhh......",
                "..hhhhhhllllll..",
                ".mmmmmmmmmmmmmmm",
                ".llllllllllllll.",
                "..sssssstsssss..",
                "......ssts......",
                "........t......."},
               {{"l", 0x6CC04A}, {"h", 0xA6E36E}, {"s", 0x3F8A3A}, {"m", 0x3E7A34}, {"t", 0x6B4428}}, Rim::plain)},
        {"lantern", AdventureArt::lantern,
         drawn({"..ccc..", ".lllbb.", "lllbbbb", "llbbbbb", "bbbbbbb", "bbbbbss", ".sssss.", "..sss..", "..ccc.."},
               {{"b", 0xFF9A4A}, {"l", 0xFFE09A}, {"s", 0xE0703A}, {"c", 0x8A5A35}})},
        {"pulley", TerrainArt::pulley,
         drawn({"..h.h..", "...h...", "...h...", ".aaaaa.", "cdcdcdc", ".llbbb.", ".lbbbb.", ".bbbbs.", "..sss.."},
               {{"b", 0xD9A25E}, {"l", 0xF0C987}, {"s", 0xB07A3E}, {"a", 0x7A5232}, {"c", 0x8A5A35}, {"d", 0x6B4428},
                {"h", 0x6B8A3A}},
               Rim::plain)},
        {"zip post", TerrainArt::zipPost,
         drawn({"DDDgD", ".DppL", ".Dpp.", "gDpp.", ".Dpp.", ".Dpp.", ".Dpp.", ".Dpp.", ".Dpp.", ".Dpp."},
               {{"D", 0x5E3B22}, {"p", 0x8A5A35}, {"g", 0x6CC04A}, {"L", 0x8BD66A}}, Rim::plain)},
    };
}

TEST(SceneSprites, ConstantsMatchTheirArtAndAreBuiltOnce)
{
    for (const Constant& c : sceneConstants()) {
        const std::shared_ptr<const Image>& first = c.read();
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(hexRows(*first), hexRows(*c.expected)) << c.name;
        EXPECT_EQ(c.read().get(), first.get()) << c.name;
    }
}

TEST(SceneSprites, RainbowBandsRunFromTheRimInward)
{
    const Image& rainbow = *WeatherArt::rainbow();
    ASSERT_EQ(rainbow.width(), 40);
    ASSERT_EQ(rainbow.height(), 21);
    EXPECT_EQ(WeatherArt::rainbow().get(), &rainbow);
    const auto at = [&](int x, int y) { return rainbow.pixel(x, 20 - y); };  // y up from the bottom row
    // The bottom-centre pixels lie half a pixel from the centre: inside every band.
    EXPECT_EQ(at(19, 0), 0u);
    EXPECT_EQ(at(20, 0), 0u);
    // The corner lies 19.5 out: red, whose band is two pixels wide.
    EXPECT_EQ(at(0, 0), 0xFFFF6B6Bu);
    EXPECT_EQ(at(39, 0), 0xFFFF6B6Bu);
    // Down the middle column from the top: red, red, then one pixel per band, then clear.
    const std::uint32_t column[] = {0xFF6B6B, 0xFF6B6B, 0xFFB45C, 0xFFE45C, 0x7BD66A, 0x5FB8FF, 0xB98CFF, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(at(19, 20 - i) & 0xFFFFFF, column[i]) << "row " << i << " from the top";
    for (int y = 0; y <= 13; ++y)
        EXPECT_EQ(at(19, y), 0u) << y;
}

TEST(BuildArt, SpriteKeysStartWithTheRawText)
{
    EXPECT_EQ(BuildArt::spriteKey(Biome::glowshroom, true), "glowshroom-true");
    EXPECT_EQ(BuildArt::spriteKey(Biome::sky, false), "sky-false");
}

}  // namespace
