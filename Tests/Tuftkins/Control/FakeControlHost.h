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
    void storeNumberSoon(const std::string& key, double value) override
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
    int groveSaves = 0;
    void saveGrove() override
    {
        ++groveSaves;
        trail.push_back("save grove");
    }
    std::map<std::string, std::vector<std::string>> families;
    std::vector<std::vector<std::string>> added;
    std::int64_t addReply = 0;
    std::vector<std::string> familyMembers(const std::string& family) override
    {
        const auto it = families.find(family);
        return it == families.end() ? std::vector<std::string>{} : it->second;
    }
    std::int64_t addAll(const std::vector<std::string>& speciesIDs) override
    {
        added.push_back(speciesIDs);
        return addReply;
    }
    void showEcoEvents() override { trail.push_back("eco"); }
    int wishes = 0;
    void wishOnAStar() override { ++wishes; }
    std::int64_t sendReply = 0;
    std::int64_t sendAllHome() override { return sendReply; }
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
    // The live sessions by their agent's process.
    std::map<std::int32_t, AgentSession> agentSessions;
    std::optional<AgentSession> agentSession(std::int32_t agentPid) override
    {
        const auto it = agentSessions.find(agentPid);
        return it == agentSessions.end() ? std::nullopt : std::optional(it->second);
    }
    std::vector<Vec2> sparkles;
    void sparkle(Vec2 at) override { sparkles.push_back(at); }
    // The session log's latest records, newest last.
    std::vector<SessionRecord> sessions;
    std::optional<SessionRecord> lastSession(const std::string& project) override
    {
        for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
            if (project.empty() || it->project == project)
                return *it;
        return std::nullopt;
    }
    struct Recap {
        SessionRecord record;
        std::optional<Bonsai> after;
        bool copy;
    };
    std::vector<Recap> recaps;
    std::optional<std::string> recapFile = "/home/u/Pictures/Tuftkins/Sessions/Session p.png";
    std::optional<std::string> saveRecap(const SessionRecord& record, const std::optional<Bonsai>& after,
                                         bool copy) override
    {
        recaps.push_back({record, after, copy});
        return recapFile;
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
    int morningCards = 0;
    bool morningCardPosted = false;
    bool postMorningCard() override
    {
        ++morningCards;
        trail.push_back("morning card");
        return morningCardPosted;
    }

    // Sky previews: the month and night the calendar and the clock would
    // give, applied at once as the housekeeping would.
    std::int64_t calendarMonth = 3;
    bool clockNight = false;
    std::vector<std::optional<std::int64_t>> seasonOverrides;
    std::vector<std::optional<bool>> nightOverrides;
    std::vector<bool> compactPreviews;
    std::optional<Rect> demoRegion;
    struct DemoCall {
        double seconds;
        std::optional<std::int64_t> pid;
    };
    std::vector<DemoCall> demoCalls;
    std::vector<std::string> cityLookups;
    std::string place;
    void overrideSeason(std::optional<std::int64_t> month) override
    {
        seasonOverrides.push_back(month);
        model.month = month.value_or(calendarMonth);
        trail.push_back("season");
    }
    void overrideNight(std::optional<bool> night) override
    {
        nightOverrides.push_back(night);
        model.isNight = night.value_or(clockNight);
        trail.push_back("night");
    }
    void previewCompact(bool on) override
    {
        compactPreviews.push_back(on);
        model.setCompact(on);
        trail.push_back("compact");
    }
    std::optional<Rect> startDemo(double seconds, std::optional<std::int64_t> pid) override
    {
        demoCalls.push_back({seconds, pid});
        return demoRegion;
    }
    bool lookUpWeatherCity(const std::string& city) override
    {
        cityLookups.push_back(city);
        return true;
    }
    std::string weatherPlace() override { return place; }
    // A screen link kept in memory: each new link gets a new invite address.
    ScreenLinkInfo link;
    int linksMade = 0;
    // The secrets file refuses to be written.
    bool secretStoreFails = false;
    bool linkServiceMissing = false;
    bool canLinkScreens() override { return !linkServiceMissing; }
    ScreenLinkInfo screenLink() override { return link; }
    bool createScreenLink(const std::string& side) override
    {
        if (secretStoreFails)
            return false;
        ++linksMade;
        if (!linkServiceMissing)
            link = {true, side, "https://link.example/room" + std::to_string(linksMade)};
        trail.push_back("link " + side);
        return true;
    }
    void unlinkScreen() override
    {
        link = {};
        trail.push_back("unlink");
    }
    void linkChanged() override { trail.push_back("door and menu"); }

    // The file the snapshot maker answers; none: it made nothing.
    std::optional<std::string> snapshotFile;
    int snapshots = 0;
    std::optional<std::string> saveSnapshot() override
    {
        ++snapshots;
        return snapshotFile;
    }

    std::string home;
    std::string homeFolder() override { return home; }
    // The recordings asked for; `gifMade` answers each (none: unreadable).
    std::vector<std::string> gifAsked;
    bool gifMade = true;
    std::optional<std::string> makeGIF(const std::string& recording) override
    {
        gifAsked.push_back(recording);
        if (!gifMade)
            return std::nullopt;
        return recording.substr(0, recording.rfind('.')) + ".gif";
    }

    // The projects whose cards were asked for; `cardMade` answers each.
    std::vector<std::string> cardsAsked;
    bool cardMade = true;
    std::optional<std::string> saveTreeCard(const Bonsai& tree) override
    {
        cardsAsked.push_back(tree.project);
        if (!cardMade)
            return std::nullopt;
        return "/home/ann/Pictures/Tuftkins/Tree " + tree.project + ".png";
    }

    // The file the forest poster answers; none: no trees.
    std::optional<std::string> forestFile;
    std::optional<std::string> saveForest() override { return forestFile; }

    // The months gathered, the edits each gathered month reports, and the
    // months whose posters were saved.
    std::vector<std::pair<int, int>> monthsGathered;
    std::int64_t monthEdits = 0;
    std::vector<WrappedPoster::Month> wrappedSaved;
    WrappedPoster::Month gatherMonth(int year, int month) override
    {
        monthsGathered.emplace_back(year, month);
        WrappedPoster::Month gathered;
        gathered.year = year;
        gathered.month = month;
        if (monthEdits > 0)
            gathered.days[1].edits = monthEdits;
        return gathered;
    }
    std::optional<std::string> saveWrapped(const WrappedPoster::Month& month) override
    {
        wrappedSaved.push_back(month);
        return "/home/ann/Pictures/Tuftkins/Wrapped.png";
    }

    // The folders the village page was written into; `pageWritten` answers each.
    std::vector<std::string> pageFolders;
    bool pageWritten = true;
    std::optional<std::string> writeVillagePage(const std::string& folder) override
    {
        pageFolders.push_back(folder);
        if (!pageWritten)
            return std::nullopt;
        return folder + "/index.html";
    }

    // What the time-lapse command did, in order; `movieFile` and `treeGifFile`
    // answer (none: no pictures).
    std::vector<std::string> timeLapseTrail;
    std::optional<std::string> movieFile;
    std::optional<std::string> treeGifFile;
    void saveDailyPictures() override { timeLapseTrail.push_back("daily"); }
    std::optional<std::string> makeTimeLapse() override
    {
        timeLapseTrail.push_back("movie");
        return movieFile;
    }
    std::optional<std::string> makeTreeGIF(const std::string& project) override
    {
        timeLapseTrail.push_back("gif " + project);
        return treeGifFile;
    }
    // A phone link kept in memory.
    bool phoneServiceMissing = false;
    std::string pairCode;
    std::vector<std::int64_t> sentToPhone;
    bool canPairPhone() override { return !phoneServiceMissing; }
    bool phonePaired() override { return !pairCode.empty(); }
    std::string pairPhone() override
    {
        if (pairCode.empty())
            pairCode = "code" + std::to_string(trail.size());
        trail.push_back("pair");
        return "https://phone.example/?pair=" + pairCode;
    }
    void sendToPhone(std::int64_t id) override { sentToPhone.push_back(id); }
};
