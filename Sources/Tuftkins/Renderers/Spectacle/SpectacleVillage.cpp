// The village and what the troupe builds and explores: the
// ferry, the merchant, houses and their islands, bridges, stairs, rails,
// expeditions, route lines and grapple ropes, with their events. Not drawn
// yet: the passes keep their tables empty.

#include "Renderers/Spectacle/SpectacleFX.h"

void SpectacleFX::renderFerry() {}

void SpectacleFX::renderMerchant() {}

void SpectacleFX::renderVillage() {}

void SpectacleFX::renderBridges() {}

void SpectacleFX::renderStairs() {}

void SpectacleFX::renderRails() {}

void SpectacleFX::renderExpeditions() {}

void SpectacleFX::renderRoutes() {}

void SpectacleFX::renderRopes() {}

void SpectacleFX::handle(const std::vector<BuildEvent>&) {}

void SpectacleFX::handle(const std::vector<TerrainEvent>&) {}

void SpectacleFX::handle(const std::vector<ExpeditionEvent>&) {}

void SpectacleFX::handle(const std::vector<TeamEvent>&) {}

void SpectacleFX::handle(const std::vector<MerchantEvent>&) {}

void SpectacleFX::handle(const std::vector<AdventureEvent>&) {}

void SpectacleFX::describeHouse(std::int64_t) {}
