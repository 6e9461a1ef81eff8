// The reactions to the wildlife and the Dock: creatures hopping, bouncing
// and napping on Dock icons, greeting apps, diving into and popping out of
// the moss tunnel at the doorway, greeting critters, and critters flying
// off. Each is a burst at the event's point, a bubble over the creature, or
// both; nothing in the renderer or the model changes. The burst comes first,
// then the bubble's chances are drawn.

#include "Renderers/Eco/EcoFX.h"

#include "Effects.h"
#include "Renderers/Bonsai/BonsaiText.h"

#include <array>
#include <string>
#include <type_traits>

namespace {

using Sprite = std::pair<std::string, std::shared_ptr<const Image>>;

template <class Event>
constexpr bool always = false;

const std::array<const char*, 3>& critterLines(Critter::Kind kind)
{
    static constexpr std::array<const char*, 3> ladybug{"Hi, little one!", "A ladybug! 🐞", "Hop on!"};
    static constexpr std::array<const char*, 3> bee{"Hello, bee!", "Busy busy!", "Bzz to you too."};
    static constexpr std::array<const char*, 3> snail{"Take your time.", "Hi, snail!", "Slow and steady."};
    switch (kind) {
    case Critter::Kind::ladybug: return ladybug;
    case Critter::Kind::bee: return bee;
    case Critter::Kind::snail: return snail;
    }
    return ladybug;
}

}  // namespace

void EcoFX::handle(const std::vector<EcoEvent>& events)
{
    static constexpr std::array<const char*, 3> bounceLines{"Wheee!", "Boing!", "Whoa, it bounced!"};
    static constexpr std::array<const char*, 3> tunnelLines{"Through the moss tunnel!", "Off to visit! 🌿",
                                                            "Wheee, tunnel!"};
    const Sprite dust{"dust", Effects::dust()};
    const Sprite leaf{"leaf", Effects::leaf()};
    const Sprite leaf2{"leaf2", Effects::leaf2()};
    const Sprite sparkle{"sparkle", Effects::sparkle()};
    const Sprite star{"star", Effects::star()};
    const Sprite smallStar{"smallStar", Effects::smallStar()};
    const Sprite smallHeart{"smallHeart", Effects::smallHeart()};
    const auto oneOf = [this](const std::array<const char*, 3>& lines) { return std::string(lines[pick(3)]); };

    for (const EcoEvent& event : events) {
        std::visit(
            [&](const auto& e) {
                using Event = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<Event, EcoEvent::DockHop>) {
                    homeBurst({dust}, e.at, 2, 2, -16, 16, 0, 6, 0.5, 0, 0);
                } else if constexpr (std::is_same_v<Event, EcoEvent::DockBounce>) {
                    homeBurst({star, smallStar, sparkle}, e.at, 6, 6, -30, 30, 10, 60, 0.9, 0, 0.03);
                    homeBubble(oneOf(bounceLines), e.by, 1.4);
                } else if constexpr (std::is_same_v<Event, EcoEvent::DockCheer>) {
                    const std::array<std::string, 3> lines{"Ooh, " + e.app + "!", "Hi, " + e.app + "!",
                                                           e.app + " time!"};
                    homeBubble(lines[pick(3)], e.by, 1.6);
                } else if constexpr (std::is_same_v<Event, EcoEvent::DockMail>) {
                    homeBurst({sparkle}, e.at, 4, 3, -14, 14, 8, 26, 0.7, 0, 0);
                    // A short badge is read out; a long one (or none) is just "something".
                    const std::size_t shown = BonsaiText::characterCount(e.badge);
                    homeBubble(shown > 0 && shown < 4 ? e.badge + " new in " + e.app + "!"
                                                      : "Something new in " + e.app + "!",
                               e.by, 2.0);
                } else if constexpr (std::is_same_v<Event, EcoEvent::DockWave>) {
                    homeBubble("Bye, " + e.app + "!", e.by, 1.4);
                } else if constexpr (std::is_same_v<Event, EcoEvent::DockNap>) {
                    if (chance(3))
                        homeBubble("Comfy up here…", e.by, 1.6);
                } else if constexpr (std::is_same_v<Event, EcoEvent::TunnelDive>) {
                    homeBurst({leaf, leaf2, dust}, e.at, 0, 7, -40, 40, 6, 46, 0.9, 0, 0.02);
                    homeBubble(oneOf(tunnelLines), e.by, 1.8);
                } else if constexpr (std::is_same_v<Event, EcoEvent::TunnelPop>) {
                    homeBurst({leaf, leaf2, sparkle}, e.at, 8, 6, -30, 30, 10, 50, 0.9, 0.1, 0.03);
                } else if constexpr (std::is_same_v<Event, EcoEvent::CritterHello>) {
                    homeBurst({smallHeart}, e.at, 8, 2, -10, 10, 10, 26, 0.9, 0, 0);
                    if (chance(2))
                        homeBubble(oneOf(critterLines(e.kind)), e.by, 1.6);
                } else if constexpr (std::is_same_v<Event, EcoEvent::CritterFlew>) {
                    homeBurst({smallStar}, e.at, 0, 2, -12, 12, 6, 20, 0.6, 0, 0);
                } else {
                    static_assert(always<Event>, "every wildlife event has its reaction");
                }
            },
            event.value);
    }
}
