#pragma once
// The finished village houses, one style per biome, each a canvas whose sides
// are whole multiples of 5 pixels so the build site can lay it block by block.
// Lit is the night look with warm windows. The painters use no clock and no
// outside randomness: the same arguments always give the same canvas.

#include "Biome.h"
#include "PixelCanvas.h"

namespace HouseArt {

// Snow: an igloo with its entrance tunnel, 35 × 30.
PixelCanvas igloo(bool lit);
// Desert: a two-storey adobe with a ladder and an awning, 35 × 35.
PixelCanvas adobe(bool lit);
// Jungle: a stepped stone temple with torches and vines, 35 × 40.
PixelCanvas temple(bool lit);
// Glowshroom: a mushroom house with a spotted cap, 35 × 40.
PixelCanvas mushroomHouse(bool lit);
// Crystal: a crystal spire on a rock, 30 × 50.
PixelCanvas spire(bool lit);
// Sky: a striped lighthouse on a cloud, 30 × 50.
PixelCanvas lighthouse(bool lit);
// Meadow, cherry and autumn: a timber cottage whose roof takes the biome's
// colours (pink for cherry, rust for autumn, red otherwise), 35 × 45.
PixelCanvas cottage(Biome biome, bool lit);

}  // namespace HouseArt
