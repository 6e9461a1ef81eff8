#include "Overlay/OverlayStage.h"

#include "Overlay/FocusGardenRenderer.h"

#include "Effects.h"
#include "Engine/TickRate.h"
#include "Overlay/GroveHits.h"
#include "Overlay/OverlayGeometry.h"
#include "TextMetrics.h"

#include <algorithm>
#include <cmath>

using stage::Animation;
using stage::Layer;
using stage::LayerKind;

namespace {

// Ground owners of the corner home and of the corner perches: creatures
// resting there cannot be grabbed.
bool onNotchOrPerch(const Creature& c)
{
    if (!c.groundOwner)
        return false;
    const std::int64_t o = *c.groundOwner;
    return (o >= -430011 && o <= -430001) || (o >= -431999 && o <= -431000);
}

// The office dashboard's roof and board stand in front of the troupe.
double spriteZ(const Creature& c)
{
    return c.groundOwner && (*c.groundOwner == -490001 || *c.groundOwner == -490002) ? 1.33 : 0;
}

stage::Point point(Vec2 v)
{
    return {v.x, v.y};
}

const stage::Color bubbleFill = stage::Color::white(1, 0.97);
// Above the creatures' props and homes (at most 30) and the sky's shards;
// below only the brief festival sparks and floating numbers.
constexpr double bubbleZ = 80;

}  // namespace

OverlayStage::OverlayStage(World& world, const SpriteLibrary::SpeciesByID& species,
                           std::unique_ptr<OverlayWindows> windows, std::unique_ptr<const stage::TextMetrics> metrics,
                           std::function<double()> mediaTime, const RendererInstaller& installRenderers,
                           std::function<double()> jitter)
    : world_(world), species_(species), windowsOwned_(std::move(windows)), windows_(*windowsOwned_),
      metrics_(std::move(metrics)), now_(std::move(mediaTime)), jitter_(std::move(jitter)),
      stage_(now_()), alive_(std::make_shared<OverlayStage*>(this))
{
    // The first lift waits a while after the overlay appears.
    nextPickup_ = now_() + 40;
    if (!jitter_)
        jitter_ = [random = stage::RandomSource(0x0FF5E7)]() mutable { return random.unit(); };
    // The renderers of the world's features live as long as the stage.
    if (installRenderers)
        installRenderers(*this, world_, now_, [this] { return jitter_(); });
    focusGarden_ = std::make_unique<FocusGardenRenderer>(*this, world_, now_);
    rebuildScreens();
    windows_.setPointer(this);
    windows_.setFrameHandler([this] { frame(); });
    // Work scheduled outside a frame (a bubble shown from the control
    // interface while paused) gets a frame of its own.
    stage_.setOnScheduled([this] {
        if (!framing_) {
            ++frameCounts_.askedByWork;
            windows_.requestFrame(0.0);
        }
    });
}

OverlayStage::~OverlayStage()
{
    stage_.setOnScheduled(nullptr);
    windows_.requestFrame(std::nullopt);
    windows_.setFrameHandler(nullptr);
    windows_.setPointer(nullptr);
}

// ---- Screens ----

void OverlayStage::rebuildScreens()
{
    const std::vector<OverlayDisplay> displays = windows_.displays();
    windows_.rebuild(displays, hidden_);
    screens_.clear();
    for (const OverlayDisplay& d : displays) {
        Screen s;
        s.frame = d.frame;
        s.scale = d.scale;
        s.root = Layer::make();
        s.root->setAnchorPoint({0, 0});
        s.root->setFrame({0, 0, d.frame.w, d.frame.h});
        screens_.push_back(std::move(s));
    }
    screenRefs_.clear();
    frames_.clear();
    for (const Screen& s : screens_) {
        screenRefs_.push_back({s.frame, s.root, s.scale});
        frames_.push_back(s.frame);
    }
    // Every creature is put on its screen again by the next frame; sprites
    // are reused, shadows made anew.
    layerScreen_.clear();
    for (auto& [id, layer] : layers_)
        layer->removeFromSuperlayer();
    for (auto& [id, layer] : shadows_)
        layer->removeFromSuperlayer();
    shadows_.clear();
    fx().rebuild();
    bonsaiFX().rebuild();
    ecoFX().rebuild();
}

void OverlayStage::keepInside(const std::vector<UsableArea>& areas)
{
    for (std::size_t i = 0; i < screens_.size(); ++i) {
        Screen& s = screens_[i];
        std::optional<Rect> local;
        for (const UsableArea& a : areas)
            if (a.frame == s.frame) {
                // Within the frame, in the root's points.
                const double left = std::max(a.usable.minX(), s.frame.minX());
                const double bottom = std::max(a.usable.minY(), s.frame.minY());
                const double right = std::min(a.usable.maxX(), s.frame.maxX());
                const double top = std::min(a.usable.maxY(), s.frame.maxY());
                local = Rect{left - s.frame.minX(), bottom - s.frame.minY(), std::max(0.0, right - left),
                             std::max(0.0, top - bottom)};
            }
        if (local == s.keptInside)
            continue;
        s.keptInside = local;
        windows_.keepInside(i, local);
        ++frameCounts_.askedByWork;
        windows_.requestFrame(0.0);
    }
}

std::size_t OverlayStage::screenIndex(Vec2 p) const
{
    return OverlayGeometry::screenIndex(frames(), p);
}

std::optional<std::pair<std::size_t, stage::Point>> OverlayStage::localPoint(Vec2 p) const
{
    if (screens_.empty())
        return std::nullopt;
    const std::size_t si = screenIndex(p);
    const Rect& f = screens_[si].frame;
    return std::pair{si, stage::Point{p.x - f.minX(), p.y - f.minY()}};
}

void OverlayStage::attach(const std::shared_ptr<stage::Layer>& layer, std::size_t si) const
{
    if (!layer || si >= screens_.size())
        return;
    if (!layer->isSublayerOf(screens_[si].root))
        screens_[si].root->addSublayer(layer);
}

std::optional<std::pair<std::size_t, Vec2>> OverlayStage::localPoint(const Creature& c, double dy) const
{
    const auto it = layerScreen_.find(c.id);
    if (it == layerScreen_.end() || it->second >= screens_.size())
        return std::nullopt;
    const Rect& f = screens_[it->second].frame;
    return std::pair{it->second, Vec2{c.pos.x - f.minX(), c.pos.y - f.minY() + dy}};
}

std::shared_ptr<Creature> OverlayStage::creature(std::int64_t id) const
{
    for (const auto& c : world_.creatures)
        if (c->id == id)
            return c;
    return nullptr;
}

void OverlayStage::setPaused(bool paused)
{
    if (paused && !paused_) {
        ++frameCounts_.askedByWork;
        windows_.requestFrame(0.0);  // the ticks stop presenting: slow animations need their own frames again
    }
    paused_ = paused;
    if (paused)
        setClickThrough(std::nullopt);
}

void OverlayStage::setFocusGarden(const FocusPlanter* garden, std::function<bool()> thirsty)
{
    focusGarden_->model = garden;
    focusGarden_->thirsty = thirsty ? std::move(thirsty) : [] { return false; };
}

void OverlayStage::focusGardenBurst(GardenBurst kind)
{
    if (kind == GardenBurst::harvest)
        focusGarden_->burst({Effects::petal(), Effects::sparkle(), Effects::leaf()});
    else
        focusGarden_->burst({Effects::rain(), Effects::sparkle(), Effects::bubble()});
}

void OverlayStage::setHidden(bool hidden)
{
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    windows_.setShown(!hidden);
    if (!hidden)
        return;
    if (dragging_ && pressed_) {
        world_.endDrag(*pressed_, now_());
        windows_.setClosedHandCursor(false);
    }
    pressed_.reset();
    dragging_ = false;
    setClickThrough(std::nullopt);
}

// ---- Frame ----

void OverlayStage::render()
{
    const double now = now_();
    framing_ = true;
    stage_.advance(now);
    // The creatures' ids, sorted once the loop below has them all: a tick
    // looks each layer's id up here, and a flat list is cheaper than a set.
    std::vector<std::int64_t> alive;
    alive.reserve(world_.creatures.size());
    const std::vector<Rect>& screenFrames = frames();

    for (const auto& ref : world_.creatures) {
        Creature& c = *ref;
        alive.push_back(c.id);
        const auto sp = species_.find(c.species.id);
        if (sp == species_.end() || screens_.empty())
            continue;
        const double w = static_cast<double>(c.species.frameWidth) * c.species.scale;
        const double h = static_cast<double>(c.species.frameHeight) * c.species.scale;

        auto& layer = layers_[c.id];
        if (!layer) {
            layer = Layer::make();
            layer->setName("creature");
            layer->setBounds({0, 0, w, h});
            layer->setAnchorPoint({0.5, 0});
        }
        const std::size_t b = OverlayGeometry::screenIndex(screenFrames, OverlayGeometry::spriteMiddle(c));
        if (const auto it = layerScreen_.find(c.id); it == layerScreen_.end() || it->second != b) {
            layer->removeFromSuperlayer();
            screens_[b].root->addSublayer(layer);
            layerScreen_[c.id] = b;
            shownAt_.erase(c.id);
        }
        const Vec2 origin{screens_[b].frame.x, screens_[b].frame.y};
        const bool home = c.homeUntil.has_value();
        if (layer->isHidden() != home)
            layer->setHidden(home);
        if (home) {
            if (const auto s = shadows_.find(c.id); s != shadows_.end() && !s->second->isHidden())
                s->second->setHidden(true);
            shownAt_.erase(c.id);
            continue;
        }

        std::optional<double> spin;
        if (const auto t0 = fx().spinning(c.id))
            spin = now - *t0;
        if (spriteDue(c, spin.has_value(), now))
            showSprite(c, *layer, sp->second, b, origin, spin);

        // Asleep or dozing at work, not while still yawning.
        if (c.activity == Activity::sleep || c.isDozingAtWork()) {
            double& last = sleepBubbleTimer_[c.id];
            if (now - last > 1.6) {
                last = now;
                spawnEffect(Effects::zzz(), c, c.facing * 18, 0);
            }
        }
    }

    std::sort(alive.begin(), alive.end());
    for (auto it = shadows_.begin(); it != shadows_.end();) {
        if (!std::binary_search(alive.begin(), alive.end(), it->first)) {
            it->second->removeFromSuperlayer();
            it = shadows_.erase(it);
        } else {
            ++it;
        }
    }

    if (world_.compact() != compactShown_) {
        compactShown_ = world_.compact();
        applyCompact();
    }

    if (world_.compact() && screens_.size() == 1) {
        fx().renderCompact();
        updateBubbles(alive);
    } else {
        fx().render();
        bonsaiFX().render();
        ecoFX().render(peerOnline);
        focusGarden_->render();
        updateBubbles(alive);
        ecoFX().updateProps();
        if (compactShown_ && now - lastCompactSweep_ > 0.25) {
            lastCompactSweep_ = now;
            applyCompact();
        }
    }

    updateHover();
    updateIconPlay();

    for (auto it = layers_.begin(); it != layers_.end();) {
        if (!std::binary_search(alive.begin(), alive.end(), it->first)) {
            it->second->removeFromSuperlayer();
            shownFrame_.erase(it->first);
            shownAt_.erase(it->first);
            layerScreen_.erase(it->first);
            it = layers_.erase(it);
        } else {
            ++it;
        }
    }

    framing_ = false;
    clickableAreas(lastClickable_);
    if (framesShowTicks()) {
        // The next frame, due within its pace, shows this tick's changes
        // with the rest: one paint instead of two.
        ++frameCounts_.tickDeferrals;
        windows_.requestFrame(*framePace_);
        return;
    }
    ++frameCounts_.tickPresents;
    askForFrames(present(lastClickable_));
}

bool OverlayStage::spriteDue(const Creature& c, bool spinning, double now)
{
    const double rate = spinning ? 60 : creatureTickRate(c);
    const auto slot = static_cast<std::int64_t>(std::floor(now * rate));
    auto [shown, first] = shownAt_.try_emplace(c.id, ShownAt{rate, slot});
    // Ticks no faster than the creature's own pace show every one of them.
    // Faster ones (another creature runs) show it once a slot of its pace,
    // the slots counted from the same clock for every creature, so the
    // creatures of one pace change in the same frames; a new pace shows at once.
    const bool due = first || tickRate_ <= rate || shown->second.rate != rate || shown->second.slot != slot;
    if (due)
        shown->second = {rate, slot};
    return due;
}

void OverlayStage::showSprite(const Creature& c, Layer& layer, const LoadedSpecies& frames, std::size_t si, Vec2 origin,
                              std::optional<double> spin)
{
    const stage::Point position{OverlayGeometry::roundPoint(c.pos.x - origin.x),
                                OverlayGeometry::roundPoint(c.pos.y - origin.y)};
    if (layer.position() != position)
        layer.setPosition(position);
    if (const double z = spriteZ(c); layer.zPosition() != z)
        layer.setZPosition(z);

    // The spin turns the sprite inside its mirror and squash, so that it
    // turns the way the creature faces.
    const auto turn = OverlayGeometry::spriteTurn(c, spin);
    const stage::Transform transform =
        stage::Transform::scale(turn.scaleX, turn.scaleY) * stage::Transform::rotation(turn.rotation);
    if (layer.transform() != transform)
        layer.setTransform(transform);

    updateShadow(c, si, origin);

    const std::int64_t f = c.currentFrame();
    if (f < 0 || f >= static_cast<std::int64_t>(frames.frames.size()))
        return;
    const auto [shown, first] = shownFrame_.try_emplace(c.id, f);
    if (first || shown->second != f) {
        layer.setContents(frames.frames[static_cast<std::size_t>(f)]);
        shown->second = f;
    }
}

void OverlayStage::frame()
{
    ++frameCounts_.frames;
    framing_ = true;
    stage_.advance(now_());
    // Hidden panels show nothing: only what comes due still needs a frame.
    const double rate = hidden_ ? 0 : present(lastClickable_);
    framing_ = false;
    askForFrames(rate);
}

double OverlayStage::present(const std::vector<std::vector<Rect>>& clickable)
{
    if (!presents)
        return 0;
    std::vector<std::shared_ptr<Layer>> roots;
    roots.reserve(screens_.size());
    for (const Screen& s : screens_)
        roots.push_back(s.root);
    return windows_.present(stage_, roots, clickable);
}

bool OverlayStage::ticksKeepUpWith(double rate) const
{
    // Each tick presents the stage. Ticks at least as fast as a resting
    // troupe's draw every animation that names a pace, however fast: a pop
    // or a burst at 12 frames a second looks calm, and frames of their own
    // at 30 would wake the app and paint the desk twice for every tick.
    // Only what asks for every refresh of the display (particles in
    // flight, an animation that names no pace) keeps frames of its own. Slower ticks (a hidden troupe's)
    // leave every animation its own pace.
    if (tickRate_ < stage::slowFrameRate || paused_ || hidden_)
        return false;
    return std::isfinite(rate);
}

bool OverlayStage::framesShowTicks() const
{
    // Frames that run apart from the ticks, unless the ticks (faster since,
    // or running again) now keep up with them.
    if (!framePace_ || hidden_)
        return false;
    return *framePace_ == 0 || !ticksKeepUpWith(1 / *framePace_);
}

void OverlayStage::askForFrames(double rate)
{
    // Something on screen changes smoothly: the display's next frame. Only
    // slow animations: a frame at their own pace. The next thing that comes
    // due (an animation's end, deferred work) gets a frame at its time if
    // that is sooner, unless the ticks present the stage: the next tick runs
    // it within a tick's time, and an end of its own would paint once more
    // for every puff that fades. An idle stage asks for none.
    if (std::isinf(rate)) {
        framePace_ = 0.0;
        ++frameCounts_.askedEveryRefresh;
        windows_.requestFrame(0.0);
        return;
    }
    framePace_.reset();
    std::optional<double> delay;
    if (rate > 0 && !ticksKeepUpWith(rate))
        delay = framePace_ = 1.0 / rate;
    const bool ticksPresent = ticksKeepUpWith(0);
    bool whenDue = false;
    if (const auto next = stage_.nextEventTime(); next && std::isfinite(*next) && !ticksPresent) {
        const double due = std::max(*next - now_(), 0.0);
        whenDue = !delay || due < *delay;
        delay = delay ? std::min(*delay, due) : due;
    }
    if (delay)
        ++(whenDue ? frameCounts_.askedWhenDue : frameCounts_.askedAtPace);
    windows_.requestFrame(delay);
}

void OverlayStage::updateShadow(const Creature& c, std::size_t si, Vec2 origin)
{
    const auto shape = OverlayGeometry::shadow(c, world_.surfaces, origin);
    if (!shape) {
        if (const auto existing = shadows_.find(c.id); existing != shadows_.end() && !existing->second->isHidden())
            existing->second->setHidden(true);
        return;
    }
    auto& shadow = shadows_[c.id];
    if (!shadow) {
        shadow = Layer::make();
        shadow->setName("shadow");
        shadow->setZPosition(-1);
    }
    if (shadow->superlayer() != screens_[si].root)
        screens_[si].root->addSublayer(shadow);
    const stage::Rect bounds{0, 0, shape->width, shape->height};
    if (shadow->bounds() != bounds)
        shadow->setBounds(bounds);
    if (shadow->model().cornerRadius != shape->cornerRadius)
        shadow->setCornerRadius(shape->cornerRadius);
    if (shadow->position() != point(shape->position))
        shadow->setPosition(point(shape->position));
    // Its faintness is in its colour, not in the layer's opacity: a shadow
    // never fades in or out, and without a compositor a layer below full
    // opacity would be drawn in dots, one shape piece per dot under every
    // creature that walks. Too faint to keep whole, it is cut away there.
    const stage::Color colour{0, 0, 0, shape->opacity};
    if (shadow->model().backgroundColor != colour)
        shadow->setBackgroundColor(colour);
    if (shadow->isHidden())
        shadow->setHidden(false);
}

void OverlayStage::applyCompact()
{
    if (!compactShown_) {
        for (const auto& layer : compactHidden_)
            layer->setHidden(false);
        compactHidden_.clear();
        return;
    }
    std::set<const Layer*> kept;
    for (const auto& [id, layer] : layers_)
        kept.insert(layer.get());
    for (const auto& [id, layer] : shadows_)
        kept.insert(layer.get());
    for (const auto& [id, bubble] : bubbles_)
        kept.insert(bubble.layer.get());
    for (const auto& layer : fx().compactKeep())
        kept.insert(layer.get());

    const std::vector<OverlayDisplay> displays = windows_.displays();
    const Rect mainFrame = displays.empty() ? Rect{} : displays.front().frame;
    std::size_t main = 0;
    for (std::size_t i = 0; i < screens_.size(); ++i)
        if (screens_[i].frame == mainFrame) {
            main = i;
            break;
        }
    for (std::size_t i = 0; i < screens_.size(); ++i) {
        for (const auto& layer : screens_[i].root->sublayers()) {
            if (i == main) {
                if (!kept.count(layer.get()) && !layer->isHidden()) {
                    layer->setHidden(true);
                    compactHidden_.push_back(layer);
                }
            } else if (layer->isHidden()) {
                const auto it = std::find(compactHidden_.begin(), compactHidden_.end(), layer);
                if (it != compactHidden_.end()) {
                    layer->setHidden(false);
                    compactHidden_.erase(it);
                }
            }
        }
    }
}

template <typename Visit>
void OverlayStage::visitPropHitShapes(Visit&& visit) const
{
    auto& self = const_cast<OverlayStage&>(*this);
    visit(self.fx().hitShapes());
    visit(self.bonsaiFX().hitShapes());
    visit(ecoView().hitShapes());
}

void OverlayStage::clickableAreas(std::vector<std::vector<Rect>>& out) const
{
    // Filled in place: each tick's lists reuse the last tick's storage.
    out.resize(screens_.size());
    for (std::vector<Rect>& areas : out)
        areas.clear();
    if (world_.compact())
        return;
    for (const auto& ref : world_.creatures) {
        const Creature& c = *ref;
        const auto layer = layers_.find(c.id);
        const auto si = layerScreen_.find(c.id);
        if (layer == layers_.end() || si == layerScreen_.end() || si->second >= out.size())
            continue;
        if (c.homeUntil || c.activity == Activity::airborne || onNotchOrPerch(c))
            continue;
        const stage::Rect f = layer->second->frame();
        out[si->second].push_back({f.x, f.y, f.width, f.height});
    }
    // The grove's plants and the village houses, in their screen's points.
    if (!screens_.empty())
        for (const Rect& r : GroveHits::areas(*world_.grove, world_.groveFloor(), world_.villageOn)) {
            const std::size_t i = screenIndex({r.x + r.w / 2, r.y});
            out[i].push_back({r.x - screens_[i].frame.x, r.y - screens_[i].frame.y, r.w, r.h});
        }
    // Props: on every screen they overlap, in that root's points.
    visitPropHitShapes([&](const std::vector<HitShape>& shapes) {
        for (const HitShape& shape : shapes) {
            const Rect b = shape.bounds();
            for (std::size_t i = 0; i < screens_.size(); ++i) {
                const Rect& f = screens_[i].frame;
                if (b.maxX() > f.minX() && b.minX() < f.maxX() && b.maxY() > f.minY() && b.minY() < f.maxY())
                    out[i].push_back({b.x - f.x, b.y - f.y, b.w, b.h});
            }
        }
    });
}

// ---- Pointer ----

bool OverlayStage::clickableAt(Vec2 p) const
{
    if (const Creature* c = world_.creatureAt(p); c && c->activity != Activity::airborne && !onNotchOrPerch(*c))
        return true;
    if (ecoView().propOwner(p) || ecoView().platformOwner(p))
        return true;
    const auto floor = world_.groveFloor();
    if (GroveHits::plantAt(*world_.grove, floor, p) || GroveHits::houseAt(*world_.grove, floor, world_.villageOn, p))
        return true;
    if (const_cast<OverlayStage&>(*this).bonsaiFX().hitsAt(p))
        return true;
    bool onProp = false;
    visitPropHitShapes([&](const std::vector<HitShape>& shapes) {
        onProp = onProp || std::any_of(shapes.begin(), shapes.end(), [p](const HitShape& s) { return s.contains(p); });
    });
    return onProp;
}

void OverlayStage::setClickThrough(std::optional<std::size_t> panel)
{
    for (std::size_t i = 0; i < screens_.size(); ++i) {
        const bool accepts = panel && *panel == i;
        if (windows_.acceptsMouse(i) != accepts)
            windows_.setAcceptsMouse(i, accepts);
    }
}

void OverlayStage::applyClickThrough()
{
    if (paused_ || pressed_ || dragging_)
        return;
    if (hidden_ || world_.compact()) {
        setClickThrough(std::nullopt);
        return;
    }
    const auto p = world_.cursor;
    if (p && clickableAt(*p))
        setClickThrough(screenIndex(*p));
    else
        setClickThrough(std::nullopt);
}

void OverlayStage::updateClickThrough()
{
    // The tick has just read the pointer into the world: the panels only
    // hear of moves over themselves, and most of the time they let the
    // pointer through, so moves elsewhere are seen here.
    if (const auto p = world_.cursor; p && (!lastMouse_ || *lastMouse_ != *p))
        pointerMoved(*p);
    applyClickThrough();
}

void OverlayStage::pointerMoved(Vec2 p)
{
    world_.cursor = p;
    // Only a step that starts and ends on the creature rubs it: a pointer
    // that sweeps in from across the screen has travelled over the desktop.
    if (!paused_ && lastMouse_)
        if (Creature* c = world_.creatureAt(p); c && world_.creatureAt(*lastMouse_) == c)
            world_.pet(*c, (p - *lastMouse_).length());
    lastMouse_ = p;
}

void OverlayStage::mouseMoved(Vec2 p)
{
    if (lastMouse_ && *lastMouse_ == p)
        return;
    pointerMoved(p);
    applyClickThrough();
}

void OverlayStage::mouseDown(Vec2 p, int clickCount)
{
    if (clickCount == 2) {
        if (Creature* c = world_.creatureAt(p)) {
            onDoubleClick(c->id);
            return;
        }
    }
    if (paused_)
        return;
    Creature* c = world_.creatureAt(p);
    auto& eco = ecoFX();
    const auto box = c ? std::nullopt : eco.propOwner(p);
    const auto platform = c || box ? std::nullopt : eco.platformOwner(p);
    if (!c && !box && !platform) {
        // A tree, plant or house tells what it is at once; no press is kept.
        if (bonsaiFX().describeAt(p))
            return;
        const auto floor = world_.groveFloor();
        if (const auto plant = GroveHits::plantAt(*world_.grove, floor, p))
            fx().describePlant(*plant);
        else if (const auto house = GroveHits::houseAt(*world_.grove, floor, world_.villageOn, p))
            fx().describeHouse(*house);
        return;
    }
    if (box) {
        pressedProp_ = box;
        return;
    }
    if (platform) {
        pressedPlatform_ = platform;
        return;
    }
    pressed_ = creature(c->id);
    pressStart_ = p;
    dragging_ = false;
}

void OverlayStage::mouseDragged(Vec2 p, double time)
{
    if (!pressed_)
        return;
    if (!dragging_ && (p - pressStart_).length() > 4) {
        dragging_ = true;
        world_.beginDrag(*pressed_, pressStart_, time);
        windows_.setClosedHandCursor(true);
    }
    if (dragging_)
        world_.drag(*pressed_, p, time);
}

void OverlayStage::mouseUp(Vec2 p, double time)
{
    auto& eco = ecoFX();
    if (pressedPlatform_) {
        const std::int64_t w = *pressedPlatform_;
        pressedPlatform_.reset();
        if (eco.platformOwner(p) == w)
            eco.pokePlatform(w);
        updateClickThrough();
        return;
    }
    if (pressedProp_) {
        const std::int64_t w = *pressedProp_;
        pressedProp_.reset();
        if (eco.propOwner(p) == w)
            eco.tend(w);
        updateClickThrough();
        return;
    }
    if (!pressed_)
        return;
    const std::shared_ptr<Creature> c = pressed_;
    if (dragging_) {
        world_.drag(*c, p, time);
        world_.endDrag(*c, time);
        windows_.setClosedHandCursor(false);
    } else {
        world_.poke(*c);
        if (c->job && c->job->kind == Job::Kind::claude)
            onWorkerClicked(*c);
    }
    pressed_.reset();
    dragging_ = false;
    updateClickThrough();
}

void OverlayStage::rightMouseDown(Vec2 p)
{
    if (Creature* c = world_.creatureAt(p))
        onRightClick(c->id);
}

// ---- Bubbles ----

void OverlayStage::showBubble(const std::string& text, std::int64_t creatureID, double seconds)
{
    const auto c = creature(creatureID);
    if (!c)
        return;
    const auto screen = layerScreen_.find(creatureID);
    if (screen == layerScreen_.end() || screen->second >= screens_.size())
        return;
    const std::size_t si = screen->second;
    if (const auto old = bubbles_.find(creatureID); old != bubbles_.end())
        old->second.layer->removeFromSuperlayer();

    const stage::Font font{13, stage::FontWeight::semibold};
    const stage::Size measured =
        metrics_->measure(text, font, OverlayGeometry::bubbleTextWidth);
    const auto box = OverlayGeometry::bubbleBox(std::min(measured.width, OverlayGeometry::bubbleTextWidth),
                                                std::min(measured.height, OverlayGeometry::bubbleTextHeight));
    const double W = box.width;
    const double B = box.bodyHeight;

    auto container = Layer::make();
    container->setName("bubble");
    container->setBounds({0, 0, W, box.height()});
    container->setAnchorPoint({0.5, 0});
    // Over every sprite and prop of the troupe: nothing a creature holds or
    // sits in may hide what it says.
    container->setZPosition(bubbleZ);

    auto outline = Layer::make(LayerKind::shape);
    outline->setBounds({0, 0, W, box.height()});
    outline->setAnchorPoint({0, 0});
    outline->setFillColor(bubbleFill);
    outline->setStrokeColor(stage::Color::white(0.15));
    outline->setLineWidth(2);
    container->addSublayer(outline);

    auto patch = Layer::make();
    patch->setBackgroundColor(bubbleFill);
    container->addSublayer(patch);

    auto label = Layer::make(LayerKind::text);
    stage::TextStyle style;
    style.string = text;  // drawn as plain text, whatever it holds
    style.font = font;
    style.foregroundColor = stage::Color::white(0.12);
    style.wraps = true;
    label->setText(std::move(style));
    container->addSublayer(label);
    shapeBubble(*container, B, std::ceil(measured.height) + 2, false);

    screens_[si].root->addSublayer(container);
    bubbles_[creatureID] = Bubble{container, si, now_() + seconds, text};
    positionBubble(creatureID);
    Animation pop = Animation::keyframe("transform.scale", {0.3, 1.08, 1.0}, {0, 0.6, 1}, 0.25);
    stage::paceAsEffect(pop);
    stage_.add(container, "pop", std::move(pop));
}

void OverlayStage::positionBubble(std::int64_t id)
{
    const auto it = bubbles_.find(id);
    if (it == bubbles_.end())
        return;
    const auto c = creature(id);
    if (!c || it->second.screen >= screens_.size())
        return;
    const auto& layer = it->second.layer;
    const OverlayGeometry::BubbleBox box{layer->bounds().width, layer->bounds().height - 7};
    const Screen& s = screens_[it->second.screen];
    const Rect& frame = s.frame;
    // Over the sprite where it is shown, which moves at its creature's own
    // pace: the two go together, and the bubble is not moved more often.
    Vec2 at = c->pos;
    const auto sprite = layers_.find(id);
    const auto spriteScreen = layerScreen_.find(id);
    if (sprite != layers_.end() && !sprite->second->isHidden() && spriteScreen != layerScreen_.end() &&
        spriteScreen->second == it->second.screen) {
        const stage::Point shown = sprite->second->position();
        at = {shown.x + frame.x, shown.y + frame.y};
    }
    const OverlayGeometry::BubblePlace place = OverlayGeometry::bubblePlace(
        frame, at, static_cast<double>(c->species.frameHeight) * c->species.scale, box, s.keptInside);
    if (place.below != it->second.below) {
        it->second.below = place.below;
        const auto& sublayers = layer->sublayers();
        shapeBubble(*layer, box.bodyHeight, sublayers.size() == 3 ? sublayers[2]->bounds().height : 0, place.below);
    }
    if (layer->position() != point(place.position))
        layer->setPosition(point(place.position));
}

// The outline, the patch over the tail's seam and the text of a bubble
// (its three sublayers, in that order) for a tail under the body pointing
// down, or over it pointing up at a creature above.
void OverlayStage::shapeBubble(Layer& bubble, double bodyHeight, double textHeight, bool tailUp)
{
    const auto& parts = bubble.sublayers();
    if (parts.size() != 3)
        return;
    const double W = bubble.bounds().width;
    const double B = bodyHeight;
    const double body = tailUp ? 1 : 8;  // the body's lower edge
    stage::Path path;
    path.addRoundedRect({1, body, W - 2, B - 2}, 9, 9);
    if (tailUp)
        path.moveTo({W / 2 - 6, B - 2}).lineTo({W / 2, B + 6}).lineTo({W / 2 + 6, B - 2});
    else
        path.moveTo({W / 2 - 6, 9}).lineTo({W / 2, 1}).lineTo({W / 2 + 6, 9});
    parts[0]->setPath(std::move(path));
    parts[1]->setFrame({W / 2 - 5, tailUp ? B - 4 : 8, 10, 3});
    parts[2]->setFrame({9, body + 5, W - 18, textHeight});
}

void OverlayStage::fadeOut(const std::shared_ptr<Layer>& layer)
{
    Animation fade = Animation::basic("opacity", stage::Value{1.0}, stage::Value{0.0}, 0.3);
    fade.removedOnCompletion = false;
    fade.fillMode = stage::FillMode::forwards;
    fade.removesLayerOnCompletion = true;
    stage::paceAsEffect(fade);
    stage_.add(layer, "fade", std::move(fade));
}

void OverlayStage::updateBubbles(const std::vector<std::int64_t>& alive)
{
    const double now = now_();
    for (auto it = bubbles_.begin(); it != bubbles_.end();) {
        const auto screen = layerScreen_.find(it->first);
        const bool stays = std::binary_search(alive.begin(), alive.end(), it->first) && now < it->second.until && screen != layerScreen_.end() &&
                           screen->second == it->second.screen;
        if (stays) {
            positionBubble(it->first);
            ++it;
        } else {
            fadeOut(it->second.layer);
            it = bubbles_.erase(it);
        }
    }
}

void OverlayStage::updateHover()
{
    if (paused_ || !world_.cursor)
        return;
    const double now = now_();
    const Vec2 p = *world_.cursor;
    std::optional<std::int64_t> worker;
    if (const Creature* c = world_.creatureAt(p); c && c->job)
        worker = c->id;
    else
        worker = ecoView().propOwner(p);
    if (!worker) {
        hoverID_.reset();
        return;
    }
    if (hoverID_ != worker) {
        hoverID_ = worker;
        hoverSince_ = now;
        return;
    }
    const auto last = hoverShown_.find(*worker);
    if (now - hoverSince_ > 0.6 && now - (last == hoverShown_.end() ? 0 : last->second) > 8) {
        const auto c = creature(*worker);
        if (!c || !c->job)
            return;
        hoverShown_[*worker] = now;
        if (const std::string text = describeJob(*c->job, c->isDozingAtWork()); !text.empty())
            showBubble(text, *worker, 3.5);
    }
}

// ---- Inspection ----

std::shared_ptr<Layer> OverlayStage::spriteLayer(std::int64_t id) const
{
    const auto it = layers_.find(id);
    return it == layers_.end() ? nullptr : it->second;
}

std::shared_ptr<Layer> OverlayStage::shadowLayer(std::int64_t id) const
{
    const auto it = shadows_.find(id);
    return it == shadows_.end() ? nullptr : it->second;
}

std::shared_ptr<Layer> OverlayStage::bubbleLayer(std::int64_t id) const
{
    const auto it = bubbles_.find(id);
    return it == bubbles_.end() ? nullptr : it->second.layer;
}

std::optional<std::size_t> OverlayStage::layerScreen(std::int64_t id) const
{
    const auto it = layerScreen_.find(id);
    return it == layerScreen_.end() ? std::nullopt : std::optional<std::size_t>(it->second);
}

std::optional<std::string> OverlayStage::bubbleText(std::int64_t id) const
{
    const auto it = bubbles_.find(id);
    return it == bubbles_.end() ? std::nullopt : std::optional<std::string>(it->second.text);
}
