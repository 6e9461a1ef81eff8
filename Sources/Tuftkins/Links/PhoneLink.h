#pragma once
// The link to the user's phone: a companion web page on the phone and this
// computer share a random pairing code and talk through the relay topic
// named after it. A creature leaves with a "jump" note and comes back with
// one, carrying the plants it grew there.

#include "Garden/Garden.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Links/RelayChannel.h"

class Defaults;

class PhoneLink {
public:
    struct Arrival {
        std::string species;
        std::vector<Plant> harvest;
    };
    struct Env {
        Defaults& defaults;
        RelayChannel& relay;
        std::function<double()> now;  // seconds since 1970
        std::function<void(std::function<void()>)> soon;
        std::string companionBase;
        std::function<std::optional<std::string>(const std::string&)> qrPNG;
    };

    static constexpr std::string_view codeAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
    // A relay message id is a short word of letters, digits, "-" and "_";
    // anything else is not one, and is neither kept nor resumed from.
    static constexpr std::size_t maxMessageIDLength = 64;
    static bool isMessageID(std::string_view id);

    explicit PhoneLink(Env env);
    ~PhoneLink();

    std::function<void(const Arrival&)> onArrive = [](const Arrival&) {};
    std::function<void()> onStatus = [] {};

    bool isPaired() const;
    // The stored code, or a new one (which starts the link).
    std::string pair();
    std::optional<std::string> pairURL() const;
    void unpair();
    void sendToPhone(const std::string& species);
    void start();
    std::string pairPage() const;
    // One line of the subscription.
    void handleLine(const std::string& line);

    bool connected = false;
    bool running() const { return task_ != nullptr; }

private:
    std::optional<std::string> topic() const;

    Env env_;
    std::unique_ptr<RelayChannel::Task> task_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
