#include "OwnerArt.h"

#include "Effects.h"

#include <array>

namespace OwnerArt {

std::shared_ptr<const Image> pennant(std::uint32_t colour)
{
    return Effects::pixels({"kcc..", "kcccc", "kcc..", "k....", "k...."},
                           {{"k", 0x5E3B22}, {"c", colour & 0xFFFFFF}});
}

std::uint32_t color(std::string_view owner)
{
    static constexpr std::array<std::uint32_t, 8> colours{0xE8574A, 0x3F7FE0, 0x5DBB46, 0xF2C94C,
                                                          0xB57AF2, 0xF07AA6, 0x3FC0B0, 0xE8862C};
    std::uint32_t h = 0;
    // Decode UTF-8 to scalars; a stray byte counts as itself.
    for (std::size_t i = 0; i < owner.size();) {
        const auto b = static_cast<unsigned char>(owner[i]);
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        std::uint32_t scalar = extra == 0 ? b : b & (0x3Fu >> extra);
        if (i + static_cast<std::size_t>(extra) >= owner.size()) {
            extra = 0;
            scalar = b;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(owner[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                extra = 0;
                scalar = b;
                break;
            }
            scalar = (scalar << 6) | (c & 0x3Fu);
        }
        i += 1 + static_cast<std::size_t>(extra);
        h = h * 31 + scalar;
    }
    return colours[h % 8];
}

}  // namespace OwnerArt
