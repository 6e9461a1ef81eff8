#pragma once
// One request to the Messages API and the reading of its answer. Building the
// request and reading the answer are plain functions; the network behind it
// is a MessagesNet, so tests can stand a local server or a fake in for it.
// Every outcome becomes one result: the reply's text, or one line the user
// can read. There are no retries, no streaming and no caching.

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MessagesApi {

constexpr const char* defaultEndpoint = "https://api.anthropic.com/v1/messages";
constexpr double timeoutSeconds = 60;

struct Request {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// The outcome of one call: the reply's text (ok) or the line the user sees.
struct CallResult {
    bool ok = false;
    std::string text;
    bool operator==(const CallResult&) const = default;
    static CallResult success(std::string text) { return {true, std::move(text)}; }
    static CallResult failure(std::string line) { return {false, std::move(line)}; }
};

// The POST of the system prompt and messages ([{"role","content"}...]). The
// key travels only in the "x-api-key" header.
Request build(const std::string& endpoint, const std::string& key, const std::string& system,
              const nlohmann::json& messages);

// What the network reported: a transport error (no connection, time-out,
// TLS...), else the HTTP status (0 when none) and the body, when any.
struct Answer {
    std::optional<std::string> transportError;
    int status = 0;
    std::optional<std::string> body;
};
CallResult read(const Answer& answer);

}  // namespace MessagesApi

// The network the client sends through; `done` runs once, later, on the
// main thread.
class MessagesNet {
public:
    using Done = std::function<void(MessagesApi::Answer)>;
    virtual ~MessagesNet() = default;
    virtual void post(const MessagesApi::Request& request, Done done) = 0;
};

// HTTPS through Qt's network access (TLS on OpenSSL), asynchronous on the
// main event loop, with the request's time-out.
std::unique_ptr<MessagesNet> makeQtMessagesNet();
