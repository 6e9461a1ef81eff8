#include "Engine/SpeciesPack.h"
#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace {

const SpeciesPack::TextRules asciiRules{
    [](std::string_view) -> std::int64_t { return 0; },
    [](const std::string& text) {
        std::string lower = text;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    },
};

// A sheet as a hostile pack might write it for a 64 × 32 image: a frame
// declared 2^63 - 1 wide, durations from negative to a year, frames of
// different sizes.
constexpr const char* hostileSheet = R"({
    "frames": [
        {"frame": {"x": 0, "y": 0, "w": 9223372036854775807, "h": 32}, "duration": -1},
        {"frame": {"x": 32, "y": 0, "w": 32, "h": 32}, "duration": 31536000000},
        {"frame": {"x": 0, "y": 0, "w": 16, "h": 8}, "duration": 0},
        {"frame": {"x": -5, "y": 24, "w": 9, "h": 9223372036854775807}, "duration": 1e18}
    ],
    "meta": {"frameTags": [
        {"name": "idle", "from": 0, "to": 1},
        {"name": "Walk", "from": 0, "to": 3, "direction": "pingpong"},
        {"name": "react", "from": 1, "to": 2},
        {"name": "jump", "from": 2, "to": 2},
        {"name": "fall", "from": 3, "to": 3},
        {"name": "sleep", "from": 1, "to": 1},
        {"name": "land", "from": 3, "to": 0}
    ]}
})";

// species.json texts with numbers no creature can live with as written.
const char* const hostileValues[] = {
    R"({"sleepiness": 1e308})",
    R"({"jumpPower": -1})",
    R"({"scale": -1})",
    R"({"scale": 1e308, "walkSpeed": 1e308, "jumpPower": 1e308})",
    R"({"scale": 0, "walkSpeed": -1e308, "jumpPower": 1e-300, "sleepiness": -1})",
    R"({"scale": 1e-300, "flies": true, "sleepiness": 1e308, "jumpPower": 0})",
    R"({"walkSpeed": 0, "jumpPower": 18446744073709551616, "flies": true})",
    R"({"sleepiness": 1e400})",
};

// The species as the loader makes it, with every cut frame fully opaque.
SpeciesInfo hostileSpecies(const std::string& id, const char* speciesJSON)
{
    auto parsed = SpeciesPack::parseSheet(hostileSheet, asciiRules);
    SpeciesPack::Sheet& sheet = std::get<SpeciesPack::Sheet>(parsed);
    const auto cut = std::get<SpeciesPack::Cut>(SpeciesPack::cut(sheet, 64, 32));
    std::vector<SpeciesInfo::Mask> masks;
    for (const SpeciesPack::PixelRect& frame : cut.frames)
        masks.push_back(
            SpeciesInfo::Mask::ofWidth(frame.w, std::vector<bool>(static_cast<std::size_t>(frame.w * frame.h), true)));
    SpeciesPack::Values v = SpeciesPack::parseSpecies(speciesJSON, id);
    return SpeciesInfo(id, v.name, v.element, cut.frameWidth, cut.frameHeight, v.scale, std::move(sheet.animations),
                       std::move(masks), v.walkSpeed, v.jumpPower, v.sleepiness, v.blurb, v.family, v.flies, v.special);
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

TEST(HostileSpecies, ValuesReachTheModelClamped)
{
    const SpeciesInfo s = hostileSpecies("odd", R"({"scale": -1, "jumpPower": -1, "sleepiness": 1e308})");
    EXPECT_EQ(s.frameWidth, 64);   // the cut, not the 2^63 - 1 declared
    EXPECT_EQ(s.frameHeight, 32);
    EXPECT_DOUBLE_EQ(s.scale, 0.09);
    EXPECT_DOUBLE_EQ(s.jumpPower, 0.25);
    EXPECT_DOUBLE_EQ(s.sleepiness, 5);
    EXPECT_EQ(s.animations.at("walk").durations, (std::vector<double>{0.01, 10, 0.01, 10, 0.01, 10}));
    EXPECT_TRUE(std::isfinite(s.headTop));
}

TEST(HostileSpecies, CreaturesStayFiniteAndLand)
{
    World world(2024);
    // Two screens side by side at different heights, one with a menu bar, and
    // windows that overlap, stick out and sit above the first screen's top.
    const std::vector<Rect> screens = {{0, 0, 1440, 900}, {1440, -200, 800, 600}};
    const std::vector<WindowInfo> windows = {window(1, {100, 100, 600, 400}), window(2, {400, 300, 700, 500}),
                                             window(3, {1300, -100, 400, 300}), window(4, {-200, 820, 500, 200})};
    world.setEnvironment(screens, windows, {MenuBar{24, {}}, std::nullopt});

    std::vector<SpeciesInfo> troupe;
    for (const char* values : hostileValues)
        troupe.push_back(hostileSpecies("hostile" + std::to_string(troupe.size()), values));
    for (int round = 0; round < 2; ++round)
        for (const SpeciesInfo& species : troupe) {
            Creature& c = world.spawn(species);
            c.energy = round == 0 ? 0.1 : 0.9;  // tired ones weigh sleep, the others play
        }

    constexpr double dt = 1.0 / 30;
    constexpr double seconds = 150;
    constexpr double handsOffAfter = 110;  // then everything must come down
    std::map<std::int64_t, double> lastGrounded;
    std::optional<std::int64_t> held;
    Vec2 hand{};
    int dragSteps = 0;
    int throws = 0;
    int pokes = 0;
    std::size_t next = 0;
    for (int i = 0; world.clock < seconds; ++i) {
        const double t = world.clock;
        const bool handsOn = t < handsOffAfter;
        auto& creatures = world.creatures;
        Creature& someone = *creatures[next % creatures.size()];
        if (handsOn && !held && i % 45 == 0) {  // every 1.5 s a poke, a pet or a grab
            next += 1;
            world.cursor = someone.pos + Vec2{0, 5};
            if (Creature* under = world.creatureAt(*world.cursor); under && i % 4 == 0) {
                world.poke(*under);
                ++pokes;
            } else if (i % 4 == 1) {
                world.pet(someone, 250);
            } else {
                hand = someone.pos + Vec2{0, 5};
                world.beginDrag(someone, hand, t);
                held = someone.id;
                dragSteps = 0;
            }
        }
        if (held) {
            if (Creature* c = world.creature(*held)) {
                // Up and sideways for a few frames, then a flick or a drop.
                hand = hand + Vec2{(next % 2 ? 90.0 : -140.0), 60};
                world.drag(*c, hand, t);
                if (++dragSteps == 6 + static_cast<int>(next % 3)) {
                    world.endDrag(*c, next % 3 == 0 ? t + 0.5 : t);
                    ++throws;
                    held.reset();
                }
            } else {
                held.reset();
            }
        }
        if (!handsOn)
            world.cursor.reset();

        world.step(dt);
        world.drainEvents();

        for (const auto& c : world.creatures) {
            if (!finite(c->pos) || !finite(c->vel)) {
                ADD_FAILURE() << "creature " << c->id << " of " << c->species.id << " at (" << c->pos.x << ", "
                              << c->pos.y << ") moving (" << c->vel.x << ", " << c->vel.y << ") after " << world.clock
                              << " s";
                return;
            }
            if (c->groundOwner && c->isGrounded())
                lastGrounded[c->id] = world.clock;
        }
    }
    ASSERT_EQ(world.creatures.size(), 2 * std::size(hostileValues));
    EXPECT_GT(throws, 20);
    EXPECT_GT(pokes, 5);
    for (const auto& c : world.creatures) {
        const auto it = lastGrounded.find(c->id);
        ASSERT_NE(it, lastGrounded.end()) << c->species.id << " never landed";
        EXPECT_GT(it->second, handsOffAfter + 10) << c->species.id << " stayed up after the hand let go, at ("
                                                   << c->pos.x << ", " << c->pos.y << ")";
    }
}
