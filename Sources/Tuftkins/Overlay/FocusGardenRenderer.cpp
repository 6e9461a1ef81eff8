#include "Overlay/FocusGardenRenderer.h"

#include "Engine/World.h"
#include "FocusGardenArt.h"
#include "Overlay/OverlayGeometry.h"
#include "Overlay/OverlayStage.h"
#include "Overlay/Picture.h"

namespace {
// The planter as a picture, from what it shows.
std::shared_ptr<const Image> planterPicture(const std::vector<FocusGardenArt::PlantLook>& plants,
                                            const std::optional<FocusGardenArt::Growing>& growing, bool thirsty)
{
    return FocusGardenArt::planter(plants, growing, thirsty).image();
}

// Points per planter pixel.
constexpr double planterPixelScale = 3;
// The planter's left edge lies this far from the floor's left end.
constexpr double planterLeftInset = 18;
}  // namespace

FocusGardenRenderer::FocusGardenRenderer(OverlayStage& overlay, World& world, std::function<double()> now)
    : overlay_(overlay), world_(world), now_(std::move(now))
{
}

std::optional<Vec2> FocusGardenRenderer::anchor() const
{
    if (!model || (model->garden.plants.empty() && !model->run))
        return std::nullopt;
    for (const Surface& s : world_.surfaces)
        if (s.kind == Surface::Kind::floor && s.ownerID == -1)
            return Vec2{s.minX + planterLeftInset + FocusGardenArt::width * planterPixelScale / 2, s.y};
    return std::nullopt;
}

void FocusGardenRenderer::render()
{
    const auto at = anchor();
    const auto& screens = overlay_.screenRefs();
    if (!at || screens.empty()) {
        if (layer_)
            layer_->removeFromSuperlayer();
        layer_.reset();
        picture_.clear();
        return;
    }
    const std::size_t si = overlay_.screenIndex(*at);
    if (!layer_) {
        layer_ = stage::Layer::make();
        layer_->setName("focus garden");
        layer_->setSmoothScaling(false);
        layer_->setAnchorPoint({0.5, 0});
        layer_->setZPosition(1.35);
        stage::Animation pop =
            stage::Animation::keyframe("transform.scale", {0.1, 1.1, 0.96, 1.0}, {}, 0.6);
        pop.beginTime = now_();
        stage::paceAsEffect(pop);
        overlay_.stage().add(layer_, "pop", std::move(pop));
    }
    overlay_.attach(layer_, si);

    // The garden holds at most eight plants: looking at all of them each
    // frame costs next to nothing, and no change to them can be missed.
    std::vector<FocusGardenArt::PlantLook> plants;
    plants.reserve(model->garden.plants.size());
    for (const FocusPlant& p : model->garden.plants)
        plants.push_back({p.kind, p.stage});
    std::optional<FocusGardenArt::Growing> growing;
    if (model->run)
        growing = FocusGardenArt::Growing{model->run->kind, model->run->stage(), model->waiting};
    if (const auto image = repaint(picture_, &planterPicture, plants, growing, thirsty())) {
        layer_->setContents(*image);
        layer_->setBounds({0, 0, (*image)->width() * planterPixelScale, (*image)->height() * planterPixelScale});
    }
    const Rect& frame = screens[si].frame;
    const stage::Point position{OverlayGeometry::roundPoint(at->x - frame.x),
                                OverlayGeometry::roundPoint(at->y - frame.y)};
    if (layer_->position() != position)
        layer_->setPosition(position);
}

void FocusGardenRenderer::burst(const std::vector<std::shared_ptr<const Image>>& images)
{
    const auto at = anchor();
    const auto& screens = overlay_.screenRefs();
    if (!at || screens.empty())
        return;
    const std::size_t si = overlay_.screenIndex(*at);
    const Rect& frame = screens[si].frame;
    overlay_.burst(images, si, {at->x - frame.x, at->y - frame.y + 30}, 8, {-80, 80}, {10, 60}, 1.1);
}
