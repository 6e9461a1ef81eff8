// What is shown over creatures: moods and waiting lanterns, held tools and
// crowns, the cursor-lift cloud, carried items and mowing puffs. Not drawn
// yet: the passes keep their tables empty.

#include "Renderers/Spectacle/SpectacleFX.h"

void SpectacleFX::renderMoods() {}

void SpectacleFX::renderHeldProps() {}

void SpectacleFX::renderLift() {}

void SpectacleFX::renderCarried() {}
