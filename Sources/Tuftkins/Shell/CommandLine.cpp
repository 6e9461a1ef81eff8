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
        if (a.rfind("--", 0) != 0)
            continue;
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
           "  --spawn SPECIES,...      bring out these species instead of the saved troupe\n"
           "  --focus-demo             start a short focus session and its break at once\n"
           "  --render-art FOLDER      write the art sheets and icons into FOLDER and end\n"
           "  --render-showcase FOLDER write the showcase pictures into FOLDER and end\n"
           "  -h, --help               print this and end\n"
           "  --version                print the version and end\n";
}

}  // namespace CommandLine
