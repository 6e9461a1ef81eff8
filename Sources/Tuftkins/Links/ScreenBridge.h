#pragma once
// The link to one other screen (another computer running Tuftkins, or a
// tablet showing the Terrarium page) through a doorway at the left or right
// edge of the desktop. Both sides publish and subscribe on one relay topic
// named after a random room; every note is sealed with a key derived from a
// secret that never crosses the relay (it travels only in the invite's
// fragment or in the friend code the user passes on by hand).

#include "Link/NoteSeal.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Links/RelayChannel.h"

class Defaults;
class Secrets;

class ScreenBridge {
public:
    // A creature walking in from the other screen.
    struct Walk {
        std::string species;
        double y = 0, vx = 0, vy = 0;
        bool air = false;
        std::optional<std::string> owner;
        std::optional<std::string> gift;
    };

    using After = std::function<std::function<void()>(double seconds, std::function<void()> action)>;
    struct Env {
        Defaults& defaults;
        Secrets& secrets;
        RelayChannel& relay;
        // Seconds since 1970 now.
        std::function<double()> now;
        // Runs work on the main loop once the current call has returned.
        std::function<void(std::function<void()>)> soon;
        // The hello beat's timer; none: the event loop's.
        After after;
        // The companion pages' address ("https://.../tuftkins/web/").
        std::string companionBase;
        // A QR code of the text as Base64 PNG.
        std::function<std::optional<std::string>(const std::string&)> qrPNG;
    };

    static constexpr const char* secretName = "bridge.secret";
    // The other side counts as there while heard from within this many seconds.
    static constexpr double peerFreshSeconds = 90;
    static constexpr double helloEvery = 45;
    // Each attempt replays this much; notes seen within `replayMemory` are
    // not taken twice. Every note carries the time it was sealed ("t",
    // seconds since 1970), and one sealed further than `replayMemory` from
    // now is not taken at all: the relay keeps notes for hours.
    static constexpr double replaySeconds = 30;
    static constexpr double replayMemory = 300;
    // The notes that brought or sent creatures, kept across starts so that
    // the first attempt's replay does not act on them again: an object of
    // nonce to the time until which it is remembered.
    static constexpr std::size_t maxActedNotes = 256;

    explicit ScreenBridge(Env env);
    ~ScreenBridge();
    ScreenBridge(const ScreenBridge&) = delete;
    ScreenBridge& operator=(const ScreenBridge&) = delete;

    // Wired by the application.
    std::function<void(const Walk&)> onWalk = [](const Walk&) {};
    std::function<std::int64_t()> moss = [] { return std::int64_t{0}; };
    std::function<void(const std::vector<std::string>& riders, double y)> onFerry = [](const auto&, double) {};
    std::function<void()> onStatus = [] {};
    // The other side ended the link; its owner id.
    std::function<void(const std::string& owner)> onUnlinked = [](const std::string&) {};
    std::function<std::optional<nlohmann::json>()> status = [] { return std::optional<nlohmann::json>(); };

    // A new room with a new secret on "left" (anything else: "right"), and
    // starts. False, with nothing changed, when the secret could not be stored.
    bool create(const std::string& side);
    // Joins the room of a friend code "room-secret"; false (nothing changed)
    // unless the room has 8 to 24 letters and digits and the secret 16 or more.
    bool join(const std::string& code);
    void unlink();
    void start();
    void stop();
    // Sends a walk or a visitor to the other screen ("to" is set here).
    void cross(nlohmann::json note);
    // Sends the status note while a Terrarium is listening.
    void sendStatus(const nlohmann::json& note);
    // Stamps, seals and publishes one note; nothing without a key.
    void send(nlohmann::json note);

    bool linked() const;
    std::optional<std::string> side() const;
    std::string opposite() const;
    std::optional<std::string> room() const;
    std::optional<std::string> topic() const;
    std::optional<std::string> friendCode();
    std::optional<std::string> invite(bool terrarium);
    std::optional<std::string> inviteURL() { return invite(false); }
    std::optional<std::string> secret();
    // The other side was heard from less than 90 s ago.
    bool peerFresh() const;

    std::string linkPage(bool terrarium);
    std::string terrariumPage(const std::string& invite);
    std::string relayHost() const { return env_.relay.host(); }

    // One line of the subscription; what it accepts is dispatched soon.
    void handleLine(const std::string& line);
    // A note that was opened and accepted, on the main loop.
    void dispatch(const nlohmann::json& note);

    const std::string owner;
    const std::string device;
    bool connected = false;
    std::optional<double> peerSeen;
    bool peerIsTerrarium = false;
    bool peerIsMac = false;

private:
    std::optional<NoteSeal::Key> noteKey();
    void hello(bool reply);
    void beat();
    // True the first time a relay id or nonce is seen; it is remembered
    // until `until`.
    bool firstSighting(const std::string& mark, double until);
    // Keeps the nonce of a note that acted across starts.
    void rememberActed(const std::string& nonce, double until);

    Env env_;
    std::unique_ptr<RelayChannel::Task> task_;
    std::function<void()> stopBeat_;
    std::optional<std::string> secret_;
    bool secretLoaded_ = false;
    struct CachedKey {
        std::string room, secret;
        NoteSeal::Key key;
    };
    std::optional<CachedKey> cachedKey_;
    // Mark to the time until which it is remembered.
    std::map<std::string, double> seen_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The shared look of the link pages.
std::string linkPageStyle(int mainWidth, const std::string& extra = {});
// A link page that only says one thing (nothing linked yet), in that look.
// `title` and `text` are our own words, written as they are.
std::string linkNoticePage(const std::string& title, const std::string& text);
