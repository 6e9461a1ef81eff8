#include "Link/NoteSeal.h"

#include <nlohmann/json.hpp>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace NoteSeal {

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void secureRandom(std::uint8_t* into, std::size_t count)
{
    // Without the secure source no secret or nonce may be made at all.
    if (RAND_bytes(into, static_cast<int>(count)) != 1)
        throw std::runtime_error("no secure random bytes");
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

constexpr std::size_t tagSize = 16;

}  // namespace

std::string randomText(std::string_view letters, std::size_t length)
{
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        std::array<std::uint8_t, 8> raw{};
        secureRandom(raw.data(), raw.size());
        std::uint64_t value = 0;
        for (auto b : raw)
            value = (value << 8) | b;
        out.push_back(letters[value % letters.size()]);
    }
    return out;
}

std::string newSecret() { return randomText(alphabet, 26); }

Nonce newNonce()
{
    Nonce nonce{};
    secureRandom(nonce.data(), nonce.size());
    return nonce;
}

Bytes hkdfSHA256(std::span<const std::uint8_t> ikm, std::span<const std::uint8_t> saltBytes,
                 std::span<const std::uint8_t> info, std::size_t length)
{
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), EVP_KDF_free);
    if (!kdf)
        throw std::runtime_error("HKDF unavailable");
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(EVP_KDF_CTX_new(kdf.get()), EVP_KDF_CTX_free);
    char digest[] = "SHA256";
    // OpenSSL's parameters take non-const pointers but only read them.
    auto* ikmData = const_cast<std::uint8_t*>(ikm.data());
    auto* saltData = const_cast<std::uint8_t*>(saltBytes.data());
    auto* infoData = const_cast<std::uint8_t*>(info.data());
    std::uint8_t empty = 0;
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, ikm.empty() ? &empty : ikmData, ikm.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, saltBytes.empty() ? &empty : saltData,
                                          saltBytes.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.empty() ? &empty : infoData, info.size()),
        OSSL_PARAM_construct_end(),
    };
    Bytes out(length);
    if (!ctx || EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1)
        throw std::runtime_error("HKDF failed");
    return out;
}

std::optional<Bytes> gcmSeal(const Key& key, const Nonce& nonce, std::span<const std::uint8_t> aad,
                             std::span<const std::uint8_t> plain)
{
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1)
        return std::nullopt;
    int n = 0;
    if (!aad.empty() && EVP_EncryptUpdate(ctx.get(), nullptr, &n, aad.data(), static_cast<int>(aad.size())) != 1)
        return std::nullopt;
    Bytes out(plain.size() + tagSize);
    int written = 0;
    if (!plain.empty() &&
        EVP_EncryptUpdate(ctx.get(), out.data(), &written, plain.data(), static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &tail) != 1)
        return std::nullopt;
    if (static_cast<std::size_t>(written + tail) != plain.size())
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, out.data() + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<Bytes> gcmOpen(const Key& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> aad,
                             std::span<const std::uint8_t> sealed)
{
    if (nonce.size() != 12 || sealed.size() < tagSize)
        return std::nullopt;
    const auto cipherSize = sealed.size() - tagSize;
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1)
        return std::nullopt;
    int n = 0;
    if (!aad.empty() && EVP_DecryptUpdate(ctx.get(), nullptr, &n, aad.data(), static_cast<int>(aad.size())) != 1)
        return std::nullopt;
    Bytes out(cipherSize);
    int written = 0;
    if (cipherSize > 0 &&
        EVP_DecryptUpdate(ctx.get(), out.data(), &written, sealed.data(), static_cast<int>(cipherSize)) != 1)
        return std::nullopt;
    std::array<std::uint8_t, tagSize> tag{};
    std::copy(sealed.end() - tagSize, sealed.end(), tag.begin());
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &tail) != 1)
        return std::nullopt;  // the tag does not verify
    return out;
}

Key key(std::string_view secret, std::string_view room)
{
    const auto derived = hkdfSHA256(bytesOf(secret), bytesOf(salt), bytesOf(room), 32);
    Key out{};
    std::copy(derived.begin(), derived.end(), out.begin());
    return out;
}

std::optional<std::string> seal(std::span<const std::uint8_t> plain, const Key& key, std::string_view room,
                                const Nonce& nonce)
{
    const auto sealed = gcmSeal(key, nonce, bytesOf(room), plain);
    if (!sealed)
        return std::nullopt;
    // nlohmann's objects keep their keys sorted: "c", "n", "v".
    const nlohmann::json envelope = {{"c", base64(*sealed)}, {"n", base64(nonce)}, {"v", 2}};
    return envelope.dump();
}

std::optional<Bytes> open(std::string_view envelope, const Key& key, std::string_view room)
{
    const auto note = nlohmann::json::parse(envelope, nullptr, false);
    if (!note.is_object())
        return std::nullopt;
    const auto v = note.find("v");
    if (v == note.end() || !v->is_number_integer() || v->get<std::int64_t>() != 2)
        return std::nullopt;
    const auto n = note.find("n");
    const auto c = note.find("c");
    if (n == note.end() || !n->is_string() || c == note.end() || !c->is_string())
        return std::nullopt;
    const auto nonce = unbase64(n->get_ref<const std::string&>());
    const auto sealed = unbase64(c->get_ref<const std::string&>());
    if (!nonce || nonce->size() != 12 || !sealed || sealed->size() < tagSize)
        return std::nullopt;
    return gcmOpen(key, *nonce, bytesOf(room), *sealed);
}

namespace {
constexpr std::string_view base64Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c)
{
    const auto at = base64Letters.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}
}  // namespace

std::string base64(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out.push_back(base64Letters[(v >> shift) & 63]);
    }
    const auto rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        out.push_back(base64Letters[(v >> 18) & 63]);
        out.push_back(base64Letters[(v >> 12) & 63]);
        out.push_back(rest == 2 ? base64Letters[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<Bytes> unbase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=' && last && j >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            const int value = base64Value(c);
            if (value < 0 || pad > 0)
                return std::nullopt;
            v = (v << 6) | static_cast<std::uint32_t>(value);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2)
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1)
            out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace NoteSeal
