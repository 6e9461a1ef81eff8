// The gardens: picnics, flags, ducks and summary boards, and their events.
// Not drawn yet: the pass keeps its tables empty.

#include "Renderers/Spectacle/SpectacleFX.h"

void SpectacleFX::renderGarden2() {}

void SpectacleFX::handle(const std::vector<GardenEvent>&) {}
