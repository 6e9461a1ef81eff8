// Moss, vines and pads on the windows, sprouts, and their events. Not drawn
// yet: the passes keep their tables empty.

#include "Renderers/Spectacle/SpectacleFX.h"

void SpectacleFX::renderMoss() {}

void SpectacleFX::handle(const std::vector<MossEvent>&) {}

void SpectacleFX::handle(const std::vector<SproutEvent>&) {}
