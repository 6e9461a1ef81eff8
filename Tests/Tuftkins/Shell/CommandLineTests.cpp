// What a start is asked to do, read from its arguments before anything runs.

#include "Shell/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CommandLine::Parsed;
using Request = Parsed::Request;

TEST(CommandLine, HelpAndVersionAskOnlyToPrintAndUnknownOptionsAreErrors)
{
    struct Case {
        std::vector<std::string> arguments;
        Request request;
        std::string error;
    };
    const std::vector<Case> cases{
        {{}, Request::run, ""},
        {{"--help"}, Request::help, ""},
        {{"-h"}, Request::help, ""},
        {{"--spawn", "kindlet", "--help"}, Request::help, ""},
        {{"--version"}, Request::version, ""},
        {{"--verbose"}, Request::invalid, "unknown option --verbose"},
        {{"--spawn=kindlet"}, Request::invalid, "unknown option --spawn=kindlet"},
        {{"--bogus", "--help"}, Request::invalid, "unknown option --bogus"},
        {{"--spawn"}, Request::invalid, "--spawn needs a list of species"},
        {{"--render-art"}, Request::invalid, "--render-art needs a folder"},
        {{"--render-showcase"}, Request::invalid, "--render-showcase needs a folder"},
        // An option's value is the option's, whatever it looks like.
        {{"--spawn", "--help"}, Request::run, ""},
        {{"--render-art", "art", "--render-showcase", "shots"}, Request::run, ""},
        // Qt's own options and their values are Qt's.
        {{"-platform", "offscreen", "-session", "1a2b_3", "-style=fusion", "-reverse"}, Request::run, ""},
        {{"-session"}, Request::invalid, "-session needs a value"},
        // Any other word is a mistake, told before anything starts.
        {{"bogusword"}, Request::invalid, "unexpected argument bogusword (not an option nor a tuftkins: link)"},
        {{"--spawn", "kindlet", "flurrie"}, Request::invalid,
         "unexpected argument flurrie (not an option nor a tuftkins: link)"},
        {{"https://example.com"}, Request::invalid,
         "unexpected argument https://example.com (not an option nor a tuftkins: link)"},
        {{"-"}, Request::invalid, "unexpected argument - (not an option nor a tuftkins: link)"},
        {{"-x"}, Request::invalid, "unknown option -x"},
        {{"-reverse=1"}, Request::invalid, "unknown option -reverse=1"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = CommandLine::parse(c.arguments);
        const std::string given = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(parsed.request, c.request) << given;
        EXPECT_EQ(parsed.error, c.error) << given;
    }
}

TEST(CommandLine, LinksAndTheOptionsOnlyAStartCanCarryOutAreSetApart)
{
    const Parsed parsed = CommandLine::parse(
        {"tuftkins://chat?name=Ember", "--spawn", "kindlet,flurrie", "--focus-demo", "tuftkins:focus"});
    EXPECT_EQ(parsed.request, Request::run);
    EXPECT_EQ(parsed.links, (std::vector<std::string>{"tuftkins://chat?name=Ember", "tuftkins:focus"}));
    EXPECT_EQ(parsed.startOnly, (std::vector<std::string>{"--spawn", "--focus-demo"}));
    EXPECT_TRUE(CommandLine::parse({"--render-art", "art"}).startOnly.empty());
}

}  // namespace
