#pragma once
// The device links as the running application has them: the relay channel,
// the link secrets, the screen link with its doorway and Terrarium board, and
// the phone link; and what happens on the desktop when creatures leave and
// arrive through them.

#include "Links/Links.h"
#include "Links/PhoneLink.h"
#include "Links/ScreenBridge.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Clocks;
class Defaults;
class OfficeText;
class RelayChannel;
class Secrets;

class DeviceLinks final : public Links {
public:
    // Settings: "links.relayBase" (the relay) and "links.companionBase" (the
    // companion pages), each https, or http on a loopback host.
    static constexpr const char* defaultRelay = "https://ntfy.sh";
    static constexpr const char* defaultCompanion = "https://tuftkins.github.io/tuftkins/web/";
    // At most this many visitors from other people's screens at once.
    static constexpr std::size_t maxGuests = 6;
    // How long a quit waits for the guests' walks home to reach the relay.
    static constexpr int quitFlushMs = 2000;

    struct Options {
        // Where secrets.json lives (the application's data folder).
        std::filesystem::path dataFolder;
        // Runs work on the main loop once the current call has returned.
        std::function<void(std::function<void()>)> soon;
        // Log lines; never given a secret, code or key.
        std::function<void(const std::string&)> log;
        // Waits between relay attempts are multiplied by this (tests).
        double relayDelayScale = 1;
    };

    DeviceLinks(Defaults& defaults, const Clocks& clocks, Options options);
    ~DeviceLinks() override;

    void launch(LinksHost& host) override;
    std::map<std::string, std::function<std::string()>> pages() override;

    void updateDoor() override;
    void crossOut(const std::shared_ptr<Creature>& creature) override;
    void ferryCrossedOut(const std::vector<std::string>& riders, const std::vector<std::int64_t>& riderIDs,
                         double yFrac) override;
    void sendGuestsHome() override;

    bool canLinkScreens() const override { return true; }
    bool screenLinked() const override;
    std::optional<std::string> screenSide() const override;
    bool createScreenLink(const std::string& side) override;
    std::optional<std::string> inviteURL() const override;
    void unlinkScreen() override;
    bool joinFriend(const std::string& code) override { return bridge_->join(code); }
    std::string friendCode() override { return bridge_->friendCode().value_or(""); }

    bool canPairPhone() const override { return true; }
    bool phonePaired() const override;
    std::string pairPhone() override;
    void unpairPhone() override { phone_->unpair(); }
    bool phoneConnected() const override { return phone_->connected; }
    void sendToPhone(std::int64_t creatureID) override;

    std::optional<std::map<std::string, std::int64_t>> recordTerrarium(const std::string& session,
                                                                       const std::string& project,
                                                                       std::optional<TerrariumStatus::State> state,
                                                                       double at) override;
    void sendTerrarium(bool showNames) override;
    void housekeeping(double wallNow, bool showNames) override;
    std::optional<double> peerSeen() const override { return bridge_->peerSeen; }
    bool peerIsMac() const override { return bridge_->peerIsMac; }
    bool peerIsTerrarium() const override { return bridge_->peerIsTerrarium; }
    bool screenHasSecret() override { return bridge_->secret().has_value(); }

    // ---- Arrivals (on the main loop) ----
    void arriveFromPhone(const PhoneLink::Arrival& arrival);
    void arriveThroughBridge(const ScreenBridge::Walk& walk);
    void ferryArrivesThroughBridge(const std::vector<std::string>& riders, double yFrac);
    // The other side ended the link: its creatures here went home with it.
    void peerUnlinked(const std::string& owner);

    ScreenBridge& bridge() { return *bridge_; }
    PhoneLink& phone() { return *phone_; }
    TerrariumBoard& board() { return board_; }
    Secrets& secrets() { return *secrets_; }
    // What a creature back from the phone says of what it grew there.
    static std::string homecomingText(const std::vector<Plant>& harvest);
    // A friend's colour: FNV-1a of the owner id, each channel at least 64.
    static std::uint32_t friendTint(const std::string& owner);

private:
    std::optional<nlohmann::json> statusNote();
    // Every guest walks home through the link; whether any did.
    bool walkGuestsHome();
    bool showNames() const;

    Defaults& defaults_;
    const Clocks& clocks_;
    Options options_;
    std::unique_ptr<Secrets> secrets_;
    std::unique_ptr<RelayChannel> relay_;
    std::unique_ptr<ScreenBridge> bridge_;
    std::unique_ptr<PhoneLink> phone_;
    std::unique_ptr<OfficeText> text_;
    TerrariumBoard board_;
    LinksHost* host_ = nullptr;
    std::string lastFriendSeedDay_;
};
