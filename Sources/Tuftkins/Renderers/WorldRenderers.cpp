#include "Renderers/WorldRenderers.h"

#include "Overlay/OverlayStage.h"
#include "Renderers/Bonsai/BonsaiFX.h"
#include "Renderers/Eco/EcoFX.h"
#include "Renderers/Spectacle/SpectacleFX.h"

void installWorldRenderers(OverlayStage& stage, World& world, std::function<double()> now,
                           std::function<double()> jitter)
{
    stage.install(std::make_unique<SpectacleFX>(stage, world, now, jitter));
    stage.install(std::make_unique<BonsaiFX>(stage, world, now, jitter));
    stage.install(std::make_unique<EcoFX>(stage, world, std::move(now), std::move(jitter)));
}
