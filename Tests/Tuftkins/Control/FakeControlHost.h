#pragma once
// A control host for tests: a real World and services that record calls.

#include "Control/ControlHost.h"
#include "Engine/World.h"

#include <map>
#include <string>
#include <vector>

struct FakeControlHost : ControlHost {
    struct Bubble {
        std::string text;
        std::int64_t creature;
        double seconds;
    };

    World model{42};
    HostStatus hostStatus;
    double now = 1700000000.5;
    std::vector<double> rates;
    std::map<std::string, double> stored;
    std::vector<ControlQuery> buddyCalls;
    ControlReply buddyReply{202, R"({"ok":true,"buddy":1})"};
    std::vector<ControlQuery> mcpCalls;
    ControlReply mcpReply{200, R"({"mcp":true})"};
    std::vector<std::vector<WorldEvent>> overlayEvents;
    int renders = 0;
    std::vector<Bubble> bubbles;
    std::vector<std::string> meetingTitles;
    // The trail of calls that must come in order.
    std::vector<std::string> trail;

    World& world() override { return model; }
    HostStatus status() override { return hostStatus; }
    void schedule(double rate) override
    {
        rates.push_back(rate);
        trail.push_back("schedule");
    }
    double wallClock() override { return now; }
    void storeNumber(const std::string& key, double value) override
    {
        stored[key] = value;
        trail.push_back("store " + key);
    }
    int mossSaves = 0;
    void saveMoss() override
    {
        ++mossSaves;
        trail.push_back("save moss");
    }
    ControlReply claudeBuddy(const ControlQuery& query) override
    {
        buddyCalls.push_back(query);
        trail.push_back(model.claudeAround ? "buddy (agent around)" : "buddy");
        return buddyReply;
    }
    ControlReply handleMCP(const ControlQuery& query) override
    {
        mcpCalls.push_back(query);
        return mcpReply;
    }
    std::vector<std::string> spoken;
    // Blank text is nothing; the rest is kept as it is.
    std::optional<std::string> cleanSpeech(const std::string& text) override
    {
        spoken.push_back(text);
        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
            return std::nullopt;
        return text;
    }
    void overlayHandle(std::vector<WorldEvent> events) override
    {
        overlayEvents.push_back(std::move(events));
        trail.push_back("overlay");
    }
    void overlayRender() override
    {
        ++renders;
        trail.push_back("render");
    }
    void showBubble(const std::string& text, std::int64_t creature, double seconds) override
    {
        bubbles.push_back({text, creature, seconds});
        trail.push_back("bubble");
    }
    void setMeetingTitle(const std::string& title) override { meetingTitles.push_back(title); }
};
