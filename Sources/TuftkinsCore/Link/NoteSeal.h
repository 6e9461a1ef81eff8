#pragma once
// Sealing of the screen link's notes. They cross a public relay that anyone
// knowing the topic can read and write, so each note is encrypted and
// authenticated under a key only the two linked screens can derive: HKDF-SHA256
// of the shared secret (salted, the room id as info), AES-256-GCM with the room
// id as additional data, wrapped in a small JSON envelope {"c","n","v":2}.
// The companion pages seal and open with the same salt and the same steps.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace NoteSeal {

using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, 32>;
using Nonce = std::array<std::uint8_t, 12>;

// Fixed for every link; the companion pages use the same 21 characters.
inline constexpr std::string_view salt = "tuftkins-link-note-v1";
// The alphabet of secrets and link ids: no l, o, 0 or 1 to misread.
inline constexpr std::string_view alphabet = "abcdefghijkmnpqrstuvwxyz23456789";

// `length` characters of `letters`, each from 64 bits of the operating
// system's secure random source reduced modulo the alphabet's size.
std::string randomText(std::string_view letters, std::size_t length);
// A new 26-character secret (about 130 bits).
std::string newSecret();
// A fresh random nonce for one note.
Nonce newNonce();

// RFC 5869 HKDF with SHA-256.
Bytes hkdfSHA256(std::span<const std::uint8_t> ikm, std::span<const std::uint8_t> salt,
                 std::span<const std::uint8_t> info, std::size_t length);
// AES-256-GCM: the ciphertext with its 16-byte tag appended; none when the
// cipher fails.
std::optional<Bytes> gcmSeal(const Key& key, const Nonce& nonce, std::span<const std::uint8_t> aad,
                             std::span<const std::uint8_t> plain);
// The plaintext when the tag verifies; `sealed` is ciphertext then tag.
std::optional<Bytes> gcmOpen(const Key& key, std::span<const std::uint8_t> nonce,
                             std::span<const std::uint8_t> aad, std::span<const std::uint8_t> sealed);

// The note key of a link: HKDF over the secret, with the room id as info.
Key key(std::string_view secret, std::string_view room);
// The envelope text (compact JSON, keys sorted); none when the cipher fails,
// and the caller then sends nothing.
std::optional<std::string> seal(std::span<const std::uint8_t> plain, const Key& key, std::string_view room,
                                const Nonce& nonce);
inline std::optional<std::string> seal(std::string_view plain, const Key& key, std::string_view room,
                                       const Nonce& nonce)
{
    return seal(std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), key, room, nonce);
}
// The plaintext of an envelope sealed under this key and room; none for
// anything else (a plain note, a broken envelope, another key or room, a
// changed byte).
std::optional<Bytes> open(std::string_view envelope, const Key& key, std::string_view room);

// Standard Base64 with padding; decoding refuses anything else.
std::string base64(std::span<const std::uint8_t> bytes);
std::optional<Bytes> unbase64(std::string_view text);

}  // namespace NoteSeal
