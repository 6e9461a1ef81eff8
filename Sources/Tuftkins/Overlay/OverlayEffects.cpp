// The stage's one-shot effects: each makes fresh layers under a screen's
// root, animates them once and takes them away at the end; the stage keeps
// no record of them. Their jitter comes from the injected random source.

#include "Overlay/OverlayStage.h"

#include "Effects.h"
#include "PropArt.h"

#include <algorithm>

using stage::Animation;
using stage::Layer;
using stage::Value;

namespace {

stage::Point effectPoint(Vec2 v)
{
    return {v.x, v.y};
}

double spriteWidth(const Creature& c)
{
    return static_cast<double>(c.species.frameWidth) * c.species.scale;
}

double spriteHeight(const Creature& c)
{
    return static_cast<double>(c.species.frameHeight) * c.species.scale;
}

// Rising from 0 to full, holding, and fading out again.
Animation fadeInOut(double fullFrom, double fullUntil)
{
    return Animation::keyframe("opacity", {0.0, 1.0, 1.0, 0.0}, {0, fullFrom, fullUntil, 1});
}

}  // namespace

double OverlayStage::uniform(double lo, double hi)
{
    return lo + (hi - lo) * std::clamp(jitter_(), 0.0, 1.0);
}

void OverlayStage::later(double seconds, std::function<void(OverlayStage&)> work)
{
    // The stage's clock is moved at each frame; the media clock may be ahead of it.
    const double lag = std::max(0.0, now_() - stage_.time());
    std::weak_ptr<OverlayStage*> alive = alive_;
    stage_.after(lag + seconds, alive_, [alive, work = std::move(work)] {
        if (const auto self = alive.lock(); self && *self)
            work(**self);
    });
}

std::optional<std::pair<std::size_t, Rect>> OverlayStage::layerRect(Rect r) const
{
    if (screens_.empty())
        return std::nullopt;
    const std::size_t si = screenIndex({r.x + r.w / 2, r.y + r.h / 2});
    const Rect& f = screens_[si].frame;
    return std::pair{si, Rect{r.x - f.x, r.y - f.y, r.w, r.h}};
}

// ---- Common machinery ----

std::shared_ptr<Layer> OverlayStage::particle(const ImageRef& image, std::size_t si, double scale)
{
    auto layer = Layer::make();
    layer->setName("fx");
    layer->setContents(image);
    const double w = image ? image->width() : 0;
    const double h = image ? image->height() : 0;
    layer->setBounds({0, 0, w * scale, h * scale});
    screens_[si].root->addSublayer(layer);
    return layer;
}

void OverlayStage::run(const std::shared_ptr<Layer>& layer, Animation animation)
{
    animation.removedOnCompletion = false;
    animation.fillMode = stage::FillMode::forwards;
    if (!(animation.frameRate > 0) || animation.frameRate > stage::effectFrameRate)
        animation.frameRate = stage::effectFrameRate;
    // Starts now on the media clock, which may be ahead of the stage's last frame.
    if (animation.beginTime == 0)
        animation.beginTime = now_();
    std::weak_ptr<Layer> weak = layer;
    stage_.transaction([&] { stage_.add(layer, "fx", std::move(animation)); },
                       [weak] {
                           if (const auto l = weak.lock())
                               l->removeFromSuperlayer();
                       });
}

void OverlayStage::burst(const std::vector<ImageRef>& images, std::size_t si, Vec2 at, int count, Spread dx,
                         Spread dy, double duration, double delay, double stagger, double frameRate)
{
    if (si >= screens_.size() || images.empty() || count <= 0)
        return;
    const double now = now_();
    for (int i = 0; i < count; ++i) {
        auto layer = particle(images[static_cast<std::size_t>(i) % images.size()], si, 3);
        layer->setPosition(effectPoint(at));
        layer->setOpacity(0);  // nothing shows before the particle's start

        const double ox = uniform(dx.lo, dx.hi);
        const double oy = uniform(dy.lo, dy.hi);
        Animation fly = Animation::basic("position", Value{effectPoint(at)}, Value{effectPoint({at.x + ox, at.y + oy})});
        fly.timingFunction = stage::TimingFunction::easeOut();
        Animation turn = Animation::basic("transform.rotation", std::nullopt, Value{uniform(-1.2, 1.2)});
        Animation group = Animation::group({fly, fadeInOut(0.1, 0.6), turn}, duration * uniform(0.85, 1.15));
        group.beginTime = now + delay + i * stagger;
        group.frameRate = frameRate;
        run(layer, std::move(group));
    }
}

// ---- Effects anywhere on the desktop ----

void OverlayStage::sparkle(Vec2 at)
{
    if (screens_.empty())
        return;
    const std::size_t si = screenIndex(at);
    const Rect& f = screens_[si].frame;
    burst({Effects::sparkle(), Effects::smallStar()}, si, {at.x - f.x, at.y - f.y}, 6, {-30, 30}, {-20, 40}, 0.8, 0,
          0.04);
}

void OverlayStage::portal(Vec2 at)
{
    if (screens_.empty())
        return;
    const std::size_t si = screenIndex(at);
    const Rect& f = screens_[si].frame;
    const Vec2 p{at.x - f.x, at.y - f.y};
    static const stage::Color strokes[3] = {{0.66, 0.55, 0.92, 1}, {0.44, 0.72, 0.94, 1}, {1.0, 0.56, 0.75, 1}};
    // From the outside in: lilac, sky blue, and a pink rim round a dark violet hole.
    for (int k = 0; k < 3; ++k) {
        const double d = 54 - 12.0 * k;
        auto ring = Layer::make(stage::LayerKind::shape);
        ring->setName("portal");
        ring->setBounds({0, 0, 2 * d, 2.6 * d});
        ring->setPosition(effectPoint(p));
        stage::Path path;
        path.addEllipse({3, 3, 2 * d - 6, 2.6 * d - 6});
        ring->setPath(std::move(path));
        ring->setStrokeColor(strokes[k]);
        ring->setLineWidth(5);
        stage::ShapeStyle style;
        style.dashPattern = {10, 6};
        ring->setShapeStyle(style);
        ring->setFillColor(k == 2 ? stage::Color{0.2, 0.12, 0.35, 0.55} : stage::Color::clear());
        ring->setShadow(strokes[k], 0.9, 8, {0, 0});
        screens_[si].root->addSublayer(ring);

        // The middle ring's dashes run the other way.
        Animation dash = Animation::basic("lineDashPhase", Value{0.0}, Value{k == 1 ? -64.0 : 64.0});
        Animation open = Animation::keyframe("transform.scale", {0.05, 1.1, 1.0, 1.0, 0.05}, {0, 0.2, 0.3, 0.8, 1});
        run(ring, Animation::group({dash, open}, 1.6));
    }
    burst({Effects::sparkle(), Effects::smallStar()}, si, p, 12, {-70, 70}, {-60, 80}, 1.2, 0, 0.04);
}

void OverlayStage::shootingStar()
{
    if (screens_.empty() || hidden_)
        return;
    const double w = screens_[0].frame.w;
    const double h = screens_[0].frame.h;
    auto star = particle(PropArt::shootingStar(), 0, 4);
    star->setName("shootingStar");
    star->setShadow(stage::Color::white(1), 1, 6, {0, 0});
    const double r = uniform(60, 160);
    const stage::Point from{0.15 * w, h - r};
    star->setPosition(from);
    Animation streak = Animation::basic("position", Value{from}, Value{stage::Point{0.75 * w, h - r - 120}});
    Animation group = Animation::group({streak, fadeInOut(0.1, 0.7)}, 1.4);
    group.timingFunction = stage::TimingFunction::easeIn();
    run(star, std::move(group));
}

void OverlayStage::bondLevelUp(const Creature& c)
{
    const auto local = localPoint(c, 0);
    if (!local)
        return;
    const Vec2 at{local->second.x, local->second.y + 0.7 * spriteHeight(c)};
    burst({Effects::heart(), Effects::smallHeart(), Effects::sparkle()}, local->first, at, 9, {-45, 45}, {20, 60},
          1.6, 0, 0.06);
}

void OverlayStage::celebrateAt(const Creature& c)
{
    const auto local = localPoint(c, 20);
    if (!local)
        return;
    burst({Effects::heart(), Effects::star(), Effects::sparkle()}, local->first, local->second, 12, {-40, 40}, {10, 70},
          1.4);
}

// ---- Effects at a creature ----

void OverlayStage::spawnEffect(const ImageRef& image, const Creature& c, double drift, double delay)
{
    const auto local = localPoint(c, 0);
    if (!local || !image)
        return;
    const auto [si, feet] = *local;
    const stage::Point from{feet.x + 0.2 * spriteWidth(c) * c.facing, feet.y + 0.85 * spriteHeight(c)};
    auto layer = Layer::make();
    layer->setName("float");
    layer->setContents(image);
    layer->setBounds({0, 0, image->width() * 3.0, image->height() * 3.0});
    layer->setPosition(from);
    layer->setOpacity(0);
    screens_[si].root->addSublayer(layer);

    Animation rise = Animation::basic("position", Value{from}, Value{stage::Point{from.x + drift, from.y + 46}});
    Animation group = Animation::group({rise, fadeInOut(0.15, 0.7)}, 1.4);
    group.timingFunction = stage::TimingFunction::easeOut();
    group.fillMode = stage::FillMode::both;
    group.removedOnCompletion = false;
    group.beginTime = now_() + std::max(delay, 0.0);
    // A slow rise of a few dozen points needs few frames, and a sleeping
    // troupe puffs all night: at the slow rate the model's resting tick
    // draws the puffs, with no frames of their own.
    group.frameRate = stage::slowFrameRate;
    std::weak_ptr<Layer> weak = layer;
    stage_.transaction([&] { stage_.add(layer, "float", std::move(group)); },
                       [weak] {
                           if (const auto l = weak.lock())
                               l->removeFromSuperlayer();
                       });
}

void OverlayStage::spawnPop(const ImageRef& image, const Creature& c)
{
    const auto local = localPoint(c, 0);
    if (!local)
        return;
    const auto [si, feet] = *local;
    auto layer = particle(image, si, 3);
    layer->setPosition({feet.x + 0.18 * spriteWidth(c) * c.facing, feet.y + 0.78 * spriteHeight(c)});
    Animation pop = Animation::keyframe("transform.scale", {0.2, 1.35, 0.9, 1.0, 1.0}, {0, 0.15, 0.3, 0.4, 1});
    Animation fade = Animation::keyframe("opacity", {1.0, 1.0, 0.0}, {0, 0.75, 1});
    run(layer, Animation::group({pop, fade}, 0.9));
}

void OverlayStage::spawnStars(const Creature& c)
{
    const auto local = localPoint(c, 0);
    if (!local)
        return;
    const auto [si, feet] = *local;
    stage::Path orbit;
    orbit.addEllipse({feet.x - 22, feet.y + 0.72 * spriteHeight(c) - 6, 44, 12});
    const ImageRef images[3] = {Effects::star(), Effects::smallStar(), Effects::star()};
    for (int k = 0; k < 3; ++k) {
        auto layer = particle(images[k], si, 3);
        layer->setName("dizzyStar");
        layer->setPosition({feet.x + 22, feet.y + 0.72 * spriteHeight(c)});
        Animation circle = Animation::keyframePath("position", orbit, 0.8, stage::CalculationMode::paced);
        circle.repeatCount = 2.3;
        circle.timeOffset = k * 0.8 / 3;  // a third of an orbit apart
        Animation fade = Animation::keyframe("opacity", {0.0, 1.0, 1.0, 0.0}, {0, 0.1, 0.85, 1});
        run(layer, Animation::group({circle, fade}, 1.85));
    }
}

void OverlayStage::spawnDust(const Creature& c, double strength)
{
    const auto local = localPoint(c, 0);
    if (!local)
        return;
    const auto [si, feet] = *local;
    const Vec2 base{feet.x, feet.y + 4};
    for (const double direction : {-1.0, 1.0}) {
        auto puff = particle(Effects::dust(), si, 2.5);
        puff->setName("dust");
        puff->setPosition(effectPoint(base));
        Animation drift = Animation::basic("position", Value{stage::Point{base.x + 10 * direction, base.y}},
                                           Value{stage::Point{base.x + (26 + 26 * strength) * direction, base.y + 8}});
        Animation grow = Animation::basic("transform.scale", Value{0.6}, Value{1.2 + 0.5 * strength});
        Animation fade = Animation::basic("opacity", Value{0.9}, Value{0.0});
        Animation group = Animation::group({drift, grow, fade}, 0.45);
        group.timingFunction = stage::TimingFunction::easeOut();
        run(puff, std::move(group));
    }
}

void OverlayStage::iconBoing(const DesktopIcons::Icon& icon)
{
    if (!icons)
        return;
    const ImageRef picture = icons->image(icon);
    const auto place = picture ? layerRect(icon.rect) : std::nullopt;
    if (!place)
        return;
    const auto [si, local] = *place;
    const auto& root = screens_[si].root;
    // The bare wallpaper over the real icon, so that only the copy seems to bounce.
    if (const ImageRef wallpaper = icons->wallpaperPatch(icon.rect)) {
        auto patch = Layer::make();
        patch->setName("iconPatch");
        patch->setContents(wallpaper);
        patch->setFrame({local.x, local.y, local.w, local.h});
        root->insertSublayer(patch, 0);
        run(patch, Animation::basic("opacity", Value{1.0}, Value{1.0}, 0.55));
    }
    auto copy = Layer::make();
    copy->setName("iconBoing");
    copy->setContents(picture);
    copy->setAnchorPoint({0.5, 0});
    copy->setBounds({0, 0, local.w, local.h});
    copy->setPosition({local.x + local.w / 2, local.y});
    root->insertSublayer(copy, 1);
    // Squash, stretch, settle.
    Animation boing = Animation::keyframe(
        "transform", {stage::Transform{}, stage::Transform::scale(1.12, 0.78), stage::Transform::scale(0.94, 1.1),
                      stage::Transform{}},
        {}, 0.55);
    run(copy, std::move(boing));
}

void OverlayStage::spawnSpecial(const std::string& kind, const Creature& c)
{
    const auto local = localPoint(c, 0);
    if (!local)
        return;
    const auto [si, feet] = *local;
    const double W = spriteWidth(c);
    const double H = spriteHeight(c);
    const Vec2 muzzle{feet.x + 0.22 * W * c.facing, feet.y + 0.42 * H};
    const Vec2 head{feet.x, feet.y + 0.75 * H};
    const Vec2 chest{feet.x, feet.y + 0.45 * H};
    const bool ahead = c.facing >= 0;

    if (kind == "stomp" || kind == "bonk" || kind == "roar" || kind == "bark") {
        // The creature as it is at the call; it may have left the world by the time these run.
        std::shared_ptr<const Creature> held = creature(c.id);
        if (!held)
            held = std::make_shared<const Creature>(c);
        if (kind == "bark") {
            for (int j = 0; j < 3; ++j)
                later(0.3 + 0.18 * j, [held, head, j](OverlayStage& self) {
                    const auto now = self.localPoint(*held, 0);
                    if (!now)
                        return;  // its layer has gone: this bark is skipped
                    self.burst({Effects::smallBang()}, now->first, {head.x + (j - 1) * 22.0, head.y + 8}, 1, {-4, 4},
                               {14, 22}, 0.6);
                });
            return;
        }
        const bool bang = kind != "stomp";
        later(0.3, [held, bang](OverlayStage& self) {
            self.spawnDust(*held, 0.9);
            if (bang)
                self.spawnPop(Effects::bang(), *held);
        });
        return;
    }

    struct Move {
        std::vector<ImageRef> images;
        int count;
        Vec2 at;
        Spread dx, dy;
        double duration, stagger;
    };
    const auto move = [&]() -> Move {
        if (kind == "fire")
            return {{Effects::flame(), Effects::flame2()}, 7, muzzle, ahead ? Spread{45, 90} : Spread{-90, -45},
                    {-4, 18}, 0.55, 0.05};
        if (kind == "smoke")
            return {{Effects::smoke()}, 5, muzzle, ahead ? Spread{20, 50} : Spread{-50, -20}, {10, 30}, 0.9, 0.06};
        if (kind == "snow")
            return {{Effects::snow()}, 7, {head.x, head.y + 30}, {-45, 45}, {-60, -30}, 1.4, 0.07};
        if (kind == "rain")
            return {{Effects::rain()}, 8, {head.x, head.y + 24}, {-22, 22}, {-70, -50}, 0.7, 0.06};
        if (kind == "petals")
            return {{Effects::petal()}, 7, head, {-40, 40}, {20, 50}, 1.2, 0.04};
        if (kind == "leaves")
            return {{Effects::leaf(), Effects::leaf2()}, 7, head, {-40, 40}, {20, 50}, 1.2, 0.04};
        if (kind == "seeds")
            return {{Effects::seed()}, 7, head, {-40, 40}, {20, 50}, 1.2, 0.04};
        if (kind == "pollen")
            return {{Effects::pollen()}, 7, head, {-40, 40}, {20, 50}, 1.2, 0.04};
        if (kind == "steam")
            return {{Effects::steam()}, 4, head, {-18, 18}, {30, 55}, 1.4, 0.18};
        if (kind == "clouds")
            return {{Effects::cloud()}, 4, head, {-18, 18}, {30, 55}, 1.4, 0.18};
        if (kind == "bubbles")
            return {{Effects::bubble()}, 6, muzzle, {-20, 30}, {30, 60}, 1.3, 0.1};
        if (kind == "notes")
            return {{Effects::note(), Effects::note2()}, 5, head, {-30, 30}, {25, 50}, 1.3, 0.15};
        if (kind == "ink")  // squirted backward
            return {{Effects::ink()}, 6, chest, ahead ? Spread{-50, -20} : Spread{20, 50}, {-6, 12}, 0.9, 0.03};
        return {{Effects::sparkle(), Effects::smallStar()}, 6, chest, {-40, 40}, {-10, 40}, 0.9, 0.06};
    }();
    burst(move.images, si, move.at, move.count, move.dx, move.dy, move.duration, 0.3, move.stagger);
}
