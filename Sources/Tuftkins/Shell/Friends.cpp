// The troupe's social life as the application runs it: visits to and from
// the linked friend's screen, wishes on shooting stars, and the bonds that
// pokes and pets build.

#include "Shell/AppDelegate.h"

#include "Clocks.h"
#include "Defaults.h"
#include "Store/StoredKeys.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<const char*, 3> homeTimeLines{"Home time! Thanks! \U0001F44B", "Back to my computer!", "Bye bye!"};

}  // namespace

void AppDelegate::guestArrived(std::int64_t id, const std::string& owner)
{
    guests[id] = owner;
    guestSince[id] = host_.clocks.media();
}

void AppDelegate::guestLeft(std::int64_t id)
{
    guests.erase(id);
    guestSince.erase(id);
}

void AppDelegate::takeOff(std::int64_t id)
{
    if (guests.count(id))
        for (const auto& c : world.creatures)
            if (c->id == id) {
                // A copy: crossing out takes it out of the list it lives in.
                const std::shared_ptr<Creature> guest = c;
                services.links->crossOut(guest);
                break;
            }
    // Without a doorway to go through it leaves all the same.
    if (world.creature(id))
        world.remove(id);
    guestLeft(id);
}

double AppDelegate::guestStay(std::int64_t id)
{
    // Each guest keeps its own length of stay, 120 to 240 s.
    return 120 + 20 * static_cast<double>(((id % 7) + 7) % 7);
}

void AppDelegate::friendVisits()
{
    const double now = host_.clocks.media();
    const auto seen = services.links->peerSeen();
    const bool peerHeard = seen && host_.clocks.wall() - *seen < 90;
    const bool online = services.links->screenLinked() && peerHeard;
    overlay->setPeerOnline(online);
    if (!online || !world.door() || presence.hidden) {
        // Hiding alone does not count as the friend going away.
        peerWasOnline = peerHeard;
        return;
    }

    if (!peerWasOnline) {
        peerWasOnline = true;
        for (const auto& c : world.creatures)
            if (!guests.count(c->id)) {
                overlay->showBubble(std::string("The log goes through to ") +
                                        (services.links->peerIsMac() ? "your friend's computer" : "the tablet") +
                                        "! \U0001FAB5",
                                    c->id, 3.5);
                break;
            }
        nextVisitAt = now + 8;
        schedule(60);
    }

    // One guest whose stay is over goes home; a send that fails is retried next run.
    const auto over = std::find_if(guestSince.begin(), guestSince.end(),
                                   [&](const auto& entry) { return now - entry.second > guestStay(entry.first); });
    if (over != guestSince.end()) {
        const std::int64_t id = over->first;
        if (!world.creature(id)) {
            // Gone another way (on the ferry, say): no longer a guest here.
            guestLeft(id);
        } else if (world.sendThroughDoor(id, true)) {
            overlay->showBubble(homeTimeLines[draw() % homeTimeLines.size()], id, 2);
            overlay->ecoFX().handle(world.drainEcoEvents());
            schedule(60);
        }
    }

    if (now < nextVisitAt)
        return;
    std::vector<const Creature*> home;
    for (const auto& c : world.creatures)
        if (!guests.count(c->id))
            home.push_back(c.get());
    if (home.empty())
        return;
    if (home.size() == 1) {
        // The last one at home goes only to swap places with a guest, and
        // never while one of ours is over there already.
        const bool oneAway =
            !host_.defaults.strings(StoredKeys::bridgeAway).value_or(std::vector<std::string>{}).empty();
        if (oneAway || guests.empty())
            return;
    }
    nextVisitAt = now + 180 + unitDraw() * 180;
    std::vector<std::int64_t> free;
    for (const Creature* c : home)
        if (!c->job)
            free.push_back(c->id);
    std::optional<std::int64_t> visitor;
    if (!free.empty())
        visitor = free[draw() % free.size()];
    if (world.sendThroughDoor(visitor, true)) {
        overlay->ecoFX().handle(world.drainEcoEvents());
        schedule(60);
    }
}

void AppDelegate::wishOnAStar()
{
    overlay->shootingStar();
    // The grove keeps at most three wishes.
    world.wishes = std::min<std::int64_t>(world.wishes + 1, 3);
    std::vector<std::int64_t> grounded;
    for (const auto& c : world.creatures)
        if (c->isGrounded())
            grounded.push_back(c->id);
    if (!grounded.empty())
        overlay->showBubble("A shooting star! Make a wish \u2728", grounded[draw() % grounded.size()], 4);
    schedule(60);
    services.menu->rebuildMenu();
}

