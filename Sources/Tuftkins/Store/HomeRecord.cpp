#include "Store/HomeRecord.h"

#include "Defaults.h"
#include "Engine/World.h"
#include "Store/Records.h"
#include "Store/StoredKeys.h"

#include <algorithm>
#include <cmath>

using nlohmann::json;

std::optional<HomeRecord::Mailbox> HomeRecord::decodeMailbox(const json& j)
{
    if (!j.is_array())
        return std::nullopt;
    Mailbox box;
    for (const json& entry : j) {
        try {
            box.cards.push_back(entry.get<Postcard>());
        } catch (const json::exception&) {
            ++box.skipped;
        }
    }
    return box;
}

std::int64_t HomeRecord::unreadablePatchPieces(std::string_view text)
{
    // A scratch world reads the text the way the model does; a piece that
    // empties its plot without being "-" did not read.
    World scratch(1);
    scratch.setPatchSaved(text);
    std::int64_t bad = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < scratch.vegPatch.size(); ++i) {
        if (start > text.size())
            break;
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty() && piece != "-" && !scratch.vegPatch[i].crop)
            ++bad;
        start = end + 1;
    }
    return bad;
}

void HomeRecord::restore(Defaults& d, World& world, const std::function<void(const std::string&)>& log)
{
    std::vector<std::string> unread;
    auto reject = [&](const std::string& key, const json& raw, const std::string& what) {
        if (Records::keepAside(d, key, raw))
            unread.push_back(what);
    };

    if (const json* raw = d.find(StoredKeys::housePantry)) {
        if (const auto n = d.integer(StoredKeys::housePantry))
            world.pantry = std::clamp<std::int64_t>(*n, 0, World::pantryMax);
        else
            reject(StoredKeys::housePantry, *raw, StoredKeys::housePantry);
    }
    if (const json* raw = d.find(StoredKeys::houseCare)) {
        if (const auto n = d.integer(StoredKeys::houseCare))
            world.homeCare = std::max<std::int64_t>(*n, 0);
        else
            reject(StoredKeys::houseCare, *raw, StoredKeys::houseCare);
    }
    if (const json* raw = d.find(StoredKeys::houseBarrel)) {
        const auto level = d.number(StoredKeys::houseBarrel);
        if (level && std::isfinite(*level))
            world.rainBarrel = std::clamp(*level, 0.0, 1.0);
        else
            reject(StoredKeys::houseBarrel, *raw, StoredKeys::houseBarrel);
    }
    if (const json* raw = d.find(StoredKeys::housePatch)) {
        if (const auto text = d.string(StoredKeys::housePatch)) {
            world.setPatchSaved(*text);
            if (const auto bad = unreadablePatchPieces(*text); bad > 0)
                reject(StoredKeys::housePatch, *raw,
                       std::string(StoredKeys::housePatch) + ": " + std::to_string(bad) + " plot(s)");
        } else {
            reject(StoredKeys::housePatch, *raw, StoredKeys::housePatch);
        }
    }
    if (const json* raw = d.find(StoredKeys::houseMail)) {
        if (const auto box = decodeMailbox(*raw)) {
            world.mailbox = box->cards;
            if (box->skipped > 0)
                reject(StoredKeys::houseMail, *raw,
                       std::string(StoredKeys::houseMail) + ": " + std::to_string(box->skipped) + " card(s)");
        } else {
            reject(StoredKeys::houseMail, *raw, StoredKeys::houseMail);
        }
    }

    // The porch's other values are restored by their own features; a value
    // of the wrong kind there is kept aside the same way.
    for (const char* key : {StoredKeys::houseDaisies, StoredKeys::houseDaisiesDay, StoredKeys::houseJar})
        if (const json* raw = d.find(key); raw && !d.integer(key))
            reject(key, *raw, key);
    for (const char* key : {StoredKeys::houseLeaves, StoredKeys::houseSnow})
        if (const json* raw = d.find(key); raw && !d.number(key))
            reject(key, *raw, key);
    if (const json* raw = d.find(StoredKeys::houseSeeds); raw && !raw->is_string())
        reject(StoredKeys::houseSeeds, *raw, StoredKeys::houseSeeds);

    if (unread.empty() || !log)
        return;
    std::string list;
    for (const std::string& what : unread)
        list += (list.empty() ? "" : ", ") + what;
    log("Tuftkins: stored home record had unreadable entries (" + list + "); kept them under <key>.bad");
}
