#include "Links/DeviceLinks.h"

#include "Clocks.h"
#include "Defaults.h"
#include "Links/QrCode.h"
#include "Links/RelayChannel.h"
#include "Links/Secrets.h"
#include "Office/OfficeHost.h"
#include "Overlay/OverlayService.h"
#include "Store/SettingRecords.h"
#include "Store/StoredKeys.h"
#include "SystemRandom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

std::string baseSetting(Defaults& defaults, const char* key, const char* fallback,
                        const std::function<void(const std::string&)>& log)
{
    const auto stored = defaults.string(key);
    if (!stored)
        return fallback;
    if (RelayChannel::acceptableBase(*stored))
        return *stored;
    if (log)
        log(std::string("The setting ") + key + " is not an https address (or http on this computer); using " +
            fallback);
    return fallback;
}

// Takes one entry of `species` off the away list under `key`: one creature
// of it came back. False when none is out there, so nothing may come back:
// a note from whoever else can write to the link brings out no creature,
// and two of one species sent out come back as two.
bool takeOne(Defaults& defaults, const std::string& key, const std::string& species)
{
    auto list = defaults.strings(key).value_or(std::vector<std::string>{});
    const auto found = std::find(list.begin(), list.end(), species);
    if (found == list.end())
        return false;
    list.erase(found);
    defaults.set(key, list);
    return true;
}

bool stillOut(const World& world, std::int64_t id)
{
    return std::any_of(world.creatures.begin(), world.creatures.end(), [id](const auto& c) { return c->id == id; });
}

template <std::size_t N>
std::string oneOf(const std::array<const char*, N>& lines)
{
    return lines[systemRandom64() % N];
}

std::string giftEmoji(const std::string& gift)
{
    static const std::map<std::string, std::string> emoji = {{"carrot", "🥕"},     {"radish", "🌱"},
                                                             {"peas", "🫛"},       {"strawberry", "🍓"},
                                                             {"pumpkin", "🎃"},    {"tomato", "🍅"}};
    const auto found = emoji.find(gift);
    return found == emoji.end() ? "🧺" : found->second;
}

std::string lowercased(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

DeviceLinks::DeviceLinks(Defaults& defaults, const Clocks& clocks, Options options)
    : defaults_(defaults), clocks_(clocks), options_(std::move(options)),
      secrets_(std::make_unique<Secrets>(options_.dataFolder, options_.log)), text_(std::make_unique<QtOfficeText>())
{
    relay_ = std::make_unique<RelayChannel>(baseSetting(defaults_, StoredKeys::relayBase, defaultRelay, options_.log),
                                            RelayChannel::Timing{.delayScale = options_.relayDelayScale});
    const std::string companion = baseSetting(defaults_, StoredKeys::companionBase, defaultCompanion, options_.log);
    auto now = [this] { return clocks_.wall(); };
    bridge_ = std::make_unique<ScreenBridge>(ScreenBridge::Env{defaults_, *secrets_, *relay_, now, options_.soon, {},
                                                               companion, qrPNG});
    phone_ = std::make_unique<PhoneLink>(PhoneLink::Env{defaults_, *relay_, now, options_.soon, companion, qrPNG});
    if (const auto stored = defaults_.find(StoredKeys::terrariumAliases))
        for (const auto& [name, number] : Records::decodeTerrariumAliases(*stored))
            board_.aliases[name] = number;
}

DeviceLinks::~DeviceLinks()
{
    // The links call back into the delegate: they stop first.
    bridge_->stop();
}

void DeviceLinks::launch(LinksHost& host)
{
    host_ = &host;
    phone_->onArrive = [this](const PhoneLink::Arrival& arrival) { arriveFromPhone(arrival); };
    phone_->onStatus = [this] { host_->rebuildMenu(); };
    bridge_->onWalk = [this](const ScreenBridge::Walk& walk) { arriveThroughBridge(walk); };
    bridge_->onFerry = [this](const std::vector<std::string>& riders, double y) {
        ferryArrivesThroughBridge(riders, y);
    };
    bridge_->onUnlinked = [this](const std::string& owner) { peerUnlinked(owner); };
    bridge_->moss = [this] { return static_cast<std::int64_t>(host_->world().mossMinutes); };
    bridge_->onStatus = [this] {
        updateDoor();
        host_->rebuildMenu();
    };
    bridge_->status = [this] { return statusNote(); };
    bridge_->start();
    if (phone_->isPaired())
        phone_->start();
}

std::map<std::string, std::function<std::string()>> DeviceLinks::pages()
{
    return {{"/pair", [this] { return phone_->pairPage(); }},
            {"/link", [this] { return bridge_->linkPage(false); }},
            {"/terrarium", [this] { return bridge_->linkPage(true); }}};
}

// ---- The screen link ----

bool DeviceLinks::screenLinked() const { return bridge_->linked(); }

std::optional<std::string> DeviceLinks::screenSide() const { return bridge_->side(); }

bool DeviceLinks::createScreenLink(const std::string& side)
{
    if (!bridge_->create(side)) {
        if (options_.log)
            options_.log("The screen link was not made: its secret could not be stored in " +
                         secrets_->file().string());
        return false;
    }
    return true;
}

std::optional<std::string> DeviceLinks::inviteURL() const { return bridge_->inviteURL(); }

bool DeviceLinks::walkGuestsHome()
{
    if (!host_ || host_->guests().empty())
        return false;
    std::vector<std::int64_t> ids;
    for (const auto& [id, owner] : host_->guests())
        ids.push_back(id);
    for (const std::int64_t id : ids)
        host_->takeOff(id);
    host_->saveRoster();
    return true;
}

void DeviceLinks::sendGuestsHome()
{
    // The notes must leave before the process does.
    if (walkGuestsHome())
        relay_->flush(quitFlushMs);
}

void DeviceLinks::peerUnlinked(const std::string& owner)
{
    if (!host_)
        return;
    std::vector<std::int64_t> theirs;
    for (const auto& [id, guestOwner] : host_->guests())
        if (guestOwner == owner)
            theirs.push_back(id);
    for (const std::int64_t id : theirs) {
        host_->world().remove(id);
        host_->guestLeft(id);
    }
    if (theirs.empty())
        return;
    host_->saveRoster();
    if (host_->overlay())
        host_->overlay()->render();
    host_->rebuildMenu();
}

void DeviceLinks::unlinkScreen()
{
    const auto away = defaults_.strings(StoredKeys::bridgeAway).value_or(std::vector<std::string>{});
    // The friend's creatures here walk home, and the other side is told the
    // link ends, so that it lets ours go: they come home below.
    walkGuestsHome();
    bridge_->send({{"type", "unlink"}, {"owner", bridge_->owner}});
    bridge_->unlink();
    // With no link nothing can walk back in: ours over there come home now,
    // or they would be in no list at all and gone for good.
    defaults_.remove(StoredKeys::bridgeAway);
    if (host_ && !away.empty())
        host_->bringHome(away);
}

void DeviceLinks::updateDoor()
{
    if (!host_)
        return;
    std::optional<double> side;
    if (bridge_->linked() && bridge_->peerFresh())
        side = bridge_->side() == "left" ? -1.0 : 1.0;
    if (side == host_->world().door())
        return;
    host_->world().setDoor(side);
    host_->refreshEnvironment();
    host_->schedule(60);
}

namespace {
// The doorway's x on the first screen: 14 points inside its edge.
double doorwayX(const World& world, const Rect& screen)
{
    const bool left = world.door() && *world.door() <= 0;
    return left ? screen.x + 14 : screen.x + screen.w - 14;
}
}  // namespace

void DeviceLinks::crossOut(const std::shared_ptr<Creature>& creature)
{
    if (!host_ || host_->world().screens.empty())
        return;
    LinksHost& host = *host_;
    World& world = host.world();
    const Rect screen = world.screens.front();
    const double yFrac = std::clamp((creature->pos.y - screen.y) / std::max(screen.h - 80, 1.0), 0.0, 1.0);
    std::string owner = bridge_->owner;
    if (const auto guest = host.guests().find(creature->id); guest != host.guests().end())
        owner = guest->second;
    host.guestLeft(creature->id);
    nlohmann::json note = {{"type", "walk"},
                           {"species", creature->species.id},
                           {"y", yFrac},
                           {"vx", static_cast<std::int64_t>(creature->vel.x)},
                           {"vy", static_cast<std::int64_t>(creature->vel.y)},
                           {"air", !creature->isGrounded()},
                           {"owner", owner}};
    const bool ours = owner == bridge_->owner;
    if (bridge_->peerIsMac && ours && world.pantry >= 2 &&
        static_cast<double>(systemRandom64() >> 11) / 9007199254740992.0 < 0.5) {
        world.pantry -= 1;
        const auto crop = world.seedTin.empty() ? PatchPlot::Crop::carrot
                                                : world.seedTin[systemRandom64() % world.seedTin.size()];
        note["gift"] = std::string(rawValue(crop));
        host.saveMoss();
    }
    bridge_->cross(std::move(note));
    if (host.overlay())
        host.overlay()->sparkle(Vec2{doorwayX(world, screen), creature->pos.y + creature->size().y * 0.5});
    world.endJob(creature->id);
    world.remove(creature->id);
    if (ours) {
        auto away = defaults_.strings(StoredKeys::bridgeAway).value_or(std::vector<std::string>{});
        away.push_back(creature->species.id);
        defaults_.set(StoredKeys::bridgeAway, away);
    }
    host.saveRoster();
    if (host.overlay())
        host.overlay()->render();
    host.rebuildMenu();
}

void DeviceLinks::ferryCrossedOut(const std::vector<std::string>& riders, const std::vector<std::int64_t>& riderIDs,
                                  double yFrac)
{
    if (!host_)
        return;
    bridge_->cross({{"type", "visitor"}, {"kind", "ferry"}, {"y", yFrac}, {"riders", riders}});
    World& world = host_->world();
    if (!world.screens.empty() && host_->overlay()) {
        const Rect screen = world.screens.front();
        host_->overlay()->sparkle(
            Vec2{doorwayX(world, screen), screen.y + std::max(screen.h - 80, 1.0) * yFrac});
    }
    if (riders.empty())
        return;
    // A friend's creature sailing home is not one of ours away.
    auto away = defaults_.strings(StoredKeys::bridgeAway).value_or(std::vector<std::string>{});
    for (std::size_t i = 0; i < riders.size(); ++i) {
        if (i < riderIDs.size() && host_->guests().contains(riderIDs[i])) {
            host_->guestLeft(riderIDs[i]);
            continue;
        }
        away.push_back(riders[i]);
    }
    defaults_.set(StoredKeys::bridgeAway, away);
    host_->saveRoster();
    host_->rebuildMenu();
}

// ---- The Terrarium board ----

bool DeviceLinks::showNames() const { return defaults_.boolean(StoredKeys::terrariumNames).value_or(false); }

std::optional<nlohmann::json> DeviceLinks::statusNote() { return board_.snapshot(showNames(), *text_).json(); }

std::optional<std::map<std::string, std::int64_t>> DeviceLinks::recordTerrarium(
    const std::string& session, const std::string& project, std::optional<TerrariumStatus::State> state, double at)
{
    const auto before = board_.aliases;
    const bool changed = board_.record(session, project, state, at);
    if (!changed && board_.aliases == before)
        return std::nullopt;
    return board_.aliases;
}

void DeviceLinks::sendTerrarium(bool names) { bridge_->sendStatus(board_.snapshot(names, *text_).json()); }

void DeviceLinks::housekeeping(double wallNow, bool names)
{
    if (board_.prune(wallNow))
        sendTerrarium(names);
}

// ---- The phone ----

bool DeviceLinks::phonePaired() const { return phone_->isPaired(); }

std::string DeviceLinks::pairPhone()
{
    phone_->pair();
    return phone_->pairURL().value_or("");
}

void DeviceLinks::sendToPhone(std::int64_t creatureID)
{
    if (!host_)
        return;
    LinksHost& host = *host_;
    const auto found = std::find_if(host.world().creatures.begin(), host.world().creatures.end(),
                                    [creatureID](const auto& c) { return c->id == creatureID; });
    if (found == host.world().creatures.end())
        return;
    const std::shared_ptr<Creature> creature = *found;
    // A friend's creature is not ours to send away: it goes home instead.
    if (host.guests().contains(creatureID)) {
        host.removeCreature(creatureID);
        return;
    }
    host.world().endJob(creature->id);
    if (host.overlay()) {
        host.overlay()->showBubble("Off to your phone! 📱", creature->id, 1.5);
        host.overlay()->portal(Vec2{creature->pos.x, creature->pos.y + 0.45 * creature->size().y});
    }
    host.later(0.7, [this, id = creature->id, species = creature->species.id] {
        LinksHost& host = *host_;
        host.world().remove(id);
        host.guestLeft(id);
        if (host.overlay())
            host.overlay()->render();
        phone_->sendToPhone(species);
        host.saveRoster();
        host.rebuildMenu();
    });
}

// ---- Arrivals ----

void DeviceLinks::arriveFromPhone(const PhoneLink::Arrival& arrival)
{
    LinksHost& host = *host_;
    const auto loaded = host.species().find(arrival.species);
    if (loaded == host.species().end())
        return;  // stays recorded as on the phone
    if (!takeOne(defaults_, StoredKeys::onPhone, arrival.species))
        return;
    if (host.world().screens.empty())
        return;
    const Rect screen = host.world().screens.front();
    const Vec2 at{screen.x + screen.w - 160, screen.y + 60};
    if (host.overlay())
        host.overlay()->portal(at);
    host.later(0.5, [this, info = loaded->second.info, at, harvest = arrival.harvest] {
        LinksHost& host = *host_;
        Creature& c = host.world().spawn(info, Vec2{at.x, at.y - 40});
        const std::int64_t id = c.id;
        host.saveRoster();
        if (host.overlay())
            host.overlay()->render();
        const std::string text = homecomingText(harvest);
        host.later(0.8, [this, id, text] {
            if (host_->overlay() && stillOut(host_->world(), id))
                host_->overlay()->showBubble(text, id, 6);
        });
        if (!harvest.empty())
            host.harvestArrived(harvest);
        host.schedule(60);
        host.rebuildMenu();
    });
}

std::string DeviceLinks::homecomingText(const std::vector<Plant>& harvest)
{
    if (harvest.empty())
        return "I'm back! 📱→💻";
    std::string names;
    for (std::size_t i = 0; i < harvest.size() && i < 4; ++i) {
        if (i)
            names += ", ";
        names += (harvest[i].golden ? "golden " : "") + lowercased(name(harvest[i].kind));
    }
    return "I'm back! Grew: " + names + (harvest.size() > 4 ? "…" : "");
}

std::uint32_t DeviceLinks::friendTint(const std::string& owner)
{
    std::uint32_t hash = 2166136261u;
    for (const unsigned char byte : owner) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return (hash & 0xbfbfbfu) | 0x404040u;
}

void DeviceLinks::arriveThroughBridge(const ScreenBridge::Walk& walk)
{
    LinksHost& host = *host_;
    World& world = host.world();
    const auto loaded = host.species().find(walk.species);
    if (loaded == host.species().end() || world.screens.empty())
        return;
    bool ours;
    if (walk.owner) {
        // Our owner id is in every walk note we send: claiming it brings one
        // of ours home only while one of its species is over there.
        ours = *walk.owner == bridge_->owner;
        if (ours && !takeOne(defaults_, StoredKeys::bridgeAway, walk.species))
            return;
    } else {
        // Without an owner it can only be one of ours coming home; anything
        // else would join the troupe without limit.
        ours = takeOne(defaults_, StoredKeys::bridgeAway, walk.species);
        if (!ours)
            return;
    }
    const bool visitor = !ours && walk.owner;
    // A flood of visitors (a replay, a misbehaving peer) stops at a handful.
    if (visitor && host.guests().size() >= maxGuests)
        return;
    if (!world.door())
        updateDoor();
    Creature* arrived = world.arriveThroughDoor(loaded->second.info, walk.y, walk.vx, walk.vy, walk.air);
    if (!arrived)
        return;
    const std::int64_t id = arrived->id;
    const Rect screen = world.screens.front();
    if (host.overlay())
        host.overlay()->ecoFX().handle({EcoEvent(EcoEvent::TunnelPop{
            Vec2{std::clamp(arrived->pos.x, screen.x + 24, screen.x + screen.w - 24), arrived->pos.y}, id})});
    if (ours && bridge_->peerIsMac) {
        if (const auto crop = world.newFriendCrop())
            host.later(3.5, [this, crop = *crop, id] { host_->world().receiveSeeds(crop, id); });
    } else if (visitor) {
        const auto crop = World::friendCrop(*walk.owner);
        host.later(6, [this, crop, id] { host_->world().receiveSeeds(crop, id); });
    }
    bool postcard = false;
    if (ours) {
        world.mailWaiting = true;
        world.postcard = IncomingPostcard{bridge_->peerIsMac ? "a friend's computer" : "your tablet", walk.species};
        postcard = true;
    }
    if (visitor) {
        if (walk.gift && world.pantry <= 5) {
            world.pantry += 1;
            host.saveMoss();
            const std::string text = "A gift from my patch: " + *walk.gift + " " + giftEmoji(*walk.gift);
            host.later(2, [this, text, id] {
                if (host_->overlay() && stillOut(host_->world(), id))
                    host_->overlay()->showBubble(text, id, 3.5);
            });
        }
        host.guestArrived(id, *walk.owner);
        const std::string key = host.todayKey() + *walk.owner;
        if (key != lastFriendSeedDay_) {
            lastFriendSeedDay_ = key;
            host.later(4, [this, tint = friendTint(*walk.owner), id] { host_->world().friendSeed(tint, id); });
        }
    }
    if (bridge_->peerIsMac) {
        const std::string text = postcard ? "Back! I brought a postcard 💌" : "Hi! Just visiting 🎒";
        host.later(0.6, [this, text, id] {
            if (host_->overlay() && stillOut(host_->world(), id))
                host_->overlay()->showBubble(text, id, 2.6);
        });
    } else {
        if (host.overlay()) {
            const bool left = world.door() && *world.door() <= 0;
            const Creature* c = world.creature(id);
            const double y = c ? c->pos.y + 0.5 * c->size().y : screen.y;
            host.overlay()->sparkle(Vec2{left ? screen.x + 14 : screen.x + screen.w - 14, y});
        }
        const std::string text =
            oneOf(std::array{"Made it! ✨", "Hello, computer!", "I walked here!", "Whoa, big screen."});
        host.later(0.6, [this, text, id] {
            if (host_->overlay() && stillOut(host_->world(), id))
                host_->overlay()->showBubble(text, id, 2.4);
        });
    }
    host.saveRoster();
    host.schedule(60);
    host.rebuildMenu();
}

void DeviceLinks::ferryArrivesThroughBridge(const std::vector<std::string>& riders, double yFrac)
{
    LinksHost& host = *host_;
    World& world = host.world();
    // Only ours ride home, one for each of them over there; a rider of an
    // unloaded species stays recorded as away.
    std::vector<SpeciesInfo> kept;
    for (std::size_t i = 0; i < riders.size() && i < 3; ++i)
        if (const auto loaded = host.species().find(riders[i]);
            loaded != host.species().end() && takeOne(defaults_, StoredKeys::bridgeAway, riders[i]))
            kept.push_back(loaded->second.info);
    if (!world.door())
        updateDoor();
    const auto aboard = world.ferryArrivesThroughDoor(kept, yFrac);
    for (std::size_t i = aboard.size(); i < kept.size(); ++i)
        world.arriveThroughDoor(kept[i], 0, 70, 0, false);
    host.saveRoster();
    host.schedule(60);
    if (!aboard.empty()) {
        const std::int64_t first = aboard.front()->id;
        const std::string text = oneOf(std::array{"All ashore? Not yet!", "Hello, computer! ⛵️", "What a view!"});
        host.later(0.6, [this, text, first] {
            if (host_->overlay() && stillOut(host_->world(), first))
                host_->overlay()->showBubble(text, first, 2.4);
        });
    }
    host.rebuildMenu();
}
