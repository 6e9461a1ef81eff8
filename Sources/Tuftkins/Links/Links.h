#pragma once
// The links to a phone and to a second screen, as far as the shell uses them.
// Until they are built the base class is the null object: no doorway, nobody
// crosses.

#include "Engine/World.h"
#include "Link/TerrariumNote.h"
#include "Links/LinksHost.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Links {
public:
    virtual ~Links() = default;
    // Connects the links to the running application (its World and overlay
    // exist by now) and starts the ones that are set up.
    virtual void launch(LinksHost&) {}
    // The local pages the links serve ("/pair", "/link", "/terrarium").
    virtual std::map<std::string, std::function<std::string()>> pages() { return {}; }
    // Opens or closes the doorway on the first screen.
    virtual void updateDoor() {}
    // Hands a creature that walked out through the doorway to the linked screen.
    virtual void crossOut(const std::shared_ptr<Creature>&) {}
    virtual void ferryCrossedOut(const std::vector<std::string>& /*riders*/, const std::vector<std::int64_t>& /*riderIDs*/,
                                 double /*yFrac*/) {}
    // The program quits: every guest walks home now, or its owner's screen
    // would wait for it for good.
    virtual void sendGuestsHome() {}

    // Whether screens can be linked at all: false until the screen link is
    // built, so the link commands say so instead of pretending to link.
    virtual bool canLinkScreens() const { return false; }
    // The screen link: set up when a room and a side are stored.
    virtual bool screenLinked() const { return false; }
    virtual std::optional<std::string> screenSide() const { return std::nullopt; }
    // A new link (new room and secret) for "left" or "right"; false, with
    // nothing changed, when its secret could not be stored.
    virtual bool createScreenLink(const std::string& /*side*/) { return false; }
    // The address for the other screen; none when not linked.
    virtual std::optional<std::string> inviteURL() const { return std::nullopt; }
    // Stops the link and forgets its room, side and secret; our creatures
    // that were away over it come home.
    virtual void unlinkScreen() {}
    // Joins the room of a friend's code; false, with nothing changed, when
    // the code is refused.
    virtual bool joinFriend(const std::string& /*code*/) { return false; }
    // The code a friend pastes to join ("room-secret"); empty without a link.
    virtual std::string friendCode() { return {}; }

    // ---- The phone ----
    // Whether the phone link exists at all (the null object: no).
    virtual bool canPairPhone() const { return false; }
    virtual bool phonePaired() const { return false; }
    // Pairs (a new code only when none is stored); the pairing address.
    virtual std::string pairPhone() { return {}; }
    // Forgets the pairing code and stops listening.
    virtual void unpairPhone() {}
    // The phone's relay stream is up.
    virtual bool phoneConnected() const { return false; }
    // The creature leaves for the phone.
    virtual void sendToPhone(std::int64_t /*creatureID*/) {}

    // ---- The terrarium board (coding sessions on a linked tablet) ----
    // Records a session's state (none: the session is gone) at a time in
    // seconds since 1970; the board's aliases (project to number) when the
    // board changed, none when it did not.
    virtual std::optional<std::map<std::string, std::int64_t>> recordTerrarium(
        const std::string& /*session*/, const std::string& /*project*/,
        std::optional<TerrariumStatus::State> /*state*/, double /*at*/)
    {
        return std::nullopt;
    }
    // Sends the board to the linked tablet when one is listening.
    virtual void sendTerrarium(bool /*showNames*/) {}
    // Once a second: finished sessions leave the board (and the tablet hears).
    virtual void housekeeping(double /*wallNow*/, bool /*showNames*/) {}
    // The linked friend's screen: when it was last heard from (seconds since
    // 1970), and whether it is a computer (else a tablet).
    virtual std::optional<double> peerSeen() const { return std::nullopt; }
    virtual bool peerIsMac() const { return false; }
    // The other side is a Terrarium page.
    virtual bool peerIsTerrarium() const { return false; }
    // The screen link's secret is stored (a link without one can seal nothing).
    virtual bool screenHasSecret() { return false; }
};
