// The home and wildlife passes. Each comes with its own props (the doorway
// log, pantry, barrel, basket lift, patch, mailbox, lanterns, hive, season
// dressing, jar, vane, cake, critters, birds and shooting stars); until then
// a pass draws nothing.

#include "Renderers/Eco/EcoFX.h"

void EcoFX::renderLog(bool /*peerOnline*/) {}
void EcoFX::renderCritters() {}
void EcoFX::renderBirds() {}
void EcoFX::renderPantry() {}
void EcoFX::renderBarrel() {}
void EcoFX::renderBasket() {}
void EcoFX::renderPatch() {}
void EcoFX::renderMailbox() {}
void EcoFX::renderMailPanel() {}
void EcoFX::renderLanterns() {}
void EcoFX::renderHive() {}
void EcoFX::renderSeason() {}
void EcoFX::renderJar() {}
void EcoFX::renderVane() {}
void EcoFX::renderBirthday() {}
void EcoFX::renderShootingStars() {}
