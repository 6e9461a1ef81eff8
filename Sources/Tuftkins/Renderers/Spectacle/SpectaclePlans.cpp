// The coding agent's plan boards and backpacks, and the project pods. Not
// drawn yet: the passes keep their tables empty.

#include "Renderers/Spectacle/SpectacleFX.h"

void SpectacleFX::renderPlans() {}

void SpectacleFX::renderPods() {}

void SpectacleFX::handle(const std::vector<ClaudePlanEvent>&) {}
