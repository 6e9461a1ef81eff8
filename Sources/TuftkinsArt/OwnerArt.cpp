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
    // Decodes UTF-8 by its lead bytes; a stray continuation byte counts as a
    // scalar of its own, so every name still hashes to one of the colours.
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < owner.size();) {
        const auto lead = static_cast<unsigned char>(owner[i]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::uint32_t scalar = length == 1 ? lead : lead & (0x7Fu >> length);
        std::size_t k = 1;
        for (; k < length && i + k < owner.size(); ++k) {
            const auto next = static_cast<unsigned char>(owner[i + k]);
            if ((next & 0xC0) != 0x80)
                break;
            scalar = (scalar << 6) | (next & 0x3Fu);
        }
        h = h * 31 + scalar;
        i += k;
    }
    return colours[h % 8];
}

}  // namespace OwnerArt
