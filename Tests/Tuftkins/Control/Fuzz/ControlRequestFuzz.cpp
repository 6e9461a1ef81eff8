// Feeds arbitrary bytes to every piece of the control server that reads
// outside input: framing, routing, query splitting, the parameter forms and
// the socket-table reader. Any crash, hang or read past the input fails.

#include "Control/PeerCheck.h"
#include "Wire/ControlParams.h"
#include "Wire/ControlWire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const auto framed = ControlWire::frame(input);
    if (framed.state == ControlWire::Frame::State::complete && framed.length > input.size())
        __builtin_trap();

    if (ControlWire::isValidUtf8(input)) {
        const ControlWire::PageLookup pages = [](const std::string& path) -> std::optional<std::string> {
            if (path == "/chat")
                return std::string("<p>chat</p>");
            return std::nullopt;
        };
        const ControlWire::Handler handle = [](const std::string&, const std::string& path,
                                               const ControlQuery& query) {
            std::string body = path;
            for (const auto& [key, value] : query) {
                body += ControlParams::decoded(key);
                body += ControlParams::decoded(value);
                (void)ControlParams::parseInteger(value);
                (void)ControlParams::parseNumber(value);
            }
            return ControlReply{200, body};
        };
        const auto routed = ControlWire::route(input, pages, handle);
        (void)ControlWire::reply(routed.status, routed.contentType, routed.body);
        (void)ControlWire::firstCharacters(input, 7);
    }

    (void)ControlWire::parseQuery(input);
    (void)ControlParams::decoded(input);
    (void)ControlParams::parseInteger(input);
    (void)ControlParams::parseNumber(input);
    (void)PeerCheck::owners(input);
    return 0;
}
