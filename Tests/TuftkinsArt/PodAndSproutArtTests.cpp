// The pod and corner painters, the sprouts and moss-garden sprites, the porch
// crops and the lift cloud, against their pictures.

#include "PainterPictures.h"
#include "PodArt.h"
#include "PorchArt.h"
#include "SkyArt.h"
#include "SproutArt.h"

#include <gtest/gtest.h>

namespace {

const std::initializer_list<PaletteEntry> podLegend = {
    {"b", 0x6B4428}, {"g", 0x8BD66A}, {"m", 0x5E9E46}, {"d", 0x3E7A34}, {"u", 0xE0B070}, {"p", 0xC98B4A},
    {"s", 0x9A6A3A}, {"w", 0x56627E}, {"v", 0x3B4660}, {"y", 0xFFF0B8}, {"o", 0xFFD36B}, {"z", 0xFFF7D6},
    {"f", 0xFF8FB1}, {"k", 0x5E3B22}, {"j", 0xE8C060}};

std::shared_ptr<const Image> podPicture(std::string_view windowTop, std::string_view windowBottom)
{
    const std::string top = std::string(".uu") + std::string(windowTop) + "ppppfp.";
    const std::string bottom = std::string(".up") + std::string(windowBottom) + "ppppmp.";
    return drawn({"......b.....", "......b.....", "..gggggggg..", ".mmmmdmmmmm.", "mgmmmmmmmgmm", "dddddddddddd",
                  "..uuuupppp..", ".ususpspsps.", top, bottom, ".spspspspsp.", ".ppppppppps.", ".sssskkssss.",
                  "..ssskkjss..", "...sskkss..."},
                 podLegend, Rim::plain, 0.62);
}

int differingPixels(const Image& a, const Image& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.pixels().size(); ++i)
        n += a.pixels()[i] != b.pixels()[i];
    return n;
}

}  // namespace

TEST(PodArt, ThePodMatchesItsPictureLitAndDarkAndOnlyTheWindowDiffers)
{
    const auto dark = PodArt::pod(false);
    const auto lit = PodArt::pod(true);
    EXPECT_EQ(hexRows(*dark), hexRows(*podPicture("ww", "vv")));
    EXPECT_EQ(hexRows(*lit), hexRows(*podPicture("yz", "oo")));
    EXPECT_EQ(differingPixels(*dark, *lit), 4);
    // Equal arguments give equal pixels, though each call paints anew.
    EXPECT_EQ(*PodArt::pod(true), *lit);
}

TEST(PodArt, BranchAndStumpMatchTheirPicturesAndTheStumpKeepsItsWhiteSpot)
{
    EXPECT_EQ(hexRows(*PodArt::branch()),
              hexRows(*drawn({"gmm.mmgm.gmmg.mg.....hg.", "llllllllllllllllmm.....h", "bbbbbbbbbbbbbbbblllll...",
                              "bbbbbbbbbbbbbbbbbbbbblll", ".........m..............", "..........h............."},
                             {{"b", 0x6B4428}, {"l", 0x8A5A35}, {"m", 0x5E9E46}, {"g", 0x8BD66A}, {"h", 0x6CC04A}},
                             Rim::plain, 0.66)));
    const auto stump = PodArt::stump();
    EXPECT_EQ(hexRows(*stump),
              hexRows(*drawn({"..........................", "......g......h....g.......", "....mmgmmgmmgmmgmmgmmg....",
                              ".....mttuumuuuumuuttm.....", "....knbbblnbblbnblbbnl....", "....klbbblbbblbbblbbbl....",
                              "....klbbblbbblbbblbbbl....", "g.g.klbbblbbblbbblbbbl....", ".g.gklbbblbbblbbblbbblrr..",
                              ".m.mklbbblbbblbbblbbbrxrr.", "..m.klbbblbbblbbblbbbls...", "..m.klbbblbbblbbblbbbls...",
                              "...bbbbbbbbbbbbbbbbbbbb...", ".llbbbbbbbbbbbbbbbbbbbbll."},
                             {{"b", 0x6B4428}, {"l", 0x8A5A35}, {"k", 0x553620}, {"t", 0xC79A62}, {"u", 0xE0B47E},
                              {"m", 0x5E9E46}, {"n", 0x4C8A3A}, {"g", 0x8BD66A}, {"h", 0x6CC04A}, {"s", 0xF2E6D0},
                              {"r", 0xD9534F}, {"x", 0xFFFFFF}},
                             Rim::keepWhite, 0.66)));
    EXPECT_EQ(stump->pixel(22, 9), 0xFFFFFFFFu);
    EXPECT_EQ(PodArt::stump().get(), stump.get());
}

TEST(SproutArt, StagesKindsNightAndTintGiveTheirPictures)
{
    using K = SproutArt::Kind;
    // Stage 0 is the same seedling for every kind.
    const auto seedling = SproutArt::image(K::daisy, 0, false, std::nullopt);
    EXPECT_EQ(*SproutArt::image(K::mushroom, 0, false, std::nullopt), *seedling);
    EXPECT_EQ(hexRows(*seedling),
              hexRows(*drawn({".........", ".........", ".........", ".........", ".........", ".........",
                              ".........", ".........", "...lgl...", "....g....", "....g...."},
                             {{"g", 0x5E9E46}, {"l", 0x8BD66A}}, Rim::keepWhite, 0.66)));
    // Stage 3 is growing, like 1.
    EXPECT_EQ(*SproutArt::image(K::berries, 3, false, std::nullopt), *SproutArt::image(K::berries, 1, false, std::nullopt));
    // The ripe daisy keeps its edge petals white by day; at night they turn blue-grey.
    const auto day = SproutArt::image(K::daisy, 2, false, std::nullopt);
    const auto night = SproutArt::image(K::daisy, 2, true, std::nullopt);
    EXPECT_EQ(day->pixel(3, 1), 0xFFFFFFFFu);
    EXPECT_EQ(night->pixel(3, 1), 0xFFD8DCE8u);
    EXPECT_EQ(night->pixel(4, 2), 0xFF000000u | (static_cast<std::uint32_t>(0xF5 * 0.72) << 16) |
                                      (static_cast<std::uint32_t>(0xB8 * 0.74) << 8) |
                                      static_cast<std::uint32_t>(0x2E * 0.85))
        << "the centre is dimmed after its outline";
    // A tint changes only the friend bloom, but each tint is its own entry.
    const auto tinted = SproutArt::image(K::daisy, 2, false, 0x123456);
    EXPECT_EQ(*tinted, *day);
    EXPECT_NE(tinted.get(), day.get());
    // The bloom's top petal, rimmed by the outline, in the tint or in pink without one.
    EXPECT_EQ(SproutArt::image(K::friendBloom, 2, false, 0x5FB8FF)->pixel(4, 0) & 0xFFFFFF,
              PixelCanvas::darken(0x5FB8FF, 0.66));
    EXPECT_EQ(SproutArt::image(K::friendBloom, 2, false, std::nullopt)->pixel(4, 0) & 0xFFFFFF,
              PixelCanvas::darken(0xFF8FB1, 0.66));
    EXPECT_EQ(SproutArt::image(K::daisy, 2, false, std::nullopt).get(), day.get());
    EXPECT_EQ(SproutArt::parseKind("friendBloom"), K::friendBloom);
    EXPECT_FALSE(SproutArt::parseKind("rose"));
}

TEST(SproutArt, FlagsCycleFiveColoursAndTheBlanketIsItsPicture)
{
    EXPECT_EQ(*SproutArt::winFlag(5), *SproutArt::winFlag(0));
    EXPECT_NE(SproutArt::winFlag(5).get(), SproutArt::winFlag(0).get());
    EXPECT_EQ(hexRows(*SproutArt::winFlag(3)),
              hexRows(*drawn({"p....", "pffff", "pfff.", "pd...", "p....", "p....", "p...."},
                             {{"p", 0x6B4428}, {"f", 0xB98CFF}, {"d", PixelCanvas::darken(0xB98CFF, 0.8)}},
                             Rim::plain, 0.6)));
    EXPECT_EQ(hexRows(*SproutArt::foldedBlanket()),
              hexRows(*drawn({"bbbbbbbb", "cllcllcl", "bbbbbbbb"}, {{"b", 0x7A8BC8}, {"l", 0x9AA8E0}, {"c", 0xF6EFDF}},
                             Rim::plain, 0.6)));
}

TEST(PorchArt, CropsAndTheBroomArePaintedOnceAndOtherNamesGiveNothing)
{
    const auto carrot = PorchArt::crop("carrot");
    ASSERT_TRUE(carrot);
    EXPECT_EQ(hexRows(*carrot), hexRows(*drawn({".l.l", "..l.", ".oo.", ".oO.", "..o.", "..o."},
                                               {{"l", 0x8BD66A}, {"o", 0xF28A2E}, {"O", 0xF2B060}})));
    EXPECT_EQ(PorchArt::crop("carrot").get(), carrot.get());
    const auto broom = PorchArt::crop("broom");
    ASSERT_TRUE(broom);
    EXPECT_EQ(broom->width(), 3);
    EXPECT_EQ(broom->height(), 7);
    for (const char* name : {"radish", "peas", "strawberry", "pumpkin", "tomato"})
        EXPECT_TRUE(PorchArt::crop(name)) << name;
    for (const char* name : {"apple", "", "Carrot", "sprout"})
        EXPECT_FALSE(PorchArt::crop(name)) << name;
}

TEST(SkyArt, TheLiftCloudMatchesItsPicture)
{
    EXPECT_EQ(hexRows(*SkyArt::liftCloud()),
              hexRows(*drawn({"..xxxbxxxxbbb..", ".xxbbxxxbbbbbb.", "xbccccccccccbd.", ".cccccccccccc..", "..dddddddddd..."},
                             {{"x", 0xFFFFFF}, {"b", 0xF4F7FF}, {"c", 0xE8EEFA}, {"d", 0xC9D6EE}}, Rim::plain, 0.8)));
    EXPECT_EQ(SkyArt::liftCloud().get(), SkyArt::liftCloud().get());
}
