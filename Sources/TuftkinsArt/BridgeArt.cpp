#include "BridgeArt.h"

#include "Effects.h"

namespace BridgeArt {

const std::shared_ptr<const Image>& plank()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({"wwwww", "ddddd"}, {{"w", 0xC98B4A}, {"d", 0x8A5A35}});
    return image;
}

const std::shared_ptr<const Image>& hook()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({"k...k", ".k.kg", "..k..", "..k.."}, {{"k", 0x7A5232}, {"g", 0x6CC04A}});
    return image;
}

}  // namespace BridgeArt
