#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "Grove/Grove.h"
#include "Overlay/OverlayStage.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

using stage::Animation;
using stage::Layer;
using stage::Value;

namespace {

double spectacleCreatureHeight(const Creature& c)
{
    return static_cast<double>(c.species.frameHeight) * c.species.scale;
}

// UTF-8 code points: what a reader counts as the characters of a text.
std::size_t spectacleCharacterCount(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

stage::Color spectacleHalfway(stage::Color a, stage::Color b)
{
    return {(a.red + b.red) / 2, (a.green + b.green) / 2, (a.blue + b.blue) / 2, (a.alpha + b.alpha) / 2};
}

std::string spectacleNumber(double v)
{
    char out[32];
    std::snprintf(out, sizeof out, "%g", v);
    return out;
}

}  // namespace

SpectacleFX::SpectacleFX(OverlayStage& overlay, World& world, std::function<double()> mediaTime,
                     std::function<double()> random)
    : overlay_(overlay), world_(world), now_(std::move(mediaTime)), random_(std::move(random))
{
    // The first gust of wind comes two to four minutes after start; the first
    // spirit may come at once.
    t_.nextGust = now_() + uniform(120, 240);
}

// ---- Frame ----

const std::array<SpectacleFX::NamedPass, 33>& SpectacleFX::framePasses()
{
    static const std::array<NamedPass, 33> passes{{
        {"renderGrove", &SpectacleFX::renderGrove},
        {"renderGliders", &SpectacleFX::renderGliders},
        {"renderKite", &SpectacleFX::renderKite},
        {"renderSpirits", &SpectacleFX::renderSpirits},
        {"renderWind", &SpectacleFX::renderWind},
        {"renderCampfire", &SpectacleFX::renderCampfire},
        {"renderFerry", &SpectacleFX::renderFerry},
        {"renderMerchant", &SpectacleFX::renderMerchant},
        {"renderVillage", &SpectacleFX::renderVillage},
        {"renderBridges", &SpectacleFX::renderBridges},
        {"renderStairs", &SpectacleFX::renderStairs},
        {"renderRails", &SpectacleFX::renderRails},
        {"renderExpeditions", &SpectacleFX::renderExpeditions},
        {"renderMoss", &SpectacleFX::renderMoss},
        {"renderFireflies", &SpectacleFX::renderFireflies},
        {"renderMoods", &SpectacleFX::renderMoods},
        {"renderHeldProps", &SpectacleFX::renderHeldProps},
        {"renderSeedlings", &SpectacleFX::renderSeedlings},
        {"renderGarden2", &SpectacleFX::renderGarden2},
        {"renderSeason", &SpectacleFX::renderSeason},
        {"renderWeather", &SpectacleFX::renderWeather},
        {"renderPods", &SpectacleFX::renderPods},
        {"renderNotch", &SpectacleFX::renderNotch},
        {"renderCornerBranch", &SpectacleFX::renderCornerBranch},
        {"renderCornerStumps", &SpectacleFX::renderCornerStumps},
        {"renderTopStructures", &SpectacleFX::renderTopStructures},
        {"renderLift", &SpectacleFX::renderLift},
        {"renderCarried", &SpectacleFX::renderCarried},
        {"renderPlans", &SpectacleFX::renderPlans},
        {"renderRoutes", &SpectacleFX::renderRoutes},
        {"renderRopes", &SpectacleFX::renderRopes},
        {"renderSpectacle", &SpectacleFX::renderSpectacle},
        {"renderBalls", &SpectacleFX::renderBalls},
    }};
    return passes;
}

const std::array<SpectacleFX::NamedPass, 5>& SpectacleFX::compactPasses()
{
    static const std::array<NamedPass, 5> passes{{
        {"renderNotch", &SpectacleFX::renderNotch},
        {"renderCornerBranch", &SpectacleFX::renderCornerBranch},
        {"renderCornerStumps", &SpectacleFX::renderCornerStumps},
        {"renderLift", &SpectacleFX::renderLift},
        {"renderCarried", &SpectacleFX::renderCarried},
    }};
    return passes;
}

void SpectacleFX::runPasses(const NamedPass* first, const NamedPass* last)
{
    for (const NamedPass* p = first; p != last; ++p) {
        if (onPass)
            onPass(p->name);
        (this->*(p->pass))();
    }
}

void SpectacleFX::render()
{
    runPasses(framePasses().data(), framePasses().data() + framePasses().size());
    cleanSpinMarks();
    roots_.clear();
    for (const auto& s : overlay_.screenRefs())
        roots_.push_back(s.root);
}

void SpectacleFX::renderCompact()
{
    runPasses(compactPasses().data(), compactPasses().data() + compactPasses().size());
    // Compact mode takes the moss off the screen: the first full frame after
    // it places it again, and the garden props with it.
    forgetMossInputs();
    gardenShown_.reset();
    // A creature that lands in compact mode stops spinning too.
    cleanSpinMarks();
    roots_.clear();
    for (const auto& s : overlay_.screenRefs())
        roots_.push_back(s.root);
}

// ---- Spin marks ----

void SpectacleFX::cleanSpinMarks()
{
    const double now = now_();
    for (auto it = t_.spinning.begin(); it != t_.spinning.end();) {
        const auto c = creature(it->first);
        const bool keep = c && c->activity == Activity::airborne && now - it->second <= 3;
        it = keep ? std::next(it) : t_.spinning.erase(it);
    }
}

std::optional<double> SpectacleFX::spinning(std::int64_t creatureID) const
{
    const auto it = t_.spinning.find(creatureID);
    return it == t_.spinning.end() ? std::nullopt : std::optional<double>(it->second);
}

std::shared_ptr<Creature> SpectacleFX::creature(std::int64_t id) const
{
    for (const auto& c : world_.creatures)
        if (c->id == id)
            return c;
    return nullptr;
}

// ---- Compact mode and rebuilds ----

std::vector<SpectacleFX::LayerRef> SpectacleFX::compactKeep() const
{
    std::vector<LayerRef> keep;
    if (t_.notchLayers) {
        keep.push_back(t_.notchLayers->house);
        keep.push_back(t_.notchLayers->hammock);
        keep.push_back(t_.notchLayers->ropes);
    }
    if (t_.swingLayer)
        keep.push_back(t_.swingLayer);
    keep.insert(keep.end(), t_.cornerBranchLayers.begin(), t_.cornerBranchLayers.end());
    keep.insert(keep.end(), t_.cornerStumpLayers.begin(), t_.cornerStumpLayers.end());
    if (t_.liftLayer)
        keep.push_back(t_.liftLayer);
    for (const auto& [id, carried] : t_.carryLayers)
        keep.push_back(carried.layer);
    for (const auto& [id, prop] : t_.propLayers)
        keep.push_back(prop.layer);
    // A notch entry may hold a part it has not made yet.
    keep.erase(std::remove(keep.begin(), keep.end(), nullptr), keep.end());
    return keep;
}

void SpectacleFX::rebuild()
{
    // The grove is drawn anew on the next frame: its plants depend on the
    // season and the night as well as on the screens.
    for (auto& [plot, plant] : t_.plants) {
        if (plant.layer)
            plant.layer->removeFromSuperlayer();
        if (plant.glow)
            plant.glow->removeFromSuperlayer();
    }
    t_.plants.clear();
    forgetMossInputs();
    forgetHomeInputs();
    gardenShown_.reset();

    // Every other layer keeps its table entry and moves to the new root of
    // the screen it was on; the pass that owns it places it again next frame
    // (and moves it when its object now lies on another screen).
    const std::vector<LayerRef> old = std::move(roots_);
    roots_.clear();
    const auto& screens = overlay_.screenRefs();
    for (const auto& s : screens)
        roots_.push_back(s.root);
    t_.visitLayers([&](std::string_view, const std::string&, std::string_view, const LayerRef& layer) {
        const LayerRef parent = layer->superlayer();
        if (!parent)
            return;
        const auto was = std::find(old.begin(), old.end(), parent);
        if (was == old.end())
            return;
        const auto si = static_cast<std::size_t>(was - old.begin());
        if (si < screens.size() && screens[si].root != parent)
            attach(layer, si);
    });
}

// ---- Layer helpers ----

std::optional<std::pair<std::size_t, stage::Point>> SpectacleFX::local(Vec2 p) const
{
    return overlay_.localPoint(p);
}

void SpectacleFX::attach(const LayerRef& layer, std::size_t si) const
{
    overlay_.attach(layer, si);
}

SpectacleFX::LayerRef SpectacleFX::pixelLayer()
{
    // Stage layers never animate implicitly, so moving, resizing, fading or
    // re-picturing this layer shows at once.
    auto layer = Layer::make();
    layer->setSmoothScaling(false);
    return layer;
}

void SpectacleFX::animate(const LayerRef& layer, const std::string& key, Animation animation)
{
    if (animation.beginTime == 0)
        animation.beginTime = now_();
    stage::paceAsEffect(animation);
    overlay_.stage().add(layer, key, std::move(animation));
}

void SpectacleFX::popIn(const LayerRef& layer)
{
    animate(layer, "pop", Animation::keyframe("transform.scale", {0.1, 1.15, 0.95, 1.0}, {}, 0.6));
}

void SpectacleFX::boing(const LayerRef& layer, double amount)
{
    const double a = amount;
    animate(layer, "boing",
            Animation::keyframe("transform.scale.y", {1.0, 1 - a, 1 + 0.6 * a, 1 - 0.25 * a, 1.0}, {}, 0.45));
}

void SpectacleFX::fade(const LayerRef& layer, double opacity, bool remove)
{
    // Nothing on the stage animates implicitly: the opacity changes at once,
    // and the transaction, holding no animation, completes on the next
    // advance, taking the layer away then.
    stage::Stage& s = overlay_.stage();
    s.begin();
    if (remove) {
        std::weak_ptr<Layer> weak = layer;
        s.setCompletion([weak] {
            if (const auto l = weak.lock())
                l->removeFromSuperlayer();
        });
    }
    layer->setOpacity(opacity);
    s.commit();
}

void SpectacleFX::floatText(const std::string& text, std::size_t si, stage::Point at, stage::Color color, double size,
                          double rise, double duration)
{
    const auto& screens = overlay_.screenRefs();
    if (si >= screens.size())
        return;
    auto layer = Layer::make(stage::LayerKind::text);
    layer->setName("fx.floatText");
    stage::TextStyle style;
    style.string = text;  // shown as it is: a caption never carries markup
    style.font = {size, stage::FontWeight::heavy};
    style.foregroundColor = SpectacleColors::white;
    style.strokeColor = spectacleHalfway(color, SpectacleColors::black);
    style.strokeWidth = -3.5;
    style.alignment = stage::TextAlignment::center;
    layer->setText(std::move(style));
    const double n = static_cast<double>(spectacleCharacterCount(text));
    layer->setBounds({0, 0, n * size * 0.62 + 24, size * 1.5});
    layer->setPosition(at);
    layer->setZPosition(90);
    layer->setShadow(color, 0.6, 3, {0, 0});
    screens[si].root->addSublayer(layer);

    Animation riseBy = Animation::basic("position.y", std::nullopt, std::nullopt);
    riseBy.by = Value{rise};
    Animation show = Animation::keyframe("opacity", {0.0, 1.0, 1.0, 0.0}, {0, 0.1, 0.75, 1});
    Animation pop = Animation::keyframe("transform.scale", {0.4, 1.15, 1.0}, {0, 0.12, 0.2});
    Animation group = Animation::group({riseBy, show, pop}, duration);
    group.removedOnCompletion = false;
    group.fillMode = stage::FillMode::forwards;
    group.beginTime = now_();

    stage::Stage& s = overlay_.stage();
    std::weak_ptr<Layer> weak = layer;
    s.transaction([&] { s.add(layer, "float", std::move(group)); },
                  [weak] {
                      if (const auto l = weak.lock())
                          l->removeFromSuperlayer();
                  });
}

void SpectacleFX::label(const std::string& text, std::int64_t plot, stage::Color color)
{
    const auto floor = world_.groveFloor();
    const Grove& grove = *world_.grove;
    if (!floor || plot < 0 || plot >= static_cast<std::int64_t>(grove.plants.size()))
        return;
    const Vec2 base = grove.base(plot, *floor);
    const double h = grove.size(plot).y;
    auto at = local({base.x, base.y + h + 24});
    if (!at)
        return;
    // A plant by the screen's edge (the corner plant) keeps its whole caption on the screen.
    const double half = (static_cast<double>(spectacleCharacterCount(text)) * 15 * 0.62 + 24) / 2;
    const double width = overlay_.screenRefs()[at->first].frame.w;
    at->second.x = std::max(half, std::min(at->second.x, width - half));
    floatText(text, at->first, at->second, color, 15, 50, 3.2);
}

double SpectacleFX::uniform(double lo, double hi)
{
    return lo + (hi - lo) * std::clamp(random_(), 0.0, 1.0);
}

// ---- World events ----

void SpectacleFX::handleWorld(const WorldEvent& event)
{
    if (const auto* e = event.as<WorldEvent::Tossed>()) {
        // A new toss starts the spin again.
        t_.spinning[e->id] = now_();
    } else if (const auto* e = event.as<WorldEvent::HighFive>()) {
        const auto a = creature(e->id);
        const auto b = creature(e->other);
        if (!a || !b)
            return;
        const auto at = local({(a->pos.x + b->pos.x) / 2, (a->pos.y + b->pos.y) / 2 + spectacleCreatureHeight(*a) * 0.7});
        if (!at)
            return;
        const Vec2 p{at->second.x, at->second.y};
        overlay_.burst({Effects::sparkle(), Effects::star(), Effects::smallStar()}, at->first, p, 10, {-50, 50},
                       {-10, 60}, 0.8);
        floatText("\u270B", at->first, {p.x, p.y + 10}, SpectacleColors::pink, 22, 24, 0.8);
    } else if (const auto* e = event.as<WorldEvent::Caught>()) {
        const auto c = creature(e->id);
        if (!c)
            return;
        const auto at = local({c->pos.x, c->pos.y + spectacleCreatureHeight(*c) * 0.8});
        if (!at)
            return;
        overlay_.burst({Effects::smallStar()}, at->first, {at->second.x, at->second.y}, 2, {-16, 16}, {6, 20}, 0.5);
    }
}

// ---- Names and the dump ----

std::string SpectacleFX::layerName(std::string_view table, const std::string& key, std::string_view part)
{
    std::string name = "fx.";
    name += table;
    name += '[';
    name += key;
    name += ']';
    if (!part.empty()) {
        name += '.';
        name += part;
    }
    return name;
}

std::string SpectacleFX::layerName(std::string_view table, std::int64_t key, std::string_view part)
{
    return layerName(table, std::to_string(key), part);
}

std::string SpectacleFX::dump() const
{
    std::ostringstream out;
    t_.visitLayers([&](std::string_view table, const std::string& key, std::string_view part, const LayerRef& l) {
        const stage::Rect b = l->bounds();
        out << table << '[' << key << ']';
        if (!part.empty())
            out << '.' << part;
        out << " name=" << l->name() << " bounds=" << spectacleNumber(b.x) << ',' << spectacleNumber(b.y) << ','
            << spectacleNumber(b.width) << ',' << spectacleNumber(b.height)
            << " position=" << spectacleNumber(l->position().x) << ',' << spectacleNumber(l->position().y)
            << " anchor=" << spectacleNumber(l->anchorPoint().x) << ',' << spectacleNumber(l->anchorPoint().y)
            << " z=" << spectacleNumber(l->zPosition()) << " opacity=" << spectacleNumber(l->opacity())
            << " animations=";
        const auto keys = l->animationKeys();
        for (std::size_t i = 0; i < keys.size(); ++i)
            out << (i ? "," : "") << keys[i];
        out << '\n';
    });
    return out.str();
}
