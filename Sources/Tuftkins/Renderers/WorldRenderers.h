#pragma once
// The renderers that draw the world's features on the overlay's stage: the
// spectacle (the troupe's makings and doings), the bonsai and the eco
// renderer (the home, wildlife and work sites). The program and the tests
// that want the world drawn hand this to the stage they make.

#include <functional>

class OverlayStage;
class World;

void installWorldRenderers(OverlayStage& stage, World& world, std::function<double()> now,
                           std::function<double()> jitter);
