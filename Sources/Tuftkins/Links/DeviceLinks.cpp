#include "Links/DeviceLinks.h"

#include "Clocks.h"
#include "Defaults.h"
#include "Links/QrCode.h"
#include "Links/RelayChannel.h"
#include "Links/Secrets.h"
#include "Office/OfficeHost.h"
#include "Shell/AppDelegate.h"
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

void DeviceLinks::launch(AppDelegate& app)
{
    app_ = &app;
    phone_->onArrive = [this](const PhoneLink::Arrival& arrival) { arriveFromPhone(arrival); };
    phone_->onStatus = [this] { app_->services.menu->rebuildMenu(); };
    bridge_->onWalk = [this](const ScreenBridge::Walk& walk) { arriveThroughBridge(walk); };
    bridge_->onFerry = [this](const std::vector<std::string>& riders, double y) {
        ferryArrivesThroughBridge(riders, y);
    };
    bridge_->onUnlinked = [this](const std::string& owner) { peerUnlinked(owner); };
    bridge_->moss = [this] { return static_cast<std::int64_t>(app_->world.mossMinutes); };
    bridge_->onStatus = [this] {
        updateDoor();
        app_->services.menu->rebuildMenu();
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
    if (!app_ || app_->guests.empty())
        return false;
    std::vector<std::int64_t> ids;
    for (const auto& [id, owner] : app_->guests)
        ids.push_back(id);
    for (const std::int64_t id : ids)
        app_->takeOff(id);
    app_->saveRoster();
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
    if (!app_)
        return;
    std::vector<std::int64_t> theirs;
    for (const auto& [id, guestOwner] : app_->guests)
        if (guestOwner == owner)
            theirs.push_back(id);
    for (const std::int64_t id : theirs) {
        app_->world.remove(id);
        app_->guestLeft(id);
    }
    if (theirs.empty())
        return;
    app_->saveRoster();
    if (app_->overlay)
        app_->overlay->render();
    app_->services.menu->rebuildMenu();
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
    if (app_ && !away.empty())
        app_->bringHome(away);
}

void DeviceLinks::updateDoor()
{
    if (!app_)
        return;
    std::optional<double> side;
    if (bridge_->linked() && bridge_->peerFresh())
        side = bridge_->side() == "left" ? -1.0 : 1.0;
    if (side == app_->world.door())
        return;
    app_->world.setDoor(side);
    app_->refreshEnvironment();
    app_->schedule(60);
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
    if (!app_ || app_->world.screens.empty())
        return;
    AppDelegate& app = *app_;
    World& world = app.world;
    const Rect screen = world.screens.front();
    const double yFrac = std::clamp((creature->pos.y - screen.y) / std::max(screen.h - 80, 1.0), 0.0, 1.0);
    std::string owner = bridge_->owner;
    if (const auto guest = app.guests.find(creature->id); guest != app.guests.end())
        owner = guest->second;
    app.guestLeft(creature->id);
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
        app.saveMoss();
    }
    bridge_->cross(std::move(note));
    if (app.overlay)
        app.overlay->sparkle(Vec2{doorwayX(world, screen), creature->pos.y + creature->size().y * 0.5});
    world.endJob(creature->id);
    world.remove(creature->id);
    if (ours) {
        auto away = defaults_.strings(StoredKeys::bridgeAway).value_or(std::vector<std::string>{});
        away.push_back(creature->species.id);
        defaults_.set(StoredKeys::bridgeAway, away);
    }
    app.saveRoster();
    if (app.overlay)
        app.overlay->render();
    app.services.menu->rebuildMenu();
}

void DeviceLinks::ferryCrossedOut(const std::vector<std::string>& riders, const std::vector<std::int64_t>& riderIDs,
                                  double yFrac)
{
    if (!app_)
        return;
    bridge_->cross({{"type", "visitor"}, {"kind", "ferry"}, {"y", yFrac}, {"riders", riders}});
    World& world = app_->world;
    if (!world.screens.empty() && app_->overlay) {
        const Rect screen = world.screens.front();
        app_->overlay->sparkle(
            Vec2{doorwayX(world, screen), screen.y + std::max(screen.h - 80, 1.0) * yFrac});
    }
    if (riders.empty())
        return;
    // A friend's creature sailing home is not one of ours away.
    auto away = defaults_.strings(StoredKeys::bridgeAway).value_or(std::vector<std::string>{});
    for (std::size_t i = 0; i < riders.size(); ++i) {
        if (i < riderIDs.size() && app_->guests.contains(riderIDs[i])) {
            app_->guestLeft(riderIDs[i]);
            continue;
        }
        away.push_back(riders[i]);
    }
    defaults_.set(StoredKeys::bridgeAway, away);
    app_->saveRoster();
    app_->services.menu->rebuildMenu();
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
    if (!app_)
        return;
    AppDelegate& app = *app_;
    const auto found = std::find_if(app.world.creatures.begin(), app.world.creatures.end(),
                                    [creatureID](const auto& c) { return c->id == creatureID; });
    if (found == app.world.creatures.end())
        return;
    const std::shared_ptr<Creature> creature = *found;
    // A friend's creature is not ours to send away: it goes home instead.
    if (app.guests.contains(creatureID)) {
        app.removeCreature(creatureID);
        return;
    }
    app.world.endJob(creature->id);
    if (app.overlay) {
        app.overlay->showBubble("Off to your phone! 📱", creature->id, 1.5);
        app.overlay->portal(Vec2{creature->pos.x, creature->pos.y + 0.45 * creature->size().y});
    }
    app.later(0.7, [this, id = creature->id, species = creature->species.id] {
        AppDelegate& app = *app_;
        app.world.remove(id);
        app.guestLeft(id);
        if (app.overlay)
            app.overlay->render();
        phone_->sendToPhone(species);
        app.saveRoster();
        app.services.menu->rebuildMenu();
    });
}

// ---- Arrivals ----

void DeviceLinks::arriveFromPhone(const PhoneLink::Arrival& arrival)
{
    AppDelegate& app = *app_;
    const auto loaded = app.species.find(arrival.species);
    if (loaded == app.species.end())
        return;  // stays recorded as on the phone
    if (!takeOne(defaults_, StoredKeys::onPhone, arrival.species))
        return;
    if (app.world.screens.empty())
        return;
    const Rect screen = app.world.screens.front();
    const Vec2 at{screen.x + screen.w - 160, screen.y + 60};
    if (app.overlay)
        app.overlay->portal(at);
    app.later(0.5, [this, info = loaded->second.info, at, harvest = arrival.harvest] {
        AppDelegate& app = *app_;
        Creature& c = app.world.spawn(info, Vec2{at.x, at.y - 40});
        const std::int64_t id = c.id;
        app.saveRoster();
        if (app.overlay)
            app.overlay->render();
        const std::string text = homecomingText(harvest);
        app.later(0.8, [this, id, text] {
            if (app_->overlay && stillOut(app_->world, id))
                app_->overlay->showBubble(text, id, 6);
        });
        if (!harvest.empty()) {
            for (const auto& plant : harvest)
                if (app.seedBook)
                    app.seedBook->record(plant);
            app.world.groveHarvestBonus();
            app.siteHooks().onGardenChange();
        }
        app.schedule(60);
        app.services.menu->rebuildMenu();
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
    AppDelegate& app = *app_;
    World& world = app.world;
    const auto loaded = app.species.find(walk.species);
    if (loaded == app.species.end() || world.screens.empty())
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
    if (visitor && app.guests.size() >= maxGuests)
        return;
    if (!world.door())
        updateDoor();
    Creature* arrived = world.arriveThroughDoor(loaded->second.info, walk.y, walk.vx, walk.vy, walk.air);
    if (!arrived)
        return;
    const std::int64_t id = arrived->id;
    const Rect screen = world.screens.front();
    if (app.overlay)
        app.overlay->ecoFX().handle({EcoEvent(EcoEvent::TunnelPop{
            Vec2{std::clamp(arrived->pos.x, screen.x + 24, screen.x + screen.w - 24), arrived->pos.y}, id})});
    if (ours && bridge_->peerIsMac) {
        if (const auto crop = world.newFriendCrop())
            app.later(3.5, [this, crop = *crop, id] { app_->world.receiveSeeds(crop, id); });
    } else if (visitor) {
        const auto crop = World::friendCrop(*walk.owner);
        app.later(6, [this, crop, id] { app_->world.receiveSeeds(crop, id); });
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
            app.saveMoss();
            const std::string text = "A gift from my patch: " + *walk.gift + " " + giftEmoji(*walk.gift);
            app.later(2, [this, text, id] {
                if (app_->overlay && stillOut(app_->world, id))
                    app_->overlay->showBubble(text, id, 3.5);
            });
        }
        app.guestArrived(id, *walk.owner);
        const std::string key = app.todayKey() + *walk.owner;
        if (key != lastFriendSeedDay_) {
            lastFriendSeedDay_ = key;
            app.later(4, [this, tint = friendTint(*walk.owner), id] { app_->world.friendSeed(tint, id); });
        }
    }
    if (bridge_->peerIsMac) {
        const std::string text = postcard ? "Back! I brought a postcard 💌" : "Hi! Just visiting 🎒";
        app.later(0.6, [this, text, id] {
            if (app_->overlay && stillOut(app_->world, id))
                app_->overlay->showBubble(text, id, 2.6);
        });
    } else {
        if (app.overlay) {
            const bool left = world.door() && *world.door() <= 0;
            const Creature* c = world.creature(id);
            const double y = c ? c->pos.y + 0.5 * c->size().y : screen.y;
            app.overlay->sparkle(Vec2{left ? screen.x + 14 : screen.x + screen.w - 14, y});
        }
        const std::string text =
            oneOf(std::array{"Made it! ✨", "Hello, computer!", "I walked here!", "Whoa, big screen."});
        app.later(0.6, [this, text, id] {
            if (app_->overlay && stillOut(app_->world, id))
                app_->overlay->showBubble(text, id, 2.4);
        });
    }
    app.saveRoster();
    app.schedule(60);
    app.services.menu->rebuildMenu();
}

void DeviceLinks::ferryArrivesThroughBridge(const std::vector<std::string>& riders, double yFrac)
{
    AppDelegate& app = *app_;
    World& world = app.world;
    // Only ours ride home, one for each of them over there; a rider of an
    // unloaded species stays recorded as away.
    std::vector<SpeciesInfo> kept;
    for (std::size_t i = 0; i < riders.size() && i < 3; ++i)
        if (const auto loaded = app.species.find(riders[i]);
            loaded != app.species.end() && takeOne(defaults_, StoredKeys::bridgeAway, riders[i]))
            kept.push_back(loaded->second.info);
    if (!world.door())
        updateDoor();
    const auto aboard = world.ferryArrivesThroughDoor(kept, yFrac);
    for (std::size_t i = aboard.size(); i < kept.size(); ++i)
        world.arriveThroughDoor(kept[i], 0, 70, 0, false);
    app.saveRoster();
    app.schedule(60);
    if (!aboard.empty()) {
        const std::int64_t first = aboard.front()->id;
        const std::string text = oneOf(std::array{"All ashore? Not yet!", "Hello, computer! ⛵️", "What a view!"});
        app.later(0.6, [this, text, first] {
            if (app_->overlay && stillOut(app_->world, first))
                app_->overlay->showBubble(text, first, 2.4);
        });
    }
    app.services.menu->rebuildMenu();
}
