// The sky and the weather: gliding leaves, the kite, grove spirits, gusts,
// seasonal drift, rain, snow and falling leaves, and the spectacle's shards
// and petals. Not drawn yet: the passes keep their tables empty.

#include "Renderers/Spectacle/SpectacleFX.h"

void SpectacleFX::renderGliders() {}

void SpectacleFX::renderKite() {}

void SpectacleFX::renderSpirits() {}

void SpectacleFX::renderWind() {}

void SpectacleFX::renderSeason() {}

void SpectacleFX::renderWeather() {}

void SpectacleFX::renderSpectacle() {}

void SpectacleFX::handle(const std::vector<SpectacleEvent>&) {}
