#include "Control/PeerCheck.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(ControlParams, DecodedReadsPlusAsSpaceThenEscapesAndKeepsRawTextOnFailure)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a+b%20c", "a b c"},
        {"%C3%A9t%c3%a9", "\xC3\xA9t\xC3\xA9"},
        {"100%", "100%"},
        {"a+b%", "a+b%"},
        {"a+%2", "a+%2"},
        {"%zz+x", "%zz+x"},
        // Escapes that do not make UTF-8 keep the raw text too.
        {"%FF+a", "%FF+a"},
        {"%2B", "+"},
        {"", ""},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(ControlParams::decoded(raw), expected) << raw;
}

TEST(ControlParams, IntegersAreSignedDigitsOnly)
{
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
        {"5", 5},
        {"+5", 5},
        {"-5", -5},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"1.0", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(ControlParams::parseInteger(raw), expected) << raw;
}

TEST(ControlParams, ProcessIdsArePositiveAndFitThirtyTwoBits)
{
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases{
        {"4242", 4242}, {"2147483647", 2147483647}, {"2147483648", std::nullopt},
        {"0", std::nullopt}, {"-1", std::nullopt}, {"42a", std::nullopt},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(ControlParams::processID({{"pid", raw}}, "pid"), expected) << raw;
    EXPECT_EQ(ControlParams::processID({}, "pid"), std::nullopt);
}

TEST(ControlParams, NumbersAreTheWholeValueInTheCLocale)
{
    const std::vector<std::pair<std::string, std::optional<double>>> cases{
        {"0.5", 0.5}, {"600", 600}, {"-2", -2}, {"+1.5", 1.5}, {"1e3", 1000}, {".25", 0.25},
        {"soon", std::nullopt}, {"", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"1,5", std::nullopt}, {"1.5.", std::nullopt},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(ControlParams::parseNumber(raw), expected) << raw;
    EXPECT_TRUE(std::isinf(*ControlParams::parseNumber("inf")));
}

TEST(ControlParams, FlagIsExactlyOne)
{
    const ControlQuery q{{"a", "1"}, {"b", "true"}, {"c", "01"}};
    EXPECT_TRUE(ControlParams::flag(q, "a"));
    EXPECT_FALSE(ControlParams::flag(q, "b"));
    EXPECT_FALSE(ControlParams::flag(q, "c"));
    EXPECT_FALSE(ControlParams::flag(q, "missing"));
}

TEST(ControlJson, EscapesEveryText)
{
    EXPECT_EQ(ControlJson::quoted("plain é"), "\"plain é\"");
    EXPECT_EQ(ControlJson::quoted("a\"b\\c\nd\re\tf\x01g\x1Fh\bi\fj"),
              R"("a\"b\\c\nd\re\tf\u0001g\u001fh\bi\fj")");
    EXPECT_EQ(ControlJson::okError("x\"y"), R"({"ok":false,"error":"x\"y"})");
    // Bytes that are not UTF-8 cannot stand in JSON text.
    EXPECT_EQ(ControlJson::quoted("a\xFF" "b\xC3" "c\xED\xA0\x80" "d\xF0\x9F\x98\x80"),
              "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "d\xF0\x9F\x98\x80\"");
}

TEST(ControlJson, DecimalsAreShortestWithAFraction)
{
    const std::vector<std::pair<double, std::string>> cases{
        {1, "1.0"}, {0.25, "0.25"}, {0.1, "0.1"}, {-0.5, "-0.5"}, {2.7, "2.7"}, {1e21, "1000000000000000000000.0"},
        {std::nan(""), "null"}, {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ControlJson::decimal(value), text) << value;
}

TEST(ControlJson, RoundingAndCutting)
{
    EXPECT_EQ(ControlJson::round2(0.125), 0.13);
    EXPECT_EQ(ControlJson::round2(-0.125), -0.13);
    EXPECT_EQ(ControlJson::round2(0.304), 0.3);
    EXPECT_EQ(ControlJson::cut(-3.9), -3);
    EXPECT_EQ(ControlJson::cut(3.9), 3);
    EXPECT_EQ(ControlJson::cut(std::nan("")), 0);
    EXPECT_GT(ControlJson::cut(1e300), 0);
    EXPECT_LT(ControlJson::cut(-1e300), 0);
}

// Two sockets of one loopback connection and one orphan, as the kernel lists them.
constexpr std::string_view table =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:BB30 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 111 1\n"
    "   1: 0100007F:D431 0100007F:BB30 01 00000000:00000000 00:00000000 00000000  1000        0 222 1\n"
    "   2: 0100007F:BB30 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 333 1\n"
    "   3: 0100007F:D432 0100007F:BB30 04 00000000:00000000 00:00000000 00000000     0        0 0 1\n"
    "garbage line\n"
    "   4: 0100007F:ZZZZ 0100007F:BB30 01 0 0 0 77 0 444\n";

// The ends of a connection over 127.0.0.<host> as its one side sees them.
PeerCheck::Endpoints loopbackEnds(std::uint8_t localHost, std::uint16_t localPort, std::uint8_t remoteHost,
                                  std::uint16_t remotePort)
{
    return PeerCheck::ipv4Endpoints(htonl(0x7F000000u | localHost), localPort, htonl(0x7F000000u | remoteHost),
                                    remotePort);
}

TEST(PeerCheck, FindsTheOwnerOfTheClientSocketByItsEnds)
{
    // 0xBB30 is the server port 47920; 0xD431 the client's.
    EXPECT_EQ(PeerCheck::owners(table).owner(loopbackEnds(1, 0xD431, 1, 47920)), 1000u);
    EXPECT_EQ(PeerCheck::owners(table).owner(loopbackEnds(1, 47920, 1, 0xD431)), 0u);
    // The same ports from another loopback address are another socket.
    EXPECT_EQ(PeerCheck::owners(table).owner(loopbackEnds(2, 0xD431, 1, 47920)), std::nullopt);
    EXPECT_EQ(PeerCheck::owners(table).owner(loopbackEnds(1, 0xD431, 2, 47920)), std::nullopt);
    // A socket no process holds has no owner; a port nobody uses neither.
    EXPECT_EQ(PeerCheck::owners(table).owner(loopbackEnds(1, 0xD432, 1, 47920)), std::nullopt);
    EXPECT_EQ(PeerCheck::owners(table).owner(loopbackEnds(1, 0xD433, 1, 47920)), std::nullopt);
    EXPECT_EQ(PeerCheck::owners("").owner(loopbackEnds(1, 1, 1, 2)), std::nullopt);
}

TEST(PeerCheck, AClientBoundToTheServersPortOnAnotherAddressIsNotTakenForTheServer)
{
    const std::string head =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    const auto row = [](const char* local, const char* remote, int uid, int inode) {
        return std::string("   0: ") + local + " " + remote + " 01 00000000:00000000 00:00000000 00000000  " +
               std::to_string(uid) + "        0 " + std::to_string(inode) + " 1\n";
    };
    // Another user's client bound to 127.0.0.2:47920 connects to our server
    // on 127.0.0.1:47920: both rows have the ports (47920, 47920).
    const std::string ours = row("0100007F:BB30", "0200007F:BB30", 1000, 11);
    const std::string theirs = row("0200007F:BB30", "0100007F:BB30", 1001, 12);
    const auto client = loopbackEnds(2, 47920, 1, 47920);
    struct Case {
        std::string table;
        std::optional<std::uint32_t> owner;
    };
    const std::vector<Case> cases{
        {head + ours + theirs, 1001u},
        {head + theirs + ours, 1001u},
        // Two held rows with the same ends: neither decides.
        {head + ours + theirs + row("0200007F:BB30", "0100007F:BB30", 1000, 13), std::nullopt},
        // A row nobody holds any more does not make the key ambiguous.
        {head + theirs + row("0200007F:BB30", "0100007F:BB30", 1000, 0), 1001u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeerCheck::owners(c.table).owner(client), c.owner) << c.table;
}

TEST(PeerCheck, LooksInTheIPv6TableToo)
{
    const auto root = std::filesystem::temp_directory_path() / ("peercheck-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "net");
    std::ofstream(root / "net/tcp") << table.substr(0, table.find('\n') + 1);
    std::ofstream(root / "net/tcp6")
        << "  sl  local_address                         remote_address                        st tx_queue rx_queue "
           "tr tm->when retrnsmt   uid  timeout inode\n"
           "   0: 0000000000000000FFFF00000100007F:E001 0000000000000000FFFF00000100007F:BB30 01 "
           "00000000:00000000 00:00000000 00000000  4242        0 555 1\n";
    EXPECT_EQ(PeerCheck::clientOwner(root.string(), loopbackEnds(1, 0xE001, 1, 47920)), 4242u);
    EXPECT_EQ(PeerCheck::clientOwner(root.string(), loopbackEnds(1, 0xE002, 1, 47920)), std::nullopt);
    EXPECT_EQ(PeerCheck::clientOwner((root / "absent").string(), loopbackEnds(1, 0xE001, 1, 47920)), std::nullopt);
    std::filesystem::remove_all(root);
}

TEST(PeerCheck, TheListenerOnTheLoopbackPortIsTheUsersOnlyWhenAllOfItIs)
{
    const std::string head4 =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    const std::string head6 = "  sl  local_address                         remote_address                        st "
                              "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    // One socket of the table: address and port as the kernel prints them, state, owner.
    const auto row4 = [](const std::string& local, const char* state, int uid) {
        return "   0: " + local + " 00000000:0000 " + state + " 00000000:00000000 00:00000000 00000000  " +
               std::to_string(uid) + "        0 777 1\n";
    };
    const auto row6 = [](const std::string& local, const char* state, int uid) {
        return "   0: " + local + " 00000000000000000000000000000000:0000 " + state +
               " 00000000:00000000 00:00000000 00000000  " + std::to_string(uid) + "        0 888 1\n";
    };
    const std::string any6 = "00000000000000000000000000000000";
    const std::string mapped = "0000000000000000FFFF00000100007F";
    using PeerCheck::Listener;
    struct Case {
        std::string tcp;
        std::string tcp6;
        Listener expected;
        const char* what;
    };
    const std::vector<Case> cases{
        {"", "", Listener::none, "no tables at all"},
        {row4("0100007F:BB30", "0A", 1000), "", Listener::users, "ours on 127.0.0.1"},
        {row4("0100007F:BB30", "0A", 1001), "", Listener::anotherUsers, "another's on 127.0.0.1"},
        {row4("00000000:BB30", "0A", 1001), "", Listener::anotherUsers, "another's on every address"},
        {"", row6(any6 + ":BB30", "0A", 1001), Listener::anotherUsers, "another's on every IPv6 address"},
        {"", row6(mapped + ":BB30", "0A", 1001), Listener::anotherUsers, "another's on ::ffff:127.0.0.1"},
        {row4("0100007F:BB30", "0A", 1000), row6(any6 + ":BB30", "0A", 1001), Listener::anotherUsers,
         "ours beside another's"},
        {row4("0100007F:BB30", "0A", 1000), row6(any6 + ":BB30", "0A", 1000), Listener::users, "ours twice"},
        // What cannot take a connection to 127.0.0.1:47920 does not count.
        {row4("0100007F:BB31", "0A", 1001), "", Listener::none, "another port"},
        {row4("0200007F:BB30", "0A", 1001), "", Listener::none, "127.0.0.2"},
        {"", row6("00000000000000000000000001000000:BB30", "0A", 1001), Listener::none, "::1"},
        {row4("0100007F:BB30", "01", 1001) + row4("0100007F:BB30", "06", 1001), "", Listener::none,
         "connections, not listeners"},
        {row4("0100007F:BB30", "0A", 1000) + "   1: 0100007F:BB30 0 0A\n", "", Listener::users, "a short line"},
    };
    const auto root = std::filesystem::temp_directory_path() / ("listener-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "net");
    for (const Case& c : cases) {
        std::ofstream(root / "net/tcp") << head4 << c.tcp;
        std::ofstream(root / "net/tcp6") << head6 << c.tcp6;
        EXPECT_EQ(PeerCheck::listenerOn(root.string(), 47920, 1000), c.expected) << c.what;
    }
    EXPECT_EQ(PeerCheck::listenerOn((root / "absent").string(), 47920, 1000), Listener::none);
    std::filesystem::remove_all(root);
}

TEST(PeerCheck, SocketDiagnosticsNameTheOwnerOfALiveConnection)
{
    PeerCheck::SocketDiag diag;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    sockaddr_in mine{};
    length = sizeof mine;
    ::getsockname(client, reinterpret_cast<sockaddr*>(&mine), &length);

    const auto found = diag.owner(mine.sin_addr.s_addr, ntohs(mine.sin_port), at.sin_addr.s_addr, ntohs(at.sin_port));
    const auto absent = diag.owner(mine.sin_addr.s_addr, static_cast<std::uint16_t>(ntohs(mine.sin_port) ^ 1),
                                   at.sin_addr.s_addr, ntohs(at.sin_port));
    ::close(client);
    ::close(listener);
    if (found.kind == PeerCheck::DiagAnswer::Kind::unavailable)
        GTEST_SKIP() << "this kernel offers no socket diagnostics";
    EXPECT_EQ(found.kind, PeerCheck::DiagAnswer::Kind::owner);
    EXPECT_EQ(found.uid, geteuid());
    EXPECT_EQ(absent.kind, PeerCheck::DiagAnswer::Kind::missing);
}

}  // namespace
