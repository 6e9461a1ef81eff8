#pragma once
// The stored JSON form of the bonsai book: {"trees": [tree, ...]}. Seeds are
// unsigned 64-bit and are written and read exactly, never through a double.

#include "Bonsai/Bonsai.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

// Optional members are left out when absent; a number that is not finite
// throws nlohmann::json::exception (the caller then keeps the stored value).
nlohmann::json encodeBonsaiBook(const BonsaiBook& book);

// One tree: nothing when a required member is missing, a member has the wrong
// type, or the species or form is not one this version knows. Null members
// count as absent; a current branch that names no branch is dropped.
std::optional<Bonsai> decodeBonsai(const nlohmann::json& j);

struct BonsaiBookRead {
    BonsaiBook book;
    std::int64_t skipped = 0;  // trees that did not read and were left out
};

// Tree by tree: a bad tree is skipped, the others are kept. Nothing only when
// the value is not an object with a "trees" array.
std::optional<BonsaiBookRead> decodeBonsaiBook(const nlohmann::json& j);
