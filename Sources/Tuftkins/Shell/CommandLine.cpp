#include "Shell/CommandLine.h"

#include "Control/UrlScheme.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace CommandLine {

namespace {

struct Option {
    std::string_view name;
    // What its value is, for the usage and the error; empty: it takes none.
    std::string_view value;
    bool startOnly;
};

constexpr std::array<Option, 4> options{{
    {"--spawn", "a list of species", true},
    {"--focus-demo", "", true},
    {"--render-art", "a folder", false},
    {"--render-showcase", "a folder", false},
}};

// Qt's own options (one dash), which it reads from the same arguments, and
// whether each is followed by a value. "-name=value" works for those too.
struct QtOption {
    std::string_view name;
    bool takesValue;
};

constexpr std::array<QtOption, 20> qtOptions{{
    {"-platform", true},   {"-platformpluginpath", true}, {"-platformtheme", true}, {"-plugin", true},
    {"-display", true},    {"-geometry", true},           {"-qwindowgeometry", true}, {"-icon", true},
    {"-qwindowicon", true}, {"-title", true},             {"-qwindowtitle", true},  {"-name", true},
    {"-session", true},    {"-style", true},              {"-stylesheet", true},    {"-reverse", false},
    {"-nograb", false},    {"-dograb", false},            {"-sync", false},         {"-widgetcount", false},
}};

// The Qt option `a` is, when it is one.
const QtOption* qtOption(std::string_view a)
{
    for (const QtOption& o : qtOptions)
        if (a == o.name || (o.takesValue && a.size() > o.name.size() && a.starts_with(o.name) &&
                            a[o.name.size()] == '='))
            return &o;
    return nullptr;
}

}  // namespace

Parsed parse(const std::vector<std::string>& arguments)
{
    Parsed out;
    const auto invalid = [&out](std::string error) {
        out.request = Parsed::Request::invalid;
        out.error = std::move(error);
        return out;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            out.request = Parsed::Request::help;
            return out;
        }
        if (a == "--version") {
            out.request = Parsed::Request::version;
            return out;
        }
        if (UrlScheme::parse(a)) {
            out.links.push_back(a);
            continue;
        }
        if (a.rfind("--", 0) != 0) {
            // A word that is no option nor link is a mistake to be told of,
            // not passed over: "tuftkins kindlet" would start the saved troupe.
            if (a.rfind("-", 0) != 0 || a == "-")
                return invalid("unexpected argument " + a + " (not an option nor a tuftkins: link)");
            const QtOption* qt = qtOption(a);
            if (!qt)
                return invalid("unknown option " + a);
            if (qt->takesValue && a.find('=') == std::string::npos) {
                if (i + 1 >= arguments.size())
                    return invalid(a + " needs a value");
                ++i;
            }
            continue;
        }
        const auto known = std::find_if(options.begin(), options.end(), [&a](const Option& o) { return o.name == a; });
        if (known == options.end())
            return invalid("unknown option " + a);
        if (known->startOnly)
            out.startOnly.push_back(a);
        if (known->value.empty())
            continue;
        if (i + 1 >= arguments.size())
            return invalid(a + " needs " + std::string(known->value));
        ++i;
    }
    return out;
}

std::string usage()
{
    return "Usage: tuftkins [--spawn SPECIES,...] [--focus-demo] [tuftkins:LINK ...]\n"
           "       tuftkins --render-art FOLDER | --render-showcase FOLDER\n"
           "       tuftkins --help | --version\n"
           "\n"
           "Brings the Tuftkins out on this X11 desktop. One troupe runs per user: started\n"
           "again, Tuftkins hands its tuftkins: links to the running troupe and ends.\n"
           "\n"
           "  --spawn SPECIES,...      bring out these species as the new saved troupe\n"
           "  --focus-demo             start a short focus session and its break at once\n"
           "  --render-art FOLDER      write the art sheets and icons into FOLDER and end\n"
           "  --render-showcase FOLDER write the showcase pictures into FOLDER and end\n"
           "  -h, --help               print this and end\n"
           "  --version                print the version and end\n";
}

}  // namespace CommandLine
