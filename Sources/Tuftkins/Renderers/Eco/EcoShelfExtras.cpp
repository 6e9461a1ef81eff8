// What five shelf styles carry beyond the shelf picture: the tree under a
// branch or treehouse shelf (and the treehouse's cabin), the swing's ropes
// and balloons, the basket's hot-air envelope and the snail under a snail
// shelf.

#include "Renderers/Eco/EcoFX.h"

#include "Overlay/OverlayStage.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

void extraDrop(EcoFX::LayerRef& layer)
{
    if (layer)
        layer->removeFromSuperlayer();
    layer.reset();
}

std::string extraName(std::int64_t id, const char* field)
{
    return "props[" + std::to_string(id) + "]." + field;
}

}  // namespace

void EcoFX::updateShelfExtra(std::int64_t id, PropState& s, const Job& job, const Surface& S, std::size_t si,
                             Vec2 origin)
{
    const double t = now_();
    const auto& screens = overlay_.screenRefs();
    const auto& root = screens[si].root;
    const double side = job.shelfSide.value_or(1);
    const double E = side > 0 ? S.maxX : S.minX;
    const double mid = S.minX + (S.maxX - S.minX) * 0.5;

    switch (job.shelfStyle) {
    case ShelfStyle::branch:
    case ShelfStyle::treehouse: {
        const bool wall = job.wall.has_value();
        const double X = wall ? (side > 0 ? S.minX : S.maxX) + 52 * side : E - 30 * side;
        const bool mirror = wall ? side > 0 : side < 0;
        std::optional<double> ground;
        for (const Surface& f : world_.surfaces)
            if (f.kind == Surface::Kind::floor && f.minX <= X && X <= f.maxX && (!ground || f.y < *ground))
                ground = f.y;
        // No floor under the tree: it stays as it was this frame.
        if (!ground)
            return;
        const int shelfPx = static_cast<int>(std::round((S.y - *ground) / 3));
        const int heightPx = std::max(shelfPx + 14, 30);
        const int month = static_cast<int>(world_.month);
        // A mirrored tree stands on another point of its picture: a new
        // picture is a new layer.
        if (!s.extra || !s.extraPicture.matches(&PropArt::tree, heightPx, shelfPx, job.seed, month, mirror)) {
            const bool first = !s.extra;
            extraDrop(s.extra);
            auto layer = pixelLayer(si, {mirror ? 82.0 / 132 : 50.0 / 132, 0}, extraName(id, "extra"));
            setImage(layer, s.extraPicture.paint(&PropArt::tree, heightPx, shelfPx, job.seed, month, mirror));
            root->insertSublayer(layer, 0);
            if (first)
                popIn(layer);
            s.extra = layer;
        }
        s.extra->setPosition({std::round(X - origin.x), std::round(*ground - origin.y)});
        if (job.shelfStyle == ShelfStyle::treehouse) {
            if (!s.extra2) {
                auto cabin = pixelLayer(si, {0.5, 0}, extraName(id, "extra2"));
                setImage(cabin, PropArt::cabin());
                const auto& subs = root->sublayers();
                const auto at = std::find(subs.begin(), subs.end(), s.extra);
                root->insertSublayer(cabin, at == subs.end() ? subs.size() : static_cast<std::size_t>(at - subs.begin()) + 1);
                popIn(cabin);
                s.extra2 = cabin;
            }
            const double C = wall ? X + 22 * side : E - 26 * side;
            s.extra2->setPosition({std::round(C - origin.x), std::round(S.y - origin.y)});
        }
        break;
    }
    case ShelfStyle::swing:
        if (!s.extra) {
            const double w = S.maxX - S.minX;
            auto rig = stage::Layer::make();
            rig->setName(extraName(id, "extra"));
            rig->setAnchorPoint({0.5, 0});
            rig->setBounds({0, 0, w, 130});
            for (const double x : {10.0, w - 10}) {
                auto rope = stage::Layer::make();
                rope->setBackgroundColor({0.55, 0.4, 0.25, 1});
                rope->setFrame({x, 0, 2, 96});
                rig->addSublayer(rope);
            }
            auto balloons = pixelLayer(si, {0.5, 0}, extraName(id, "extra.balloons"));
            setImage(balloons, PropArt::swingBalloons());
            balloons->setPosition({w * 0.5, 90});
            rig->addSublayer(balloons);
            root->insertSublayer(rig, 0);
            popIn(rig);
            s.extra = rig;
        }
        s.extra->setTransform(stage::Transform::rotation(std::sin(t * 1.2) * 0.02));
        s.extra->setPosition({std::round(mid - origin.x), std::round(S.y - origin.y)});
        break;
    case ShelfStyle::basket: {
        int flame = 0;
        if (static_cast<long long>(t * 5) % 23 < 3 || s.swingBoostUntil > t)
            flame = static_cast<int>(static_cast<long long>(t * 8) % 2) + 1;
        if (!s.extra || !s.extraPicture.matches(&PropArt::balloonEnvelope, job.seed, flame, 34)) {
            const bool made = !s.extra;
            if (made) {
                s.extra = pixelLayer(si, {0.5, 0}, extraName(id, "extra"));
                root->insertSublayer(s.extra, 0);
            }
            setImage(s.extra, s.extraPicture.paint(&PropArt::balloonEnvelope, job.seed, flame, 34));
            if (made)
                popIn(s.extra);
        }
        s.extra->setPosition({std::round(mid - origin.x), std::round(S.y - origin.y)});
        break;
    }
    case ShelfStyle::snail: {
        const double x = mid - origin.x;
        const double d = std::abs(x - s.lastShelfX);
        if (d > 0.05) {
            s.snailFacing = x > s.lastShelfX ? 1 : -1;
            s.lastShelfX = x;
        }
        const double twoPi = 2 * std::numbers::pi;
        const int frame =
            d <= 0.004 ? 3 : static_cast<int>(std::fmod(1.3 * t, twoPi) / twoPi * 6) % 6;
        const int eyeL = static_cast<int>(std::floor((std::sin(static_cast<double>(job.seed % 7) + 0.9 * t) + 1) * 2.49));
        const int eyeR = static_cast<int>(std::floor((std::sin(0.67 * t + 1.3) + 1) * 2.49));
        const bool tucked = s.snailTuckedUntil > t;
        if (!s.extra || !s.extraPicture.matches(&PropArt::snailBody, frame, eyeL, eyeR, tucked)) {
            if (!s.extra) {
                s.extra = pixelLayer(si, {0.5, 0}, extraName(id, "extra"));
                root->insertSublayer(s.extra, 0);
                popIn(s.extra);
                auto trail = stage::Layer::make(stage::LayerKind::gradient);
                trail->setName("trail");
                stage::GradientStyle g;
                g.colors = {stage::Color{1, 1, 1, 0}, stage::Color{0.86, 0.95, 1.0, 0.45}};
                g.startPoint = {0, 0.5};
                g.endPoint = {1, 0.5};
                trail->setGradient(std::move(g));
                trail->setFrame({-150, 0, 160, 3});
                s.extra->addSublayer(trail);
                stage::Animation shimmer =
                    stage::Animation::basic("opacity", stage::Value{0.6}, stage::Value{1.0}, 1.8);
                shimmer.autoreverses = true;
                shimmer.repeatCount = std::numeric_limits<double>::infinity();
                shimmer.frameRate = stage::slowFrameRate;
                animate(trail, "shimmer", std::move(shimmer));
            }
            setImage(s.extra, s.extraPicture.paint(&PropArt::snailBody, frame, eyeL, eyeR, tucked));
        }
        s.extra->setTransform(stage::Transform::scale(s.snailFacing, 1));
        s.extra->setPosition({std::round(x + 21 * s.snailFacing), std::round(S.y - 66 - origin.y)});
        break;
    }
    case ShelfStyle::carpet:
    case ShelfStyle::plank:
    case ShelfStyle::stone:
    case ShelfStyle::leaf:
    case ShelfStyle::cloud:
    case ShelfStyle::mushroom:
        extraDrop(s.extra);
        break;
    }
    if (job.shelfStyle != ShelfStyle::treehouse && job.shelfStyle != ShelfStyle::basket)
        extraDrop(s.extra2);
}
