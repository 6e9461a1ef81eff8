// The grove's village: its houses with their islands, items and mine, the
// travelling merchant and its sales, and the captions a clicked house floats.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "AdventureArt.h"
#include "Biome.h"
#include "BuildArt.h"
#include "Effects.h"
#include "IslandArt.h"
#include "Overlay/OverlayStage.h"
#include "OwnerArt.h"
#include "VillageArt.h"

#include <algorithm>
#include <array>
#include <cmath>

// ---- The travelling merchant ----

std::vector<std::shared_ptr<const Image>> SpectacleFX::saleGems(VillageItem item)
{
    std::vector<std::shared_ptr<const Image>> images;
    for (const auto& [kind, n] : cost(item))
        for (std::int64_t k = 0; k < n; ++k)
            images.push_back(AdventureArt::gem(static_cast<AdventureArt::Gem>(static_cast<std::uint8_t>(kind))));
    return images;
}

void SpectacleFX::renderMerchant()
{
    const auto floor = world_.groveFloor();
    const auto at = world_.merchant && floor ? local({world_.merchant->x, floor->minY()}) : std::nullopt;
    if (!at) {
        if (t_.merchantLayer) {
            fade(t_.merchantLayer, 0, true);
            t_.merchantLayer = nullptr;
        }
        return;
    }
    const Merchant& merchant = *world_.merchant;
    if (!t_.merchantLayer) {
        t_.merchantLayer = tableLayer(layerName("merchantLayer", ""), {0.5, 0}, 5);
        t_.merchantLayer->setBounds({0, 0, 54, 78});
        popIn(t_.merchantLayer);
    }
    const LayerRef& layer = t_.merchantLayer;
    attach(layer, at->first);
    // The cart's two walking frames alternate every quarter second; it stands still to trade.
    const int frame =
        merchant.phase == Merchant::Phase::trading ? 0 : static_cast<int>(std::fmod(std::floor(now_() * 4), 2.0));
    // The painter paints afresh on every call: its two frames are painted once here.
    static const std::array<std::shared_ptr<const Image>, 2> frames{VillageArt::merchant(0), VillageArt::merchant(1)};
    show(layer, frames[static_cast<std::size_t>(frame)], 3);
    layer->setPosition({std::round(at->second.x), at->second.y});
    layer->setTransform(stage::Transform::scale(merchant.facing < 0 ? -1 : 1, 1));
}

namespace {

// The caption colour of a village house: the system's brown.
constexpr stage::Color villageBrown{162 / 255.0, 132 / 255.0, 94 / 255.0, 1};

std::optional<VillageItem> villageItem(const std::string& biome)
{
    constexpr std::string_view prefix = "item:";
    if (biome.size() <= prefix.size() || biome.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return parseVillageItem(std::string_view(biome).substr(prefix.size()));
}

}  // namespace

int SpectacleFX::houseStage(const House& house, double wallClock)
{
    if (!house.builtAt)
        return 0;
    const double hours = (wallClock - *house.builtAt) / 3600;
    return hours < 6 ? 0 : hours < 24 ? 1 : hours < 72 ? 2 : hours < 168 ? 3 : 4;
}

void SpectacleFX::renderVillage()
{
    const auto floor = world_.groveFloor();
    if (!world_.villageOn || !floor)
        return;
    const auto& village = world_.grove->village;
    const auto houseX = [&](const House& h) { return floor->minX() + h.x * floor->w; };

    // The footpath under the whole village, 40 pt beyond each end.
    std::optional<std::pair<std::size_t, stage::Point>> pathAt;
    double lo = 0;
    double hi = 0;
    if (!village.empty()) {
        const auto [a, b] = std::minmax_element(village.begin(), village.end(),
                                                [](const House& l, const House& r) { return l.x < r.x; });
        lo = houseX(*a);
        hi = houseX(*b);
        if (hi - lo > 40)
            pathAt = local({lo - 40, floor->minY()});
    }
    if (!pathAt) {
        if (t_.pathLayer)
            t_.pathLayer->layer->removeFromSuperlayer();
        t_.pathLayer.reset();
    } else {
        const auto [si, p] = *pathAt;
        const int widthPx = static_cast<int>((hi - lo + 80) / 3 / 6) * 6;
        if (!t_.pathLayer)
            t_.pathLayer = SpectacleTables::Pictured{tableLayer(layerName("pathLayer", ""), {0, 0}, -5.5), {}};
        attach(t_.pathLayer->layer, si);
        if (const auto image = repaint(t_.pathLayer->picture, &VillageArt::path, widthPx))
            show(t_.pathLayer->layer, *image, 3);
        t_.pathLayer->layer->setPosition({std::round(p.x), std::round(p.y)});
    }

    const bool night = world_.isNight;
    const double now = now_();
    for (std::size_t n = 0; n < village.size(); ++n) {
        const auto i = static_cast<std::int64_t>(n);
        const House& h = village[n];
        const auto at = local({houseX(h), floor->minY()});
        if (!at)
            continue;
        const auto [si, p] = *at;
        if (h.biome == "mine") {
            renderMine(i, si, p);
            continue;
        }
        if (const auto item = villageItem(h.biome)) {
            renderItem(i, *item, si, p);
            continue;
        }
        const auto biome = Biome::fromRawValue(h.biome);
        if (!biome)
            continue;
        const int stage = houseStage(h, world_.wallClock);
        const auto blocks = std::max<std::int64_t>(h.blocks, static_cast<std::int64_t>(BuildArt::cells(*biome).size()));

        SpectacleTables::House& entry = villageSlot(i, SpectacleTables::House::Kind::house, -4);
        attach(entry.layer, si);
        attach(entry.ground, si);
        if (const auto image = repaint(entry.picture, &BuildArt::image, *biome,
                                       static_cast<int>(std::min<std::int64_t>(blocks, 1 << 20)), night, stage,
                                       static_cast<std::uint64_t>(i) * 31 + 7, static_cast<int>(world_.month));
            image && *image)
            show(entry.layer, *image, 3);
        if (const auto island = repaint(entry.island, &IslandArt::body, *biome, static_cast<int>(h.w / 3) + 8,
                                        static_cast<std::uint64_t>(i) * 13 + 1)) {
            entry.ground->setContents(*island);
            entry.ground->setBounds({0, 0, (*island)->width() * 3.0, 6});
            entry.ground->setContentsRect({0, 0, 1, 2.0 / (*island)->height()});
        }
        entry.layer->setPosition({std::round(p.x), p.y});
        entry.ground->setPosition({std::round(p.x), p.y + 6});
        const stage::Rect frame = entry.layer->frame();

        if (!h.owner) {
            dropPennant(i);
        } else {
            auto& pennant = t_.pennants[i];
            if (!pennant.layer) {
                pennant.layer = tableLayer(layerName("pennants", i), {0, 0}, -3.9);
                pennant.layer->setBounds({0, 0, 15, 15});
                popIn(pennant.layer);
            }
            attach(pennant.layer, si);
            if (const auto image = repaint(pennant.picture, &OwnerArt::pennant, OwnerArt::color(*h.owner)))
                pennant.layer->setContents(*image);
            pennant.layer->setPosition({frame.x + frame.width * 0.25, frame.y + frame.height - 3});
        }

        const bool home = std::any_of(world_.creatures.begin(), world_.creatures.end(),
                                      [&](const auto& c) { return c->homeHouse == i; });
        double& nextPuff = t_.nextHouseSmoke[i];
        if (home && now >= nextPuff) {
            nextPuff = now + 1.4;
            const BuildArt::Fraction f = BuildArt::chimney(*biome);
            overlay_.burst({Effects::smoke()}, si, {frame.x + frame.width * f.x, frame.y + frame.height * f.y}, 1,
                           {4, 14}, {26, 44}, 2.2);
            if (static_cast<std::int64_t>(std::floor(now)) % 3 == 0)
                overlay_.burst({Effects::zzz()}, si, {frame.x + frame.width / 2, frame.y + frame.height - 10}, 1,
                               {-10, 10}, {20, 34}, 1.8);
        }
    }

    const auto count = static_cast<std::int64_t>(village.size());
    for (auto it = t_.pennants.begin(); it != t_.pennants.end();) {
        if (it->first < count) {
            ++it;
            continue;
        }
        it->second.layer->removeFromSuperlayer();
        it = t_.pennants.erase(it);
    }
    for (auto it = t_.houses.begin(); it != t_.houses.end();) {
        if (it->first < count) {
            ++it;
            continue;
        }
        it->second.layer->removeFromSuperlayer();
        it->second.ground->removeFromSuperlayer();
        it = t_.houses.erase(it);
    }
}

SpectacleTables::House& SpectacleFX::villageSlot(std::int64_t index, SpectacleTables::House::Kind kind, double z)
{
    using Kind = SpectacleTables::House::Kind;
    auto found = t_.houses.find(index);
    if (found != t_.houses.end() && found->second.kind != kind) {
        // Nothing of the house before (its island, its owner's pennant) stays under the mine or an item.
        found->second.layer->removeFromSuperlayer();
        found->second.ground->removeFromSuperlayer();
        t_.houses.erase(found);
        found = t_.houses.end();
    }
    if (kind != Kind::house)
        dropPennant(index);
    if (found != t_.houses.end())
        return found->second;
    SpectacleTables::House& entry = t_.houses[index];
    entry.kind = kind;
    entry.layer = tableLayer(layerName("houses", index), {0.5, 0}, z);
    popIn(entry.layer);
    entry.ground =
        kind == Kind::house ? tableLayer(layerName("houses", index, "ground"), {0.5, 1}, -4.1) : stage::Layer::make();
    return entry;
}

void SpectacleFX::dropPennant(std::int64_t index)
{
    if (const auto pennant = t_.pennants.find(index); pennant != t_.pennants.end()) {
        pennant->second.layer->removeFromSuperlayer();
        t_.pennants.erase(pennant);
    }
}

void SpectacleFX::renderItem(std::int64_t index, VillageItem item, std::size_t si, stage::Point p)
{
    const bool night = world_.isNight;
    const double now = now_();
    // The windmill's sails turn every 0.4 s; the other items stand still.
    const int frame = item == VillageItem::windmill ? static_cast<int>(std::fmod(std::floor(now * 2.5), 2.0)) : 0;
    SpectacleTables::House& entry = villageSlot(index, SpectacleTables::House::Kind::item, -4.5);
    attach(entry.layer, si);
    if (const auto image = repaint(entry.picture, &VillageArt::item, static_cast<VillageArt::Item>(item), night, frame)) {
        show(entry.layer, *image, 3);
        if (item == VillageItem::lamps || item == VillageItem::arch)
            entry.layer->setShadow({1, 0.85, 0.5, 1}, night ? 0.8 : 0, night ? 8 : 0, {0, 0});
    }
    entry.layer->setPosition({std::round(p.x), p.y});
    if (item == VillageItem::spring) {
        double& next = t_.nextHouseSmoke[index];
        if (now >= next) {
            next = now + uniform(0.6, 1.2);
            const double v = uniform(-40, 40);
            overlay_.burst({Effects::steam()}, si, {p.x + v, p.y + 14}, 1, {-8, 8}, {24, 44}, 1.8);
        }
    }
}

void SpectacleFX::renderMine(std::int64_t index, std::size_t si, stage::Point p)
{
    SpectacleTables::House& entry = villageSlot(index, SpectacleTables::House::Kind::mine, -4);
    attach(entry.layer, si);
    if (const auto image = repaint(entry.picture, &AdventureArt::mine, world_.isNight))
        show(entry.layer, *image, 3);
    entry.layer->setPosition({std::round(p.x), p.y});
    const bool digging = std::any_of(world_.creatures.begin(), world_.creatures.end(),
                                     [&](const auto& c) { return c->homeHouse == index && c->mining; });
    const double now = now_();
    double& next = t_.nextHouseSmoke[index];
    if (digging && now >= next) {
        next = now + uniform(0.5, 0.9);
        overlay_.burst({Effects::dust(), Effects::smallStar()}, si, {p.x, p.y + 12}, 1, {-20, 20}, {4, 20}, 0.6);
    }
}

void SpectacleFX::handle(const std::vector<MerchantEvent>& events)
{
    const auto burstAt = [&](Vec2 q, const std::vector<OverlayStage::ImageRef>& sprites, int count,
                             OverlayStage::Spread dx, OverlayStage::Spread dy, double duration, double stagger) {
        if (sprites.empty())
            return;
        if (const auto at = local(q))
            overlay_.burst(sprites, at->first, {at->second.x, at->second.y}, count, dx, dy, duration, 0, stagger);
    };
    const auto floor = world_.groveFloor();
    for (const MerchantEvent& event : events) {
        if (const auto* e = event.as<MerchantEvent::Sold>()) {
            if (world_.merchant && floor) {
                const auto gems = saleGems(e->item);
                burstAt({world_.merchant->x, floor->minY() + 80}, gems, static_cast<int>(gems.size()), {-30, 30},
                        {10, 50}, 1.2, 0.08);
            }
            // The new amenity sparkles: the latest entry that holds it.
            const auto& village = world_.grove->village;
            const std::string biome = houseKey(e->item);
            for (auto it = village.rbegin(); it != village.rend() && floor; ++it) {
                if (it->biome != biome)
                    continue;
                burstAt({floor->minX() + it->x * floor->w, floor->minY() + it->h * 0.5},
                        {Effects::sparkle(), Effects::star()}, 10, {-0.6 * it->w, 0.6 * it->w}, {0, 0.8 * it->h},
                        1.2, 0.04);
                break;
            }
        } else if (const auto* e = event.as<MerchantEvent::Drink>()) {
            if (const auto c = creature(e->id))
                burstAt({c->pos.x, c->pos.y + static_cast<double>(c->species.frameHeight) * c->species.scale * 0.8},
                        {Effects::bubble(), Effects::heart()}, 2, {-10, 10}, {14, 30}, 1, 0);
        } else if (const auto* e = event.as<MerchantEvent::Soak>()) {
            if (const auto c = creature(e->id))
                burstAt({c->pos.x, c->pos.y + static_cast<double>(c->species.frameHeight) * c->species.scale * 0.5},
                        {Effects::steam(), Effects::heart(), Effects::steam()}, 6, {-24, 24}, {20, 60}, 2, 0.6);
        }
    }
}

void SpectacleFX::describeHouse(std::int64_t index)
{
    const auto floor = world_.groveFloor();
    const auto& village = world_.grove->village;
    // With the village off its houses are not drawn, so none of them captions a click.
    if (!world_.villageOn || !floor || index < 0 || index >= static_cast<std::int64_t>(village.size()))
        return;
    const House& h = village[static_cast<std::size_t>(index)];
    std::vector<std::string> lines;
    if (h.owner) {
        const auto& species = overlay_.species();
        const auto it = species.find(*h.owner);
        lines.push_back((it != species.end() ? it->second.info.name : std::string("A Tuftkin")) + "'s home");
    }
    lines.push_back("Built while Claude worked on " + h.project.value_or("a project"));
    lines.push_back(std::to_string(h.blocks) + " edits");
    if (h.day)
        lines.push_back(*h.day);
    if (std::any_of(world_.creatures.begin(), world_.creatures.end(),
                    [&](const auto& c) { return c->homeHouse == index; }))
        lines.push_back("someone's asleep inside");
    std::string text;
    for (const auto& line : lines)
        text += (text.empty() ? "" : " \u00B7 ") + line;
    if (const auto at = local({floor->minX() + h.x * floor->w, floor->minY() + h.h + 24}))
        floatText(text, at->first, at->second, villageBrown, 14, 40, 3.6);
    if (const auto it = t_.houses.find(index); it != t_.houses.end() && it->second.layer)
        boing(it->second.layer, 0.08);
}
