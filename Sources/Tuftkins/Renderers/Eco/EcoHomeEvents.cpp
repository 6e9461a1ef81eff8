// The home's reactions: a burst at the event's point, a speech bubble over
// the creature involved, or both, for foraging and suppers, birds, the rain
// barrel, the basket lift, the patch, mail, lanterns, bees, sweeping, the
// firefly jar and seed gifts. They change nothing in the renderer or the
// model; their chances come from the overlay's random source.

#include "Renderers/Eco/EcoFX.h"

#include "ClimateArt.h"
#include "EcoArt.h"
#include "Effects.h"
#include "Overlay/OverlayStage.h"

#include <array>
#include <map>
#include <sstream>
#include <string_view>

namespace {

using Sprite = std::pair<std::string, std::shared_ptr<const Image>>;
using Sprites = std::vector<Sprite>;

Sprites leaves()
{
    return {{"leaf", Effects::leaf()}, {"leaf2", Effects::leaf2()}};
}

Sprites sparkle()
{
    return {{"sparkle", Effects::sparkle()}};
}

Sprites sparkleAndStar()
{
    return {{"sparkle", Effects::sparkle()}, {"smallStar", Effects::smallStar()}};
}

Sprites dust()
{
    return {{"dust", Effects::dust()}};
}

Sprites splash()
{
    return {{"splash", ClimateArt::splash()}};
}

std::string byName(const std::map<std::string_view, std::string_view>& lines, const std::string& what,
                   std::string_view otherwise)
{
    const auto it = lines.find(what);
    return std::string(it == lines.end() ? otherwise : it->second);
}

}  // namespace

void EcoFX::handle(const std::vector<HomeEvent>& events)
{
    for (const HomeEvent& e : events)
        handleHome(e);
}

bool EcoFX::chance(int oneIn)
{
    return pick(static_cast<std::size_t>(oneIn)) == 0;
}

std::size_t EcoFX::pick(std::size_t n)
{
    const auto i = static_cast<std::size_t>(std::clamp(random_(), 0.0, 1.0) * static_cast<double>(n));
    return std::min(i, n - 1);
}

void EcoFX::homeBubble(const std::string& text, std::int64_t by, double seconds)
{
    if (onOverlayCall) {
        std::ostringstream line;
        line << "bubble by=" << by << " seconds=" << seconds << " text=" << text;
        onOverlayCall(line.str());
    }
    overlay_.showBubble(text, by, seconds);
}

void EcoFX::homeBurst(const Sprites& sprites, Vec2 at, double up, int count, double dxLo, double dxHi, double dyLo,
                      double dyHi, double duration, double delay, double stagger)
{
    const auto where = local(at);
    if (!where || count <= 0)
        return;
    const Vec2 start{where->second.x, where->second.y + up};
    if (onOverlayCall) {
        std::ostringstream line;
        line << "burst";
        for (std::size_t i = 0; i < sprites.size(); ++i)
            line << (i == 0 ? " " : ",") << sprites[i].first;
        line << " si=" << where->first << " at=" << start.x << "," << start.y << " count=" << count << " dx=" << dxLo
             << ".." << dxHi << " dy=" << dyLo << ".." << dyHi << " duration=" << duration << " delay=" << delay
             << " stagger=" << stagger;
        onOverlayCall(line.str());
    }
    std::vector<std::shared_ptr<const Image>> images;
    for (const auto& s : sprites)
        images.push_back(s.second);
    overlay_.burst(images, where->first, start, count, {dxLo, dxHi}, {dyLo, dyHi}, duration, delay, stagger);
}

void EcoFX::handleHome(const HomeEvent& event)
{
    const auto one = [this](std::initializer_list<const char*> lines) {
        const std::vector<const char*> v(lines);
        return std::string(v[pick(v.size())]);
    };
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, HomeEvent::Foraged>) {
                homeBurst(leaves(), e.pos, 0, 3, -14, 14, 4, 20, 0.7, 0, 0);
                if (chance(3))
                    homeBubble(byName({{"acorn", "An acorn!"},
                                       {"seeds", "Seeds for later!"},
                                       {"mushroom", "Ooh, a mushroom!"},
                                       {"berries", "Berries! 🫐"}},
                                      e.what, "Found one!"),
                               e.by, 1.5);
            } else if constexpr (std::is_same_v<E, HomeEvent::Stocked>) {
                homeBurst(sparkleAndStar(), e.pos, 0, 3, -10, 10, 6, 22, 0.8, 0, 0);
                if (world_.pantry >= World::pantryMax)
                    homeBubble("The pantry's full!", e.by, 1.8);
                else if (chance(4))
                    homeBubble("For the pantry.", e.by, 1.4);
            } else if constexpr (std::is_same_v<E, HomeEvent::Supper>) {
                homeBurst({{"smallHeart", Effects::smallHeart()}}, e.pos, 30, 2, -10, 10, 10, 26, 1.0, 0.8, 0.4);
                if (chance(2))
                    homeBubble(one({"Mmm, supper.", "Yum!", "Nom nom.", "Berries! 🫐"}), e.by, 1.6);
            } else if constexpr (std::is_same_v<E, HomeEvent::BirdLanded>) {
                homeBurst(dust(), e.pos, 0, 1, -6, 6, 0, 4, 0.4, 0, 0);
            } else if constexpr (std::is_same_v<E, HomeEvent::BirdLeft>) {
                homeBurst({{"feather", EcoArt::feather()}}, e.pos, 6, 1, -10, 10, -20, -6, 1.4, 0, 0);
            } else if constexpr (std::is_same_v<E, HomeEvent::BirdSeed>) {
                homeBurst(sparkle(), e.pos, 4, 2, -8, 8, 4, 16, 0.7, 0, 0);
            } else if constexpr (std::is_same_v<E, HomeEvent::CameOut>) {
                homeBubble(one({"Hi! 👋", "Who's there?", "Oh, hello!", "Coming!"}), e.by, 1.6);
            } else if constexpr (std::is_same_v<E, HomeEvent::BarrelFull>) {
                homeBurst(sparkle(), e.pos, 24, 3, -10, 10, 4, 16, 0.8, 0, 0);
            } else if constexpr (std::is_same_v<E, HomeEvent::DrewWater>) {
                homeBurst(splash(), e.pos, 0, 3, -8, 8, 2, 14, 0.5, 0, 0.12);
                if (chance(2))
                    homeBubble(one({"Rainwater! 💧", "For the moss.", "Fresh from the sky."}), e.by, 1.5);
            } else if constexpr (std::is_same_v<E, HomeEvent::BasketCalled>) {
                if (chance(2))
                    homeBubble(one({"Basket, please!", "Going up!", "Lift! 👋"}), e.by, 1.5);
            } else if constexpr (std::is_same_v<E, HomeEvent::BasketArrived>) {
                homeBurst(dust(), e.pos, 0, 2, -10, 10, 0, 6, 0.4, 0, 0);
                if (e.up && chance(3))
                    homeBubble(one({"Home!", "Made it!", "Wheee."}), e.by, 1.4);
            } else if constexpr (std::is_same_v<E, HomeEvent::Sowed>) {
                homeBurst(dust(), e.pos, 0, 2, -6, 6, 0, 6, 0.5, 0, 0);
                if (chance(3))
                    homeBubble(byName({{"carrot", "Carrots, please."},
                                       {"radish", "Grow, little radish!"},
                                       {"peas", "Peas! Lots of peas."},
                                       {"strawberry", "Strawberries soon!"},
                                       {"pumpkin", "Grow big, pumpkin."}},
                                      e.what, "In you go."),
                               e.by, 1.5);
            } else if constexpr (std::is_same_v<E, HomeEvent::PatchWatered>) {
                homeBurst(splash(), e.pos, 0, 3, -6, 6, 0, 10, 0.5, 0, 0.12);
                if (e.rain && chance(3))
                    homeBubble("Rainwater 💧", e.by, 1.4);
            } else if constexpr (std::is_same_v<E, HomeEvent::PatchRipe>) {
                homeBurst(sparkle(), e.pos, 16, 2, -6, 6, 2, 12, 0.8, 0, 0.2);
            } else if constexpr (std::is_same_v<E, HomeEvent::Harvested>) {
                homeBurst(leaves(), e.pos, 0, 3, -10, 10, 4, 18, 0.7, 0, 0);
                if (chance(2))
                    homeBubble(byName({{"carrot", "A carrot! 🥕"},
                                       {"radish", "Radish!"},
                                       {"peas", "Peas! 🫛"},
                                       {"strawberry", "Strawberry! 🍓"},
                                       {"pumpkin", "A pumpkin! 🎃"},
                                       {"tomato", "Tomato! 🍅"}},
                                      e.what, "Ripe!"),
                               e.by, 1.5);
            } else if constexpr (std::is_same_v<E, HomeEvent::MailArrived>) {
                homeBurst(sparkle(), e.pos, -14, 2, -8, 8, 0, 10, 0.8, 0, 0.2);
            } else if constexpr (std::is_same_v<E, HomeEvent::LanternHung>) {
                homeBurst(sparkle(), e.pos, 0, 1, -4, 4, 0, 8, 0.7, 0, 0);
                if (chance(4))
                    homeBubble(one({"There. Cozy.", "Light for the moss.", "Night night, moss."}), e.by, 1.5);
            } else if constexpr (std::is_same_v<E, HomeEvent::BeeBonus>) {
                homeBurst({{"smallHeart", Effects::smallHeart()}, {"sparkle", Effects::sparkle()}}, e.pos, 0, 2, -8, 8,
                          4, 16, 0.9, 0, 0.2);
            } else if constexpr (std::is_same_v<E, HomeEvent::Swept>) {
                homeBurst(e.snow ? Sprites{{"snow", Effects::snow()}} : leaves(), e.pos, 0, 8, -50, 50, -40, 10, 1.6, 0,
                          0.08);
                if (chance(2))
                    homeBubble(e.snow ? one({"Brr! All clear.", "Shoo, snow!"}) : one({"Tidy!", "Swish swish.", "All swept."}),
                               e.by, 1.5);
            } else if constexpr (std::is_same_v<E, HomeEvent::JarCaught>) {
                homeBurst(sparkle(), e.pos, 12, 2, -6, 6, 0, 10, 0.7, 0, 0);
            } else if constexpr (std::is_same_v<E, HomeEvent::JarReleased>) {
                const auto count = static_cast<int>(std::clamp<std::int64_t>(e.count, 0, 50));
                homeBurst(sparkleAndStar(), e.pos, 16, 2 * count, -40, 40, 30, 90, 2.2, 0, 0.15);
            } else if constexpr (std::is_same_v<E, HomeEvent::SeedGift>) {
                if (e.by) {
                    const std::string emoji = e.what == "strawberry" ? " 🍓"
                                              : e.what == "pumpkin"  ? " 🎃"
                                              : e.what == "tomato"   ? " 🍅"
                                                                     : "";
                    homeBubble("I brought " + e.what + " seeds!" + emoji, *e.by, 2.6);
                }
            }
            // Nudged, BasketAboard, LanternTaken and MailRead show nothing.
        },
        event.value);
}
