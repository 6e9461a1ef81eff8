#pragma once
// What the program was started with, read before anything starts: the
// options it knows, the tuftkins: links it was handed, and the usage text.

#include <string>
#include <vector>

namespace CommandLine {

struct Parsed {
    enum class Request { run, help, version, invalid };
    Request request = Request::run;
    // What is wrong with the arguments (invalid).
    std::string error;
    // The tuftkins: links, in order.
    std::vector<std::string> links;
    // The options that only a start can carry out ("--spawn", "--focus-demo"),
    // as given: a running troupe cannot take them over.
    std::vector<std::string> startOnly;
};

// Our options have two dashes; Qt's own (one dash: "-platform", "-session"
// and their values) are left to Qt. Any other argument that is not a
// tuftkins: link makes the request invalid.
Parsed parse(const std::vector<std::string>& arguments);

// The usage text, lines ending in "\n".
std::string usage();

}  // namespace CommandLine
