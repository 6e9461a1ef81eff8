#include "Links/ScreenBridge.h"

#include "Defaults.h"
#include "Home/Porch.h"
#include "Keepsakes/PageText.h"
#include "Links/Secrets.h"
#include "Store/SettingRecords.h"
#include "Store/StoredKeys.h"
#include "Wire/ControlWire.h"

#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string ownerFrom(Defaults& defaults)
{
    if (auto stored = defaults.string(StoredKeys::bridgeOwner); stored && !stored->empty())
        return *stored;
    std::string made = NoteSeal::randomText(NoteSeal::alphabet, 10);
    defaults.set(StoredKeys::bridgeOwner, made);
    return made;
}

std::optional<std::string> textOf(const nlohmann::json& object, const char* key)
{
    const auto at = object.find(key);
    if (at == object.end() || !at->is_string())
        return std::nullopt;
    return at->get<std::string>();
}

double numberOr(const nlohmann::json& object, const char* key, double otherwise)
{
    const auto at = object.find(key);
    return at != object.end() && at->is_number() ? at->get<double>() : otherwise;
}

// At most 39 user-perceived characters, as both ends agree.
bool acceptableSpecies(const std::string& species)
{
    return !species.empty() && ControlWire::isValidUtf8(species) && ControlWire::firstCharacters(species, 39) == species;
}

std::string lettersAndDigits(std::string_view text)
{
    std::string out;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out.push_back(c);
    return out;
}

bool acceptableHabitat(const std::string& text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    return url.isValid() && url.scheme() == "https" && !url.host().isEmpty() && url.userInfo().isEmpty() &&
           !url.hasFragment();
}

}  // namespace

std::string linkPageStyle(int mainWidth, const std::string& extra)
{
    return "<style>body{font:16px/1.5 system-ui,-apple-system,sans-serif;background:#f3f6ef;color:#1f2a22;"
           "margin:0;display:grid;place-items:center;min-height:100vh}"
           "main{max-width:" +
           std::to_string(mainWidth) +
           "px;padding:32px 20px;text-align:center}h1{font-size:1.5rem;margin:0 0 8px}"
           "img{width:240px;height:240px;image-rendering:pixelated;background:#fff;padding:12px;"
           "border-radius:12px;margin:16px 0}p{color:#5c6b5f;margin:8px 0}"
           "code{font-size:.8rem;word-break:break-all;background:#e7eee3;padding:4px 6px;border-radius:4px}"
           // A command to type stays whole; only addresses may break anywhere.
           "code.command{word-break:normal;white-space:nowrap}" +
           extra + "</style>";
}

std::string linkNoticePage(const std::string& title, const std::string& text)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
           "<title>" +
           title + "</title>" + linkPageStyle(440) + "</head><body><main><h1>" + title + "</h1><p>" + text +
           "</p></main></body></html>";
}

ScreenBridge::ScreenBridge(Env env)
    : owner(ownerFrom(env.defaults)), device(NoteSeal::randomText(NoteSeal::alphabet, 8)), env_(std::move(env))
{
    if (!env_.after)
        env_.after = RelayChannel::eventLoopTimer();
    if (!env_.soon)
        env_.soon = [](std::function<void()> work) { work(); };
    if (const nlohmann::json* acted = env_.defaults.find(StoredKeys::bridgeActed))
        for (const auto& [nonce, until] : Records::decodeActedNotes(*acted))
            seen_.emplace("n:" + nonce, until);
}

ScreenBridge::~ScreenBridge()
{
    *alive_ = false;
    stop();
}

bool ScreenBridge::linked() const { return room() && side(); }

std::optional<std::string> ScreenBridge::side() const { return env_.defaults.string(StoredKeys::bridgeSide); }

std::string ScreenBridge::opposite() const { return side() == "right" ? "left" : "right"; }

std::optional<std::string> ScreenBridge::room() const
{
    auto stored = env_.defaults.string(StoredKeys::bridgeRoom);
    if (stored && stored->empty())
        return std::nullopt;
    return stored;
}

std::optional<std::string> ScreenBridge::topic() const
{
    const auto r = room();
    return r ? std::optional("tuftkins-room-" + *r) : std::nullopt;
}

std::optional<std::string> ScreenBridge::secret()
{
    if (!secretLoaded_) {
        secret_ = env_.secrets.get(secretName);
        secretLoaded_ = true;
    }
    return secret_;
}

std::optional<std::string> ScreenBridge::friendCode()
{
    const auto r = room();
    if (!r)
        return std::nullopt;
    const auto s = secret();
    return s ? *r + "-" + *s : *r;
}

std::optional<std::string> ScreenBridge::invite(bool terrarium)
{
    const auto r = room();
    if (!r)
        return std::nullopt;
    // A habitat setting replaces the companion pages only when it is an
    // https address: the invite carries the secret to whatever it names.
    std::string base = env_.companionBase;
    if (const auto habitat = env_.defaults.string(StoredKeys::bridgeHabitat); habitat && acceptableHabitat(*habitat))
        base = *habitat;
    const bool hasQuery = base.find('?') != std::string::npos;
    if (!hasQuery && (base.empty() || base.back() != '/'))
        base += '/';
    if (terrarium && !hasQuery)
        base += "terrarium.html";
    std::string out = base + "?room=" + *r + "&side=" + opposite();
    if (const auto s = secret())
        out += "#k=" + *s;
    return out;
}

bool ScreenBridge::peerFresh() const { return peerSeen && env_.now() - *peerSeen < peerFreshSeconds; }

std::optional<NoteSeal::Key> ScreenBridge::noteKey()
{
    const auto r = room();
    const auto s = secret();
    if (!r || !s)
        return std::nullopt;
    if (cachedKey_ && cachedKey_->room == *r && cachedKey_->secret == *s)
        return cachedKey_->key;
    cachedKey_ = CachedKey{*r, *s, NoteSeal::key(*s, *r)};
    return cachedKey_->key;
}

bool ScreenBridge::create(const std::string& side)
{
    const std::string fresh = NoteSeal::newSecret();
    // Without the secret on disk the link could not outlive this run, and
    // the invite would name a key nobody keeps: refuse instead.
    if (!env_.secrets.set(fresh, secretName))
        return false;
    stop();
    secret_ = fresh;
    secretLoaded_ = true;
    peerIsTerrarium = false;
    env_.defaults.set({{StoredKeys::bridgeRoom, NoteSeal::randomText(NoteSeal::alphabet, 12)},
                       {StoredKeys::bridgeSide, side == "left" ? "left" : "right"}});
    peerSeen.reset();
    start();
    return true;
}

bool ScreenBridge::join(const std::string& code)
{
    std::string text;
    for (const char c : code)
        text.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
    const auto start = text.find_first_not_of('-');
    const auto dash = start == std::string::npos ? std::string::npos : text.find('-', start);
    const std::string roomPart = lettersAndDigits(std::string_view(text).substr(0, dash));
    const std::string secretPart =
        dash == std::string::npos ? std::string() : lettersAndDigits(std::string_view(text).substr(dash + 1));
    // A link is always sealed: a code without its secret is not taken.
    if (roomPart.size() < 8 || roomPart.size() > 24 || secretPart.size() < 16)
        return false;
    if (!env_.secrets.set(secretPart, secretName))
        return false;
    stop();
    secret_ = secretPart;
    secretLoaded_ = true;
    env_.defaults.set({{StoredKeys::bridgeRoom, roomPart}, {StoredKeys::bridgeSide, "left"}});
    peerSeen.reset();
    ScreenBridge::start();
    return true;
}

void ScreenBridge::unlink()
{
    stop();
    env_.secrets.remove(secretName);
    secret_.reset();
    secretLoaded_ = true;
    cachedKey_.reset();
    peerIsTerrarium = false;
    env_.defaults.remove(StoredKeys::bridgeRoom);
    env_.defaults.remove(StoredKeys::bridgeSide);
    peerSeen.reset();
    onStatus();
}

void ScreenBridge::start()
{
    const auto t = topic();
    if (task_ || !t)
        return;
    std::weak_ptr<bool> alive = alive_;
    task_ = env_.relay.subscribe(
        *t, {[this] { return std::to_string(static_cast<std::int64_t>(std::floor(env_.now())) -
                                            static_cast<std::int64_t>(replaySeconds)); },
             [this] {
                 connected = true;
                 onStatus();
                 hello(false);
             },
             [this](const std::string& line) { handleLine(line); },
             [this] {
                 connected = false;
                 onStatus();
             }});
    if (stopBeat_)
        stopBeat_();
    stopBeat_ = env_.after(helloEvery, [this, alive] {
        if (alive.lock() && *alive.lock())
            beat();
    });
}

void ScreenBridge::beat()
{
    std::weak_ptr<bool> alive = alive_;
    stopBeat_ = env_.after(helloEvery, [this, alive] {
        if (alive.lock() && *alive.lock())
            beat();
    });
    hello(false);
    onStatus();
}

void ScreenBridge::stop()
{
    task_.reset();
    if (stopBeat_) {
        stopBeat_();
        stopBeat_ = nullptr;
    }
    connected = false;
}

void ScreenBridge::hello(bool reply)
{
    nlohmann::json note = {{"type", "hello"}, {"side", side().value_or("right")}, {"moss", moss()}, {"device", "mac"}};
    if (reply)
        note["reply"] = true;
    send(std::move(note));
}

void ScreenBridge::send(nlohmann::json note)
{
    const auto r = room();
    const auto key = noteKey();
    // Never in the clear: without its secret a link sends nothing.
    if (!r || !key)
        return;
    note["v"] = 1;
    note["from"] = device;
    note["t"] = static_cast<std::int64_t>(std::floor(env_.now()));
    std::string plain;
    try {
        plain = note.dump();
        const auto body = NoteSeal::seal(plain, *key, *r, NoteSeal::newNonce());
        if (body)
            env_.relay.publish(*topic(), *body);
    } catch (const std::exception&) {
        // A note that cannot be written or sealed is not sent.
    }
}

void ScreenBridge::cross(nlohmann::json note)
{
    note["to"] = opposite();
    send(std::move(note));
}

void ScreenBridge::sendStatus(const nlohmann::json& note)
{
    if (linked() && peerIsTerrarium && peerFresh())
        send(note);
}

bool ScreenBridge::firstSighting(const std::string& mark, double until)
{
    const double now = env_.now();
    std::erase_if(seen_, [now](const auto& entry) { return entry.second < now; });
    return seen_.emplace(mark, until).second;
}

void ScreenBridge::rememberActed(const std::string& nonce, double until)
{
    const double now = env_.now();
    std::map<std::string, double> kept;
    if (const nlohmann::json* acted = env_.defaults.find(StoredKeys::bridgeActed))
        for (const auto& [mark, time] : Records::decodeActedNotes(*acted))
            if (time >= now)
                kept[mark] = time;
    // A flood of notes forgets the soonest to expire first.
    while (kept.size() >= maxActedNotes) {
        auto soonest = kept.begin();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->second < soonest->second)
                soonest = it;
        kept.erase(soonest);
    }
    kept[nonce] = until;
    env_.defaults.set(StoredKeys::bridgeActed, Records::encodeActedNotes(kept));
}

void ScreenBridge::handleLine(const std::string& line)
{
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_object() || textOf(parsed, "event") != "message")
        return;
    const auto message = textOf(parsed, "message");
    if (!message)
        return;
    const auto r = room();
    const auto key = noteKey();
    if (!r || !key)
        return;  // without the secret nothing is read
    const auto plain = NoteSeal::open(*message, *key, *r);
    if (!plain)
        return;
    auto note = nlohmann::json::parse(plain->begin(), plain->end(), nullptr, false);
    if (!note.is_object())
        return;
    const auto v = note.find("v");
    if (v == note.end() || !v->is_number_integer() || v->get<std::int64_t>() != 1)
        return;
    const auto from = textOf(note, "from");
    if (!from || *from == device)
        return;
    // A note sealed long ago (or far ahead of this clock) is a replay: the
    // memory below could not tell it from a fresh one.
    const auto sealedAt = note.find("t");
    const double now = env_.now();
    if (sealedAt == note.end() || !sealedAt->is_number() || !std::isfinite(sealedAt->get<double>()) ||
        std::abs(now - sealedAt->get<double>()) > replayMemory)
        return;
    // Every attempt replays the last 30 s: a note already taken (by the
    // relay's id, or by its nonce when the relay gives none) is not taken
    // again while it could still come.
    const double until = std::max(now, sealedAt->get<double>()) + replayMemory;
    if (const auto id = textOf(parsed, "id"); id && !firstSighting("id:" + *id, until))
        return;
    const std::string nonce = nlohmann::json::parse(*message).value("n", std::string());
    if (!firstSighting("n:" + nonce, until))
        return;
    if (const auto type = textOf(note, "type"); type == "walk" || type == "visitor")
        rememberActed(nonce, until);
    std::weak_ptr<bool> alive = alive_;
    env_.soon([this, alive, note = std::move(note)] {
        if (const auto still = alive.lock(); still && *still)
            dispatch(note);
    });
}

void ScreenBridge::dispatch(const nlohmann::json& note)
{
    peerSeen = env_.now();
    const auto type = textOf(note, "type");
    const auto addressedHere = [&] {
        const auto to = textOf(note, "to");
        return to == side();
    };
    if (type == "hello") {
        peerIsMac = textOf(note, "device") == "mac";
        const auto t = note.find("terrarium");
        const bool terrarium = t != note.end() && t->is_boolean() && t->get<bool>();
        const bool becameTerrarium = terrarium && !peerIsTerrarium;
        peerIsTerrarium = terrarium;
        const bool isReply = note.contains("reply");
        if (!isReply)
            hello(true);
        if (terrarium && (!isReply || becameTerrarium))
            if (const auto document = status())
                send(*document);
        onStatus();
    } else if (type == "walk") {
        if (!addressedHere())
            return;
        const auto species = textOf(note, "species");
        if (!species || !acceptableSpecies(*species))
            return;
        Walk walk;
        walk.species = *species;
        walk.y = numberOr(note, "y", 0);
        walk.vx = numberOr(note, "vx", 0);
        walk.vy = numberOr(note, "vy", 0);
        const auto air = note.find("air");
        walk.air = air != note.end() && air->is_boolean() && air->get<bool>();
        if (const auto owner = textOf(note, "owner"))
            walk.owner = ControlWire::firstCharacters(*owner, 24);
        if (const auto gift = textOf(note, "gift"); gift && parseCrop(*gift))
            walk.gift = *gift;
        onWalk(walk);
        onStatus();
    } else if (type == "visitor") {
        if (!addressedHere() || textOf(note, "kind") != "ferry")
            return;
        std::vector<std::string> riders;
        if (const auto list = note.find("riders"); list != note.end() && list->is_array())
            for (const auto& rider : *list)
                if (rider.is_string() && acceptableSpecies(rider.get<std::string>()) && riders.size() < 3)
                    riders.push_back(rider.get<std::string>());
        onFerry(riders, numberOr(note, "y", 0.5));
        onStatus();
    } else if (type == "unlink") {
        if (const auto owner = textOf(note, "owner"))
            onUnlinked(ControlWire::firstCharacters(*owner, 24));
        onStatus();
    } else {
        onStatus();
    }
}

std::string ScreenBridge::linkPage(bool terrarium)
{
    const std::string noLink =
        linkNoticePage("Link another screen", "No screen linked. Use the Tuftkins menu → Link Another Screen.");
    if (terrarium) {
        const auto address = invite(true);
        return address && side() ? terrariumPage(*address) : noLink;
    }
    const auto address = inviteURL();
    const auto s = side();
    if (!room() || !s || !address)
        return noLink;
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                       "<title>Link another screen</title>" +
                       linkPageStyle(460, ".ok{color:#2f7a3a}") + "</head><body><main><h1>Link another screen</h1>";
    page += "<p>Put your tablet (or phone) against the <b>" + PageText::attributeEscaped(*s) +
            "</b> edge of your computer, point its camera at this code and open the link. Keep that page open.</p>";
    if (const auto png = env_.qrPNG(*address))
        page += "<img src=\"data:image/png;base64," + *png + "\" alt=\"QR code\">";
    page += "<p>Or open this on the other screen:<br><code>" + PageText::attributeEscaped(*address) + "</code></p>";
    if (peerFresh())
        page += "<p class=\"ok\">The other screen is open: the doorway is on the " + PageText::attributeEscaped(*s) +
                " edge of your computer.</p>";
    else
        page += "<p class=\"\">Waiting for the other screen to open the link…</p>";
    page += "<p>Then watch: a Tuftkin that wanders to that edge walks straight off your computer and in from the edge "
            "of the other screen, and wanders back the same way. <code class=\"command\">tuftkin cross</code> sends one "
            "over now.</p>";
    page += "<p><a href=\"/terrarium\">Make this tablet a Terrarium →</a> (a home for Tuftkins that stays on all day, "
            "and shows what Claude is up to)</p>";
    page += "<p style=\"font-size:.85rem\">Only Tuftkin names, which edge they left through and how fast they were "
            "going pass through " +
            PageText::attributeEscaped(relayHost()) + ", a free public relay, on a channel named after this private code";
    if (secret())
        page += ", sealed with a key that's only in this code";
    page += ". Unlink from the menu any time.</p></main></body></html>";
    return page;
}

std::string ScreenBridge::terrariumPage(const std::string& address)
{
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                       "<title>Make this tablet a Terrarium</title>" +
                       linkPageStyle(500, "p,li{color:#5c6b5f}ol{text-align:left}.ok{color:#2f7a3a}") +
                       "</head><body><main><h1>Make this tablet a Terrarium</h1>";
    page +=
        "<p>A Tuftkins home that stays on all day on the desk: Tuftkins walk over from your computer and live there, "
        "sleep at night, and show what Claude is doing (a thought cloud while it works, a lantern when it "
        "needs you, a flag when it's done).</p>";
    if (const auto png = env_.qrPNG(address))
        page += "<img src=\"data:image/png;base64," + *png + "\" alt=\"QR code\">";
    page += "<ol><li>Point the tablet's camera at the code and open the link in its browser.</li>"
            "<li>Tap Share → <b>Add to Home Screen</b>, then open Tuftkins from the Home Screen (full screen, no "
            "browser bars).</li>"
            "<li>Keep it on its charger with its screen lock set to <b>Never</b>.</li></ol>";
    if (peerIsTerrarium && peerFresh())
        page += "<p class=\"ok\">The Terrarium is open and linked.</p>";
    else
        page += "<p>Waiting for the tablet to open the link…</p>";
    page += "<p style=\"font-size:.85rem\">Notes pass through " + PageText::attributeEscaped(relayHost()) +
            ", a free public relay, sealed with a key that only lives in this code. Project names are sent only if "
            "you turn on Show Project Names on the Terrarium in the Tuftkins menu; otherwise they're \"Project 1\", "
            "\"Project 2\".</p></main></body></html>";
    return page;
}
