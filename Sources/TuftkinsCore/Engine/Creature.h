#pragma once
// One Tuftkin: identity and species, where it stands and how it moves, what it
// does and for how long, its energy, and a slot for every feature that can
// take it over. The World owns every creature; others refer to them by id.

#include "Expedition/Expedition.h"
#include "Engine/Geometry.h"
#include "Grove/Grove.h"
#include "Moss/Overgrowth.h"
#include "Wildlife/Play.h"
#include "Engine/Species.h"
#include "Engine/Surfaces.h"
#include "Building/Team.h"
#include "Work/Work.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The order is the stored tag.
enum class Activity : std::uint8_t {
    idle, walk, chase, crouch, airborne, land, sleep, react, pet, yawn, wake, dizzy, alert, dragged, fly, special,
    dance, wave, run, follow, peek, float_, work
};
std::string_view name(Activity activity);
// Activities in which a creature moves along the surface it stands on.
constexpr bool movesOnGround(Activity a)
{
    return a == Activity::walk || a == Activity::chase || a == Activity::run || a == Activity::follow ||
           a == Activity::peek;
}

// In the air, held, flying or floating: such a creature is not free to take up
// anything new.
constexpr bool inMotion(Activity a)
{
    return a == Activity::airborne || a == Activity::dragged || a == Activity::fly || a == Activity::float_;
}

enum class SocialMode : std::uint8_t { none, greet, follow, nap, chaser, runner };

class Creature {
public:
    Creature(std::int64_t id, SpeciesInfo species, Vec2 pos);

    std::int64_t id;
    SpeciesInfo species;
    Vec2 pos;
    Vec2 vel;
    double facing = 1;
    Activity activity = Activity::airborne;
    double timer = 0;
    double animTime = 0;
    std::optional<std::int64_t> groundOwner;
    double energy = 1;
    Vec2 pendingLaunch;
    std::optional<double> targetX;
    std::optional<GroveVisit> groveTask;
    bool campfire = false;
    bool gliding = false;
    std::optional<PlayState> play;
    std::optional<std::int64_t> building;
    double buildTimer = 0;
    std::optional<std::int64_t> stair;
    bool wavesOnWaking = false;
    bool basketRide = false;
    bool hasRainwater = false;
    std::optional<std::int64_t> rail;
    std::int64_t blocksInHand = 0;
    std::optional<Expedition> expedition;
    std::optional<ZipRide> zip;
    bool doorDecided = false;
    bool doorChoice = false;
    bool doorForced = false;
    double arrivedAt = -100;
    std::optional<Boost> boost;
    std::optional<std::int64_t> helping;
    std::optional<HeldSign> sign;
    std::optional<MossTask> mossTask;
    std::optional<std::string> carrying;
    std::optional<double> lanternUntil;
    bool headingHome = false;
    bool driftDown = false;
    bool mowing = false;
    std::int64_t bounces = 0;
    std::optional<std::int64_t> snowmanTask;
    std::optional<double> cameByFerry;
    std::optional<VineClimb> climb;
    double signUntil = 0;
    std::optional<Vec2> grapple;
    double grappleTime = 0;
    std::optional<double> homeUntil;
    // A village house index (0 or more), -1 the notch home, -2 the nest hut.
    std::optional<std::int64_t> homeHouse;
    bool mining = false;
    double petAmount = 0;
    bool edgeDecisionMade = false;
    Vec2 grabOffset;
    std::string idleVariant = "idle";
    Vec2 prevPos;
    std::optional<std::int64_t> friendID;
    SocialMode social = SocialMode::none;
    std::optional<Vec2> flyTarget;
    std::optional<double> peekX;
    std::map<std::int64_t, double> lastGreet;
    double bumpCooldown = 0;
    double startleCooldown = 0;
    double tagImmunity = 0;
    double beatTimer = 0;
    double animSpeed = 1;
    std::optional<Job> job;
    bool onMail = false;
    std::string workPose = "crouch";
    std::int64_t pokeStreak = 0;
    double lastPoke = -10;
    double lastSnap = -100;
    std::optional<double> tendX;
    std::optional<std::int64_t> visitingID;
    double visitUntil = 0;
    double hobbyRestUntil = 0;
    Ride ride = Ride::dandelion;
    std::optional<Vec2> floatTarget;
    double bond = 0;

    // The animation shown now, and the one that would show in `activity`.
    std::string_view animationName() const { return animationName(activity); }
    std::string_view animationName(Activity a) const;
    // Activities that play once stop on their last frame instead of looping.
    bool playsOnce(Activity a) const;
    std::int64_t currentFrame() const;
    // Seconds of the animation this creature would show in `a`.
    double animationLength(Activity a) const;

    bool isGrounded() const;
    bool inMotion() const { return ::inMotion(activity); }
    bool isAsleep() const { return activity == Activity::sleep || activity == Activity::yawn; }
    bool isDozingAtWork() const { return activity == Activity::work && workPose == "sleep"; }
    bool inBasket() const { return basketRide && activity == Activity::float_; }
    bool isZipping() const { return zip.has_value() && activity == Activity::float_; }
    bool isClimbing() const { return climb.has_value() && activity == Activity::float_; }

    // Standing on another creature's head.
    bool standsOnHead() const { return groundOwner && OwnerRange::creatureHead.contains(*groundOwner); }

    Vec2 size() const { return species.pointSize(); }
    Rect bounds() const;
    // Whether the creature's visible pixels (with a one-pixel margin) are under `p`.
    bool hitTest(Vec2 p) const;

    // Changes the activity: a different case restarts the animation.
    void enter(Activity a, double seconds);
    // Drops what ties the creature to a companion or a peek whenever
    // something new takes it over.
    void dropTies()
    {
        friendID.reset();
        animSpeed = 1;
        peekX.reset();
    }
    // Leaves whatever social game the creature was in, with its ties.
    void clearSocial()
    {
        dropTies();
        social = SocialMode::none;
    }
    // Plays the activity's animation once through.
    void playOnce(Activity a) { enter(a, animationLength(a)); }
};
