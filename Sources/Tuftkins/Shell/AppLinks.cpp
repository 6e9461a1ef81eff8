// URLs of the tuftkins: scheme, as the desktop hands them to the program (or
// a second start of it hands them over to the first).

#include "Control/ControlParams.h"
#include "Control/UrlScheme.h"
#include "Shell/AppDelegate.h"

namespace {

// A command from a link as a log line may show it: printable ASCII, short.
std::string linkCommandShown(const std::string& command)
{
    std::string out;
    for (const char c : command)
        if (c >= 0x20 && c < 0x7F && out.size() < 60)
            out += c;
    return out;
}

}  // namespace

void AppDelegate::openLinks(const std::vector<std::string>& urls)
{
    const auto log = [this](const std::string& line) {
        if (host_.log)
            host_.log(line);
    };
    for (const std::string& url : urls) {
        const auto opened = UrlScheme::parse(url);
        if (!opened)
            continue;
        switch (UrlScheme::use(opened->command)) {
        case UrlScheme::Use::chat: {
            const auto name = ControlParams::decodedText(opened->parameters, "name");
            const Creature* c = chatTarget(name);
            if (host_.openURL)
                host_.openURL("http://127.0.0.1:47920/chat#" + (c ? c->species.id : std::string()));
            break;
        }
        case UrlScheme::Use::demo:
            if (!ensureShowcase().start(42, std::nullopt))
                log("tuftkins: no front window with room above it for the demo");
            schedule(60);
            break;
        case UrlScheme::Use::forward:
            control.handleControl("POST", "/" + opened->command, opened->parameters);
            break;
        case UrlScheme::Use::pair:
        case UrlScheme::Use::journal:
        case UrlScheme::Use::scrapbook:
        case UrlScheme::Use::wrapped:
        case UrlScheme::Use::forest:
        case UrlScheme::Use::recap:
        case UrlScheme::Use::card:
            log("tuftkins: the link command \"" + linkCommandShown(opened->command) + "\" is not available yet");
            break;
        case UrlScheme::Use::refuse:
            log("tuftkins: refused the link command \"" + linkCommandShown(opened->command) +
                "\": links may only show things or start an animation");
            break;
        }
    }
}
