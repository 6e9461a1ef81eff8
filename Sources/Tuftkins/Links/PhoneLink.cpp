#include "Links/PhoneLink.h"

#include "Defaults.h"
#include "Keepsakes/PageText.h"
#include "Link/NoteSeal.h"
#include "Links/ScreenBridge.h"
#include "Store/StoredKeys.h"
#include "Wire/ControlWire.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

PhoneLink::PhoneLink(Env env) : env_(std::move(env))
{
    if (!env_.soon)
        env_.soon = [](std::function<void()> work) { work(); };
}

PhoneLink::~PhoneLink() { *alive_ = false; }

bool PhoneLink::isPaired() const
{
    const auto code = env_.defaults.string(StoredKeys::phoneCode);
    return code && !code->empty();
}

std::optional<std::string> PhoneLink::topic() const
{
    return isPaired() ? std::optional("tuftkins-" + *env_.defaults.string(StoredKeys::phoneCode)) : std::nullopt;
}

std::optional<std::string> PhoneLink::pairURL() const
{
    return isPaired() ? std::optional(env_.companionBase + "?pair=" + *env_.defaults.string(StoredKeys::phoneCode))
                      : std::nullopt;
}

std::string PhoneLink::pair()
{
    if (isPaired())
        return *env_.defaults.string(StoredKeys::phoneCode);
    const std::string code = NoteSeal::randomText(codeAlphabet, 24);
    env_.defaults.set(StoredKeys::phoneCode, code);
    env_.defaults.remove(StoredKeys::phoneLastID);
    start();
    return code;
}

void PhoneLink::start()
{
    const auto t = topic();
    if (task_ || !t)
        return;
    task_ = env_.relay.subscribe(
        *t, {[this] {
                 if (auto last = env_.defaults.string(StoredKeys::phoneLastID); last && isMessageID(*last))
                     return *last;
                 return std::to_string(static_cast<std::int64_t>(std::floor(env_.now())) - 120);
             },
             [this] {
                 connected = true;
                 onStatus();
             },
             [this](const std::string& line) { handleLine(line); },
             [this] {
                 connected = false;
                 onStatus();
             }});
}

void PhoneLink::unpair()
{
    task_.reset();
    connected = false;
    env_.defaults.remove(StoredKeys::phoneCode);
    env_.defaults.remove(StoredKeys::phoneLastID);
    onStatus();
}

void PhoneLink::sendToPhone(const std::string& species)
{
    if (const auto t = topic())
        env_.relay.publish(
            *t, nlohmann::json{{"v", 1}, {"type", "jump"}, {"to", "phone"}, {"from", "mac"}, {"species", species}}
                    .dump());
    auto away = env_.defaults.strings(StoredKeys::onPhone).value_or(std::vector<std::string>{});
    away.push_back(species);
    env_.defaults.set(StoredKeys::onPhone, away);
}

bool PhoneLink::isMessageID(std::string_view id)
{
    return !id.empty() && id.size() <= maxMessageIDLength && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

void PhoneLink::handleLine(const std::string& line)
{
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_object() || parsed.value("event", nlohmann::json()) != "message")
        return;
    const auto id = parsed.find("id");
    if (id == parsed.end() || !id->is_string() || !isMessageID(id->get_ref<const std::string&>()))
        return;
    // Every message line moves the resume point, also one ignored below.
    env_.defaults.set(StoredKeys::phoneLastID, id->get<std::string>());
    const auto message = parsed.find("message");
    if (message == parsed.end() || !message->is_string())
        return;
    const auto note = nlohmann::json::parse(message->get<std::string>(), nullptr, false);
    if (!note.is_object() || note.value("type", nlohmann::json()) != "jump" ||
        note.value("to", nlohmann::json()) != "mac")
        return;
    const auto species = note.find("species");
    if (species == note.end() || !species->is_string())
        return;
    const auto& name = species->get_ref<const std::string&>();
    if (name.empty() || !ControlWire::isValidUtf8(name) || ControlWire::firstCharacters(name, 39) != name)
        return;
    Arrival arrival{name, {}};
    if (const auto harvest = note.find("harvest"); harvest != note.end() && harvest->is_array()) {
        std::size_t read = 0;
        for (const auto& entry : *harvest) {
            if (read++ == 30)
                break;
            if (!entry.is_object())
                continue;
            const auto kind = entry.find("kind");
            const auto plantKind =
                kind != entry.end() && kind->is_string() ? parsePlantKind(kind->get<std::string>()) : std::nullopt;
            if (!plantKind)
                continue;
            const auto golden = entry.find("golden");
            Plant plant;
            plant.kind = *plantKind;
            plant.growth = 1.0;
            plant.water = 0.3;
            plant.golden = golden != entry.end() && golden->is_boolean() && golden->get<bool>();
            arrival.harvest.push_back(plant);
        }
    }
    std::weak_ptr<bool> alive = alive_;
    env_.soon([this, alive, arrival = std::move(arrival)] {
        if (const auto still = alive.lock(); still && *still)
            onArrive(arrival);
    });
}

std::string PhoneLink::pairPage() const
{
    const auto url = pairURL();
    if (!url)
        return linkNoticePage("Pair Tuftkins with your phone",
                              "Not paired yet. Use the Tuftkins menu → Pair with Phone… to show the code.");
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                       "<title>Pair Tuftkins with your phone</title>" +
                       linkPageStyle(440) + "</head><body><main><h1>Pair Tuftkins with your phone</h1>";
    page += "<p>Point your phone's camera at this code and open the link. Then tap Share → Add to Home Screen to "
            "keep it handy.</p>";
    if (const auto png = env_.qrPNG(*url))
        page += "<img src=\"data:image/png;base64," + *png + "\" alt=\"QR code\">";
    page += "<p>Or open this on your phone:<br><code>" + PageText::attributeEscaped(*url) + "</code></p>";
    page += "<p>Then use the Tuftkins menu → Send to Phone, and watch one hop through the portal.</p>";
    page += "<p style=\"font-size:.85rem\">Only Tuftkin names and plant kinds pass through " +
            PageText::attributeEscaped(env_.relay.host()) +
            ", a free public relay, on a channel named after this private code. Unlink from the menu any time.</p>"
            "</main></body></html>";
    return page;
}
