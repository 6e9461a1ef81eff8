#pragma once
// The application's side of the control interface: what the dispatcher's
// commands reach of the delegate (the World, its settings, the frame timer
// and the overlay), and the loopback server that carries them.

#include "Control/ControlDispatcher.h"
#include "Control/ControlHost.h"
#include "Keepsakes/KeepsakeFiles.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AppDelegate;
class ClaudeBuddy;
class ControlServer;
class CreationLog;
class ProcessTree;
class SessionLog;

class AppControl final : public ControlHost {
public:
    explicit AppControl(AppDelegate& app);
    ~AppControl() override;
    AppControl(const AppControl&) = delete;
    AppControl& operator=(const AppControl&) = delete;

    // Starts listening on 127.0.0.1 at that port. A port that is taken is
    // logged and asked for again while the rest of the application runs on.
    // `pages` are the local pages by exact path ("/chat").
    void start(std::uint16_t port, std::map<std::string, std::function<std::string()>> pages = {});
    const ControlServer* server() const { return server_.get(); }
    // The coding-agent companion, once the first hook event made it.
    ClaudeBuddy* buddy() { return buddy_.get(); }
    // The companion, made on first use.
    ClaudeBuddy& ensureBuddy();
    // The terminal window of a coding agent's process, when it can be told.
    std::optional<std::int64_t> terminalWindowOf(std::int32_t pid);
    // The companion's once-a-second timers, while it exists.
    void tickBuddy();
    // What the companion made today ("2 window boxes"), also before its
    // first hook event of this launch; none when nothing was made.
    std::optional<std::string> madeToday();
    // The companion's session and creation logs; before its first hook event
    // of this launch, what earlier launches stored (read once).
    const SessionLog& sessionLog();
    const CreationLog& creationLog();
    // Every live coding session ends now (quitting), while the companion exists.
    void endAllSessions();
    // The garden journal page as it is now.
    std::string journalPage();

    ControlReply handleControl(const std::string& method, const std::string& path, const ControlQuery& query)
    {
        return dispatcher_.handleControl(method, path, query);
    }

    World& world() override;
    HostStatus status() override;
    void schedule(double rate) override;
    double wallClock() override;
    void storeNumberSoon(const std::string& key, double value) override;
    void saveMoss() override;
    void saveGrove() override;
    std::vector<std::string> familyMembers(const std::string& family) override;
    std::int64_t addAll(const std::vector<std::string>& speciesIDs) override;
    void wishOnAStar() override;
    std::int64_t sendAllHome() override;
    void showEcoEvents() override;
    ControlReply claudeBuddy(const ControlQuery& query) override;
    ControlReply handleMCP(const ControlQuery& query) override;
    std::optional<AgentSession> agentSession(std::int32_t agentPid) override;
    void sparkle(Vec2 at) override;
    std::optional<SessionRecord> lastSession(const std::string& project) override;
    std::optional<std::string> saveRecap(const SessionRecord& record, const std::optional<Bonsai>& after,
                                         bool copy) override;
    std::optional<std::string> cleanSpeech(const std::string& text) override;
    void overlayHandle(std::vector<WorldEvent> events) override;
    void overlayRender() override;
    void showBubble(const std::string& text, std::int64_t creatureID, double seconds) override;
    void setMeetingTitle(const std::string& title) override;
    bool postMorningCard() override;
    std::string weatherPlace() override;
    bool lookUpWeatherCity(const std::string& city) override;
    void overrideSeason(std::optional<std::int64_t> month) override;
    void overrideNight(std::optional<bool> night) override;
    void previewCompact(bool on) override;
    std::optional<Rect> startDemo(double seconds, std::optional<std::int64_t> pid) override;
    bool canLinkScreens() override;
    ScreenLinkInfo screenLink() override;
    bool createScreenLink(const std::string& side) override;
    void unlinkScreen() override;
    void linkChanged() override;
    bool canPairPhone() override;
    bool phonePaired() override;
    std::string pairPhone() override;
    void sendToPhone(std::int64_t creatureID) override;
    std::optional<ChatTarget> chatTarget(const std::optional<std::string>& name) override;
    std::string chatState(const std::optional<std::string>& name) override;
    void sendChat(const std::string& text, std::int64_t creatureID) override;
    bool setChatKey(const std::optional<std::string>& key) override;
    std::optional<bool> keepChatKeyInFile(const std::string& key) override;
    void setChatNickname(const std::string& speciesID, const std::optional<std::string>& name) override;
    void setChatUserName(const std::optional<std::string>& name) override;
    void forgetChat(const std::string& speciesID) override;
    ControlReply openLink(const std::string& url) override;
    void startFocus(double minutes) override;
    void stopFocus() override;
    void setManuallyHidden(bool hidden) override;
    void waterGarden() override;
    void growPlantNow(double seconds) override;
    void giveSnack() override;
    std::string gardenStatus() override;
    QuestStore* quests() override;
    std::optional<std::string> saveSnapshot() override;
    std::string homeFolder() override;
    std::optional<std::string> makeGIF(const std::string& recording) override;
    std::optional<std::string> saveTreeCard(const Bonsai& tree) override;
    std::optional<std::string> saveForest() override;
    void saveDailyPictures() override;
    std::optional<std::string> makeTimeLapse() override;
    std::optional<std::string> makeTreeGIF(const std::string& project) override;
    std::optional<std::string> writeVillagePage(const std::string& folder) override;
    WrappedPoster::Month gatherMonth(int year, int month) override;
    std::optional<std::string> saveWrapped(const WrappedPoster::Month& month) override;
    // The companion's ended sessions, oldest first, or the stored ones before it exists.
    std::vector<SessionRecord> endedSessions();

private:
    // Where keepsakes are written and what they tell; none without a home
    // folder (tests).
    std::optional<KeepsakeFiles::Shelf> keepsakeShelf() const;
    // The local day key of now, as the companion counts its creations.
    std::string today();
    std::function<void(const std::string&)> recordLog();

    AppDelegate& app_;
    ControlDispatcher dispatcher_;
    std::unique_ptr<ControlServer> server_;
    std::unique_ptr<ProcessTree> terminals_;
    std::unique_ptr<ClaudeBuddy> buddy_;
    // What earlier launches stored, read before the companion starts.
    std::unique_ptr<SessionLog> storedSessions_;
    std::unique_ptr<CreationLog> storedCreations_;
};
