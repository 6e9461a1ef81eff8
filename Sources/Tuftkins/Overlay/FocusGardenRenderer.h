#pragma once
// The focus garden's planter on the floor at the left of the first screen:
// redrawn only when what it shows changes (a plant, the seedling, the
// garden turning thirsty), popping up whenever it appears, with bursts
// flying up from it.

#include "Care/Care.h"
#include "Engine/Geometry.h"
#include "Image.h"
#include "Overlay/Picture.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OverlayStage;
class World;
namespace stage {
class Layer;
}

class FocusGardenRenderer {
public:
    FocusGardenRenderer(OverlayStage& overlay, World& world, std::function<double()> now);

    const FocusPlanter* model = nullptr;
    std::function<bool()> thirsty = [] { return false; };

    // The planter's bottom centre in world coordinates; none with nothing
    // to show or no floor of the first screen.
    std::optional<Vec2> anchor() const;
    // Per frame: places, redraws or removes the planter.
    void render();
    void burst(const std::vector<std::shared_ptr<const Image>>& images);
    const std::shared_ptr<stage::Layer>& layer() const { return layer_; }

private:
    OverlayStage& overlay_;
    World& world_;
    std::function<double()> now_;
    std::shared_ptr<stage::Layer> layer_;
    PictureKey picture_;
};
