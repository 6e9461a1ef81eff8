// URLs of the tuftkins: scheme, as the desktop hands them to the program (or
// a second start of it hands them over to the first).

#include "Control/CommandFamilies.h"
#include "Control/ControlParams.h"
#include "Control/ControlServer.h"
#include "Control/UrlScheme.h"
#include "Shell/AppDelegate.h"

#include <nlohmann/json.hpp>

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

// The file a keepsake command wrote, as its reply names it; none when it
// made nothing.
std::optional<std::filesystem::path> madeFile(const ControlReply& reply)
{
    if (reply.status != 200)
        return std::nullopt;
    const auto body = nlohmann::json::parse(reply.body, nullptr, false);
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string())
        return std::nullopt;
    return std::filesystem::path(body["path"].get<std::string>());
}

}  // namespace

std::string AppDelegate::localPage(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(host_.controlPort.value_or(ControlServer::defaultPort)) + path;
}

void AppDelegate::openLinks(const std::vector<std::string>& urls)
{
    const auto log = [this](const std::string& line) {
        if (host_.log)
            host_.log(line);
    };
    const auto open = [this](const std::string& path) {
        if (host_.openURL)
            host_.openURL(localPage(path));
    };
    const auto reveal = [this](const std::optional<std::filesystem::path>& file) {
        if (file && host_.revealFile)
            host_.revealFile(*file);
        return file.has_value();
    };
    const auto alert = [this] {
        if (host_.alertSound)
            host_.alertSound();
    };
    for (const std::string& url : urls) {
        const auto opened = UrlScheme::parse(url);
        if (!opened)
            continue;
        switch (UrlScheme::use(opened->command)) {
        case UrlScheme::Use::chat: {
            const auto name = ControlParams::decodedText(opened->parameters, "name");
            const Creature* c = chatTarget(name);
            open("/chat#" + (c ? c->species.id : std::string()));
            break;
        }
        case UrlScheme::Use::pair:
            if (!services.links->canPairPhone()) {
                log("tuftkins: the phone link is not available, so there is nothing to pair");
                break;
            }
            control.pairPhone();
            open("/pair");
            break;
        case UrlScheme::Use::journal:
            open("/journal");
            break;
        case UrlScheme::Use::scrapbook:
            open("/scrapbook");
            break;
        case UrlScheme::Use::wrapped: {
            const auto [year, month] = ControlCommands::monthAsked("", host_.clocks.wall());
            const auto file = control.saveWrapped(control.gatherMonth(year, month));
            reveal(file ? std::optional<std::filesystem::path>(*file) : std::nullopt);
            break;
        }
        case UrlScheme::Use::demo:
            if (!ensureShowcase().start(42, std::nullopt)) {
                log("tuftkins: no front window with room above it for the demo");
                alert();
            }
            schedule(60);
            break;
        case UrlScheme::Use::forest:
            if (!reveal(madeFile(control.handleControl("POST", "/forest", {}))))
                alert();
            break;
        case UrlScheme::Use::recap:
            // The latest ended session of any project, copied as well.
            if (!reveal(madeFile(control.handleControl("POST", "/recap", {}))))
                log("tuftkins: no finished Claude session to make a recap card of");
            break;
        case UrlScheme::Use::card: {
            // Only the project travels on: the card names its tree by nothing else.
            ControlQuery query;
            if (const auto project = opened->parameters.find("project"); project != opened->parameters.end())
                query.insert(*project);
            reveal(madeFile(control.handleControl("POST", "/card", query)));
            break;
        }
        case UrlScheme::Use::forward:
            control.handleControl("POST", "/" + opened->command, opened->parameters);
            break;
        case UrlScheme::Use::refuse:
            log("tuftkins: refused the link command \"" + linkCommandShown(opened->command) +
                "\": links may only show things or start an animation");
            break;
        }
    }
}
