#include "PainterPictures.h"
#include "PropArt.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct WorkProp {
    const char* name;
    std::function<std::shared_ptr<const Image>()> read;
    std::shared_ptr<const Image> expected;
};

std::vector<WorkProp> workProps()
{
    const std::initializer_list<PaletteEntry> birdColours = {{"b", 0x6F8FA6}, {"k", 0x2B2620}, {"o", 0xFFB35C}};
    return {
        {"ladybug", PropArt::ladybug, drawn({".k.", "rkr", "rrr"}, {{"r", 0xE8343F}, {"k", 0x2B2620}})},
        {"aphid", PropArt::aphid, drawn({"ak", "aa"}, {{"a", 0x9ACD32}, {"k", 0x2B2620}})},
        {"firefly", PropArt::firefly, drawn({"y"}, {{"y", 0xF7FF9C}})},
        {"shooting star", PropArt::shootingStar,
         drawn({"....x", "..xYx", "xxY.."}, {{"x", 0xFFFFFF}, {"Y", 0xFFF6B0}})},
        {"watering can", PropArt::wateringCan,
         drawn({"......bb...", ".bbbbbbb...", "bBBBBBBb...", "bBBBBBBbbbb", "bBBBBBBb..b", ".bbbbbb...."},
               {{"b", 0x3F8CC9}, {"B", 0x6FB8F0}})},
        {"spring mushroom", PropArt::springMushroom,
         drawn({"...rrrrrr...", ".rrxrrrrxrr.", "rrrrrxrrrrrr", "rxrrrrrrrxrr", "ssssssssssss", "....ssss....",
                "....ssss....", "...ssssss..."},
               {{"r", 0xE8343F}, {"x", 0xFFFFFF}, {"s", 0xF4EAD8}})},
        {"cabin", PropArt::cabin,
         drawn({".......rr.......", "......rRRr......", ".....rRRRRr.....", "....rRRRRRRr....", "...rRRRRRRRRr...",
                "..rRRRRRRRRRRr..", ".rrrrrrrrrrrrrr.", "..aaaaaaaaaaaa..", "..aabbaaaakkaa..", "..aabbaaaakkaa..",
                "..aaaaaaaakkaa..", "..aaaaaaaakkaa..", "..dddddddddddd.."},
               {{"r", 0xB8463E}, {"R", 0xD8645A}, {"a", 0xD9A066}, {"b", 0xFFE9A8}, {"k", 0x6E4A26},
                {"d", 0x7A5230}})},
        {"lantern", PropArt::lantern,
         drawn({"..d..", "..d..", "..d..", ".ddd.", "dyYyd", "dYYYd", "dyYyd", ".ddd."},
               {{"d", 0x4A3424}, {"y", 0xFFC94A}, {"Y", 0xFFF2B0}})},
        {"bird 0", [] { return PropArt::bird()[0]; }, drawn({"..k.", ".bbo", "bbb.", ".b.."}, birdColours)},
        {"bird 1", [] { return PropArt::bird()[1]; }, drawn({"b..b", ".bbo", "bbb.", "...."}, birdColours)},
        {"rainbow", PropArt::rainbow,
         drawn({"..............................",
                "..........rrrrrrrrrr..........",
                "........rroooooooooorr........",
                "......rrooyyyyyyyyyyoorr......",
                ".....rooyyggggggggggyyoor.....",
                "....rooyggbbbbbbbbbbggyoor....",
                "...rooyggbbvvvvvvvvbbggyoor...",
                "..rroygbbvv........vvbbgyorr..",
                "..royggbv............vbggyor..",
                ".royygbv..............vbgyyor.",
                ".roygbvv..............vvbgyor.",
                ".roygbv................vbgyor.",
                "roygbvv................vvbgyor",
                "roygbv..................vbgyor",
                "roygbv..................vbgyor",
                "roygbv..................vbgyor"},
               {{"r", 0xFF6F7E}, {"o", 0xFFB35C}, {"y", 0xFFE066}, {"g", 0x8FD6A2}, {"b", 0x6FB8F0},
                {"v", 0xA98BEA}})},
        {"maple seed", PropArt::mapleSeed,
         drawn({"abbb...........bbba",
                ".caabbb.....bbbaac.",
                "..aacaabddbbaacaa..",
                "....aaadeeecaaa....",
                ".......eeee........",
                "........ef.........",
                ".........f.........",
                ".........f.........",
                ".........f........."},
               {{"a", 0xD9A25E}, {"b", 0xF0C987}, {"c", 0xA8743E}, {"d", 0xB07A47}, {"e", 0x8A5A35},
                {"f", 0x6B8A3A}},
               Rim::plain, 0.7)},
    };
}

TEST(PropArtSprites, WorkPropsMatchTheirArtAndAreBuiltOnce)
{
    for (const WorkProp& prop : workProps()) {
        auto first = prop.read();
        ASSERT_TRUE(first) << prop.name;
        EXPECT_EQ(hexRows(*first), hexRows(*prop.expected)) << prop.name;
        EXPECT_EQ(prop.read().get(), first.get()) << prop.name;
    }
}

}  // namespace
