// The village and what the troupe builds and explores: the
// ferry, the merchant, houses and their islands, bridges, stairs, rails,
// expeditions, route lines and grapple ropes, with their events. Not drawn
// yet: the passes keep their tables empty.

#include "Renderers/Spectacle/SpectacleFX.h"

void SpectacleFX::renderMerchant() {}

void SpectacleFX::renderVillage() {}

void SpectacleFX::handle(const std::vector<MerchantEvent>&) {}

void SpectacleFX::describeHouse(std::int64_t) {}
