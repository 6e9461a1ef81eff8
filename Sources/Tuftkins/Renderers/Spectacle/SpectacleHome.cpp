// The homes at the screen's edges: the hanging home in the notch with its
// hammock, corner branches and stumps, the nest hut and the leaf swing. Not
// drawn yet: the passes keep their tables empty.

#include "Renderers/Spectacle/SpectacleFX.h"

void SpectacleFX::renderNotch() {}

void SpectacleFX::renderCornerBranch() {}

void SpectacleFX::renderCornerStumps() {}

void SpectacleFX::renderTopStructures() {}
