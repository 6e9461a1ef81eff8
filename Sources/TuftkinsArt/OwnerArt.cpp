#include "OwnerArt.h"

#include "Effects.h"

namespace OwnerArt {

std::shared_ptr<const Image> pennant(std::uint32_t colour)
{
    return Effects::pixels({"kcc..", "kcccc", "kcc..", "k....", "k...."},
                           {{"k", 0x5E3B22}, {"c", colour & 0xFFFFFF}});
}

}  // namespace OwnerArt
