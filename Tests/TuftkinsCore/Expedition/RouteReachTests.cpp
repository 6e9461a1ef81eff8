// Jumps and glides planned by a route come down on the top they were planned
// to: the planner offers them only where the stepped flight lands there.

#include "Building/BuildDesk.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The world's steps: its display rate, the low-power rate, and the longest
// step it ever takes.
const std::vector<double> steps{1.0 / 60, 1.0 / 30, World::maxStep};

// Steps the world until the creature has left the ground and stands again;
// the owner of what it came down on.
std::optional<std::int64_t> firstLanding(BuildDesk& desk, const Creature& c, double dt, double seconds = 30)
{
    bool left = false;
    for (double t = 0; t < seconds; t += dt) {
        desk.world.step(dt);
        if (!c.groundOwner)
            left = true;
        else if (left)
            return c.groundOwner;
    }
    return std::nullopt;
}

}  // namespace

TEST(RouteReach, EveryPlannedSidewaysJumpComesDownOnItsTopAtEveryStep)
{
    // From a top 300 pt up to a higher top `gap` pt to its right.
    bool someJump = false;
    for (const double gap : {30.0, 60.0, 120.0, 180.0, 240.0, 330.0}) {
        for (const double rise : {40.0, 150.0, 280.0, 310.0}) {
            for (const double dt : steps) {
                const std::string name = "gap " + std::to_string(gap) + " rise " + std::to_string(rise) +
                                         " step " + std::to_string(dt);
                BuildDesk desk({Rect{100, 0, 200, 300}, Rect{300 + gap, 0, 200, 300 + rise}});
                Creature& c = desk.onTop(1, 200);
                if (!desk.world.startExpedition(c, ExpeditionGoal::Plant{2}))
                    continue;
                if (c.expedition->methods() != std::vector<LegMethod>{LegMethod::jump})
                    continue;
                someJump = true;
                EXPECT_EQ(firstLanding(desk, c, dt), 2) << name;
            }
        }
    }
    EXPECT_TRUE(someJump);
}

TEST(RouteReach, AShortSidewaysJumpIsStillPlannedAndALongHighOneGoesAnotherWay)
{
    struct Row {
        std::string name;
        double gap;
        double rise;
        bool jump;
    };
    const std::vector<Row> rows{
        {"60 pt across", 60, 150, true},
        {"180 pt across and 280 up", 180, 280, false},
        {"330 pt across and 300 up", 330, 300, false},
    };
    for (const Row& row : rows) {
        for (const double dt : steps) {
            BuildDesk desk({Rect{100, 0, 200, 300}, Rect{300 + row.gap, 0, 200, 300 + row.rise}});
            Creature& c = desk.onTop(1, 200);
            ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{2})) << row.name;
            const std::vector<LegMethod> methods = c.expedition->methods();
            EXPECT_EQ(methods == std::vector<LegMethod>{LegMethod::jump}, row.jump) << row.name;
            for (double t = 0; t < 200 && c.expedition; t += dt)
                desk.world.step(dt);
            EXPECT_FALSE(c.expedition) << row.name << " step " << dt;
            EXPECT_EQ(c.groundOwner, 2) << row.name << " step " << dt;
        }
    }
}

TEST(RouteReach, AGlideIsPlannedOnlyOntoATopUnderWhereItComesDown)
{
    // Gliding 300 pt down from a top ending at x 300 carries a creature
    // about 1200 pt sideways.
    struct Row {
        std::string name;
        Rect lower;
        bool glide;
    };
    const std::vector<Row> rows{
        {"a narrow top 100 pt away lies far short of it", Rect{400, 0, 200, 100}, false},
        {"a top reaching from 100 pt to 1900 pt away lies under it", Rect{400, 0, 1800, 100}, true},
        {"a top ending 800 pt away stops short of it", Rect{400, 0, 700, 100}, false},
        {"a top starting 1600 pt away begins past it", Rect{1900, 0, 600, 100}, false},
    };
    for (const Row& row : rows) {
        BuildDesk desk({Rect{100, 0, 200, 400}, row.lower});
        desk.world.setEnvironment({Rect{0, 0, 2560, 1440}}, desk.windows, {std::nullopt});
        const auto leg = desk.world.leg(*desk.top(1), *desk.top(2), desk.standing({200, 400}, 1), {});
        EXPECT_EQ(leg && leg->first.method == LegMethod::glide, row.glide) << row.name;
    }
}

TEST(RouteReach, APlannedGlideComesDownOnItsTopWhateverTheSinkAndTheStep)
{
    for (const std::int64_t id : {1, 2, 3, 4, 5}) {
        for (const double dt : steps) {
            BuildDesk desk({Rect{100, 0, 200, 400}, Rect{400, 0, 1800, 100}});
            desk.world.setEnvironment({Rect{0, 0, 2560, 1440}}, desk.windows, {std::nullopt});
            desk.nextID = id;
            // The sink's swing follows the clock as well as the creature.
            desk.world.clock = 0.37 * static_cast<double>(id);
            Creature& c = desk.onTop(1, 200);
            ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{2}));
            ASSERT_EQ(c.expedition->methods(), std::vector<LegMethod>{LegMethod::glide});
            EXPECT_EQ(firstLanding(desk, c, dt), 2) << "creature " << id << " step " << dt;
        }
    }
}

TEST(RouteReach, NoGlideIsPlannedOverATopThatWouldCatchItOnTheWay)
{
    // A top 150 pt below the start, about 900 pt out, lies where the glide
    // passes its height.
    BuildDesk desk({Rect{100, 0, 200, 400}, Rect{400, 0, 1800, 100}, Rect{1100, 0, 300, 250}});
    desk.world.setEnvironment({Rect{0, 0, 2560, 1440}}, desk.windows, {std::nullopt});
    const auto leg = desk.world.leg(*desk.top(1), *desk.top(2), desk.standing({200, 400}, 1), {});
    EXPECT_FALSE(leg && leg->first.method == LegMethod::glide);
}
