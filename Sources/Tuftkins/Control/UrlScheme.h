#pragma once
// URLs of the "tuftkins" scheme, opened from a browser, a script or another
// program. The host (and path) name a command; its query items become the
// command's parameters. A link on any web page can open such a URL, so only
// commands that merely show something or start a harmless animation are
// carried out; everything else is refused.

#include "Wire/ControlWire.h"

#include <optional>
#include <string>
#include <string_view>

namespace UrlScheme {

constexpr std::string_view scheme = "tuftkins";

struct Opened {
    // The host followed directly by the path: "grove/feed".
    std::string command;
    // Query items; each value encoded as the control API's query values are
    // (every character but a letter or digit percent-escaped).
    ControlQuery parameters;
    bool operator==(const Opened&) const = default;
};

// None for a URL of another scheme or none. A later item of the same name
// replaces an earlier one; an item without "=" removes the name; "_body"
// (the control API's request body) is never taken from a URL.
std::optional<Opened> parse(std::string_view url);

// Percent-escapes, as UTF-8 bytes, every character that is not a Unicode
// letter or digit.
std::string encodeValue(std::string_view text);

// What becomes of a command (compared without surrounding slashes, in lower case).
enum class Use {
    chat,       // opens the chat page
    journal,    // opens the journal page
    scrapbook,  // opens the scrapbook page
    wrapped,    // the summary keepsake
    demo,       // the showcase beside the front window
    forest,     // a forest poster
    recap,      // a recap card
    card,       // a bonsai's tree card
    forward,    // a harmless control command, posted to the dispatcher
    refuse,     // anything else: spending, deleting, writing, agent events, pairing the
                // phone (it starts a relay subscription), ending a focus session
};
Use use(std::string_view command);

}  // namespace UrlScheme
