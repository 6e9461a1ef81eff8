#pragma once
// What the device links reach of the running application: its World and
// loaded species, the overlay, the troupe's roster, the guests from another
// owner's screen and the menu. The application delegate hands one to the
// links at launch; tests give theirs through a delegate of fakes.

#include "Garden/Garden.h"
#include "SpriteLibrary.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class OverlayController;
class World;

class LinksHost {
public:
    virtual ~LinksHost() = default;

    virtual World& world() = 0;
    virtual const SpriteLibrary::SpeciesByID& species() = 0;
    // The overlay; none until it is made.
    virtual OverlayController* overlay() = 0;

    // Visitors from another owner's screen, by creature id: their owner ids.
    virtual const std::map<std::int64_t, std::string>& guests() = 0;
    // A creature of the linked friend came through the doorway, or went back.
    virtual void guestArrived(std::int64_t id, const std::string& owner) = 0;
    virtual void guestLeft(std::int64_t id) = 0;
    // A guest goes back through the doorway to its owner; one of ours is
    // taken off the desktop.
    virtual void takeOff(std::int64_t id) = 0;
    // Takes the creature off at once.
    virtual void removeCreature(std::int64_t id) = 0;
    // Our creatures that were away over a link undone come back.
    virtual void bringHome(const std::vector<std::string>& speciesIDs) = 0;
    // Plants a creature grew on the phone: the seed book records them, the
    // grove gets its bonus, and the work sites see the garden changed.
    virtual void harvestArrived(const std::vector<Plant>& harvest) = 0;

    virtual void saveRoster() = 0;
    virtual void saveMoss() = 0;
    virtual void rebuildMenu() = 0;
    virtual void refreshEnvironment() = 0;
    // Runs the frame timer at this rate from now on.
    virtual void schedule(double rate) = 0;
    // Runs `action` on a later tick, once at least `delay` seconds have passed.
    virtual void later(double delay, std::function<void()> action) = 0;
    // The local day key now.
    virtual std::string todayKey() = 0;
};
