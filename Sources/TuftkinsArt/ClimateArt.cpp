#include "ClimateArt.h"

#include "CanvasRows.h"
#include "PixelCanvas.h"
#include "TextRows.h"

#include <array>
#include <string_view>

namespace ClimateArt {

const std::shared_ptr<const Image>& leafUmbrella()
{
    static const std::shared_ptr<const Image> sprite = [] {
        // The blade arches over the left and drops at the tip; dark underside
        // edges, pale vein flecks and the stalk are part of the rows.
        static constexpr std::array<std::string_view, 15> rows{
            "......glllllvdl..d.......", ".....lvlldlllllllvg..d...", "..glldlgdggddddddlll.....",
            "..lllgdddsddgggdddddd....", ".lldddgdgsgddddddddddl...", "ldddggdddsddddddddddddg..",
            "dddddddddsdd........ddd..", ".dddddddds............dl.", ".........s.............dl",
            ".........s..............d", ".........ss..............", "..........s..............",
            "..........s..............", "..........s..............", "..........s..............",
        };
        static constexpr std::array<std::pair<char, std::uint32_t>, 5> colours{
            {{'g', 0x5E9E46}, {'l', 0x7CC55F}, {'d', 0x3E7A34}, {'v', 0xA9DC82}, {'s', 0x6B8A3A}}};
        PixelCanvas canvas(25, 15);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t x = 0; x < rows[r].size(); ++x)
                for (const auto& [ch, colour] : colours)
                    if (rows[r][x] == ch)
                        canvas.set(static_cast<int>(x), static_cast<int>(rows.size() - 1 - r), colour);
        canvas.outline(0.7);
        return canvas.image();
    }();
    return sprite;
}

const std::shared_ptr<const Image>& splash()
{
    static const auto sprite = [] {
        static constexpr std::string_view rows[] = {"...a...", "a..a..a", ".a...a.", "..bbb.."};
        static constexpr PaletteEntry palette[] = {{"a", 0xCFE6FA}, {"b", 0x9CC4EA}};
        return CanvasRows::canvas(rows, palette).image();
    }();
    return sprite;
}

}  // namespace ClimateArt
