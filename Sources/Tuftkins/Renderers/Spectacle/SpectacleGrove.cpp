// The grove: its plants with their brackets and glows, their events and the
// captions they float, fireflies and play balls. Not drawn yet: the passes
// keep their tables empty.

#include "Renderers/Spectacle/SpectacleFX.h"

void SpectacleFX::renderGrove() {}

void SpectacleFX::renderFireflies() {}

void SpectacleFX::renderBalls() {}

void SpectacleFX::handle(const std::vector<GroveEvent>&) {}

void SpectacleFX::describePlant(std::int64_t) {}
