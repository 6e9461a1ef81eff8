#include "Link/NoteSeal.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace {

NoteSeal::Bytes hex(std::string_view text)
{
    NoteSeal::Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

std::string hexOf(std::span<const std::uint8_t> bytes)
{
    std::string out;
    char two[3];
    for (auto b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

std::string text(const NoteSeal::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

const std::string secret = "k2p9xq7mzr4tv8hwj3nc6bdfge";
const std::string room = "abcd2345efgh";

}  // namespace

TEST(NoteSeal, HkdfMatchesTheRfcsFirstCase)
{
    const auto okm = NoteSeal::hkdfSHA256(hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"),
                                          hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42);
    EXPECT_EQ(hexOf(okm), "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
}

TEST(NoteSeal, GcmMatchesThePublishedZeroKeyVectors)
{
    const NoteSeal::Key zeroKey{};
    const NoteSeal::Nonce zeroNonce{};
    const auto empty = NoteSeal::gcmSeal(zeroKey, zeroNonce, {}, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(hexOf(*empty), "530f8afbc74536b9a963b4f1c4cb738b");
    const NoteSeal::Bytes block(16, 0);
    const auto one = NoteSeal::gcmSeal(zeroKey, zeroNonce, {}, block);
    ASSERT_TRUE(one);
    EXPECT_EQ(hexOf(*one), "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
}

TEST(NoteSeal, EnvelopeIsCompactWithSortedKeysAndOpensAgain)
{
    const auto key = NoteSeal::key(secret, room);
    const auto envelope = NoteSeal::seal(R"({"v":1,"type":"hello"})", key, room, NoteSeal::newNonce());
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->rfind(R"({"c":")", 0), 0u);
    EXPECT_NE(envelope->find(R"(","n":")"), std::string::npos);
    EXPECT_EQ(envelope->substr(envelope->size() - 7), R"(,"v":2})");
    EXPECT_EQ(envelope->find(' '), std::string::npos);
    const auto plain = NoteSeal::open(*envelope, key, room);
    ASSERT_TRUE(plain);
    EXPECT_EQ(text(*plain), R"({"v":1,"type":"hello"})");

    const auto again = NoteSeal::seal(R"({"v":1,"type":"hello"})", key, room, NoteSeal::newNonce());
    EXPECT_NE(*again, *envelope);
    EXPECT_TRUE(NoteSeal::open(*again, key, room));
}

TEST(NoteSeal, AnythingButAnIntactEnvelopeOfThisRoomOpensToNothing)
{
    const auto key = NoteSeal::key(secret, room);
    const auto envelope = *NoteSeal::seal(R"({"v":1})", key, room, NoteSeal::newNonce());
    const auto parsed = nlohmann::json::parse(envelope);
    const auto c = *NoteSeal::unbase64(parsed["c"].get<std::string>());
    const auto n = *NoteSeal::unbase64(parsed["n"].get<std::string>());
    auto with = [&](const NoteSeal::Bytes& cBytes, const NoteSeal::Bytes& nBytes) {
        return nlohmann::json{{"c", NoteSeal::base64(cBytes)}, {"n", NoteSeal::base64(nBytes)}, {"v", 2}}.dump();
    };
    // Every bit of the ciphertext, tag and nonce matters.
    for (std::size_t i = 0; i < c.size() * 8; ++i) {
        auto flipped = c;
        flipped[i / 8] ^= static_cast<std::uint8_t>(1u << (i % 8));
        ASSERT_FALSE(NoteSeal::open(with(flipped, n), key, room)) << "bit " << i << " of c";
    }
    for (std::size_t i = 0; i < n.size() * 8; ++i) {
        auto flipped = n;
        flipped[i / 8] ^= static_cast<std::uint8_t>(1u << (i % 8));
        ASSERT_FALSE(NoteSeal::open(with(c, flipped), key, room)) << "bit " << i << " of n";
    }
    const std::string otherRoom = "zzzz2345efgh";
    const struct {
        const char* what;
        std::string envelope;
        NoteSeal::Key key;
        std::string room;
    } cases[] = {
        {"other room, same secret", envelope, NoteSeal::key(secret, otherRoom), otherRoom},
        {"right key, other room as data", envelope, key, otherRoom},
        {"other secret", envelope, NoteSeal::key("another-secret-of-length-26", room), room},
        {"plain note", R"({"v":1,"from":"abcdefgh"})", key, room},
        {"broken JSON", envelope.substr(0, envelope.size() - 1), key, room},
        {"another v", with(c, n).replace(with(c, n).size() - 2, 1, "3"), key, room},
        {"15-byte c", with(NoteSeal::Bytes(15, 0), n), key, room},
        {"16-byte nonce", with(c, NoteSeal::Bytes(16, 0)), key, room},
        {"c not Base64", R"({"c":"@@@@","n":")" + parsed["n"].get<std::string>() + R"(","v":2})", key, room},
    };
    for (const auto& x : cases)
        EXPECT_FALSE(NoteSeal::open(x.envelope, x.key, x.room)) << x.what;
}

TEST(NoteSeal, AnEmptyNoteIsJustATag)
{
    const auto key = NoteSeal::key(secret, room);
    const auto envelope = *NoteSeal::seal(std::string_view{}, key, room, NoteSeal::newNonce());
    const auto c = *NoteSeal::unbase64(nlohmann::json::parse(envelope)["c"].get<std::string>());
    EXPECT_EQ(c.size(), 16u);
    const auto plain = NoteSeal::open(envelope, key, room);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->empty());
}

TEST(NoteSeal, SecretsAreTwentySixLettersOfTheAlphabet)
{
    const auto a = NoteSeal::newSecret();
    EXPECT_EQ(a.size(), 26u);
    EXPECT_EQ(a.find_first_not_of(NoteSeal::alphabet), std::string::npos);
    EXPECT_NE(a, NoteSeal::newSecret());
    EXPECT_EQ(NoteSeal::salt.size(), 21u);
}

TEST(NoteSeal, Base64RoundTripsAndRefusesJunk)
{
    for (std::size_t n = 0; n < 8; ++n) {
        NoteSeal::Bytes bytes(n);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<std::uint8_t>(251 - 37 * i);
        EXPECT_EQ(NoteSeal::unbase64(NoteSeal::base64(bytes)), bytes) << n;
    }
    EXPECT_EQ(NoteSeal::base64(NoteSeal::Bytes{'h', 'i'}), "aGk=");
    for (const char* junk : {"aGk", "aG=k", "a=Gk", "aGk=aGk=", "aG!="})
        EXPECT_FALSE(NoteSeal::unbase64(junk)) << junk;
}

// The companion pages seal with their platform's own crypto; Node's stands in.
namespace {
std::optional<std::string> runNode(const std::string& arguments)
{
    const std::string command = "node " TUFTKINS_SOURCE_DIR "/Tests/Support/note_peer.js " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[512];
    while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}
}  // namespace

TEST(NoteSeal, TheNodePeerAndTheAppOpenEachOthersNotes)
{
    if (std::system("node --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no node";
    const auto key = NoteSeal::key(secret, room);
    const std::string note = R"({"v":1,"type":"walk","species":"mossbun"})";
    const auto fromNode = runNode("seal " + secret + " " + room + " '" + note + "'");
    ASSERT_TRUE(fromNode);
    const auto opened = NoteSeal::open(*fromNode, key, room);
    ASSERT_TRUE(opened);
    EXPECT_EQ(text(*opened), note);

    const auto ours = *NoteSeal::seal(note, key, room, NoteSeal::newNonce());
    EXPECT_EQ(runNode("open " + secret + " " + room + " '" + ours + "'"), note);
    EXPECT_FALSE(runNode("open " + secret + " zzzz2345efgh '" + ours + "'"));
}
