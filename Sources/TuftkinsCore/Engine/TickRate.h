#pragma once
// The frames a second a creature's own state asks for: 60 while it is
// airborne, dragged, flying or running, 24 while it does anything else but
// idle or sleep, 12 then. The world steps at the fastest of its creatures'
// (World::desiredTickRate); the overlay shows each one at its own.

class Creature;

double creatureTickRate(const Creature& c);
