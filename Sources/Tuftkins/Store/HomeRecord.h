#pragma once
// The stored home record: the pantry, care points, rain barrel, vegetable
// patch and mailbox under their "house." keys. It is read entry by entry, so
// one value or card that no longer reads costs only itself: what was stored
// is kept under "<key>.bad" before the next save can overwrite it, and one
// line says so.

#include "Home/Porch.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Defaults;
class World;

namespace HomeRecord {

struct Mailbox {
    std::vector<Postcard> cards;  // the cards that read, in stored order
    std::int64_t skipped = 0;     // cards that did not
};

// Card by card; none when the value is not an array at all.
std::optional<Mailbox> decodeMailbox(const nlohmann::json& j);

// How many of the first three patch pieces hold something other than "-"
// that does not read as a plot.
std::int64_t unreadablePatchPieces(std::string_view text);

// Restores the record into the world; a key that is absent leaves the
// world's value. Values are brought into the model's ranges.
void restore(Defaults& defaults, World& world, const std::function<void(const std::string&)>& log);

}  // namespace HomeRecord
