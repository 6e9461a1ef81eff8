#pragma once
// What the control dispatcher needs of the application: the World and the few
// services its commands reach. The application delegate implements it; tests
// use a fake.

#include "Care/Care.h"
#include "Companion/SessionLog.h"
#include "Engine/Geometry.h"
#include "Engine/WorldEvent.h"
#include "Keepsakes/WrappedPoster.h"
#include "Wire/AgentSession.h"
#include "Wire/ControlWire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QuestStore;
class World;

// The application's side of the status document.
struct HostStatus {
    // The focus timer's label, none when it has none.
    std::optional<std::string> focusLabel;
    bool paused = false;
    // Why the troupe is hidden (the presence tracker), none when shown.
    std::optional<HideReason> hidden;
    bool away = false;
    // Today's focused minutes and the focus streak, from the focus log.
    double focusToday = 0;
    std::int64_t streak = 0;
    // The frame of the first screen in the system's screen list.
    std::optional<Rect> firstScreen;
    // Whether the process may read other applications' windows and controls.
    bool accessibility = false;
    // Why the settings cannot be saved now; none while they can.
    std::optional<std::string> saveProblem;
};

// The link to a second screen as the link commands see it.
struct ScreenLinkInfo {
    // Set up: both a room and a side are stored.
    bool linked = false;
    std::optional<std::string> side;  // "left" or "right"
    // The address the other screen opens; empty when there is none.
    std::string inviteURL;
};

class ControlHost {
public:
    virtual ~ControlHost() = default;

    virtual World& world() = 0;
    virtual HostStatus status() = 0;

    // Runs the frame timer at this rate from now on (60 after a command that
    // starts something moving).
    virtual void schedule(double rate) = 0;

    // Seconds since 1970 now.
    virtual double wallClock() = 0;
    // Stores a number in the user's settings under the key: every reader in
    // the process sees it at once, the settings file within a second (and at
    // quit). For a stamp that may change many times a second.
    virtual void storeNumberSoon(const std::string& key, double value) = 0;
    // Writes the moss and home record now.
    virtual void saveMoss() = 0;
    // Writes the World's grove to the user's settings now.
    virtual void saveGrove() = 0;
    // The ids of the loaded species of that family (exact match), sorted.
    virtual std::vector<std::string> familyMembers(const std::string& family) = 0;
    // Brings out every listed species that is not out yet; how many came.
    virtual std::int64_t addAll(const std::vector<std::string>& speciesIDs) = 0;
    // A shooting star: one more wish for the grove and a bubble.
    virtual void wishOnAStar() = 0;
    // Every creature out waves goodbye and is taken off a moment later; how many.
    virtual std::int64_t sendAllHome() = 0;
    // Hands the World's wildlife and home events to the overlay now.
    virtual void showEcoEvents() = 0;

    // The coding-agent companion's answer to one hook event; the companion
    // is created on first use.
    virtual ControlReply claudeBuddy(const ControlQuery& query) = 0;
    // The agent tool server's requests.
    virtual ControlReply handleMCP(const ControlQuery& query) = 0;
    // The live coding session whose agent runs as that process; none when
    // no session of that agent is live.
    virtual std::optional<AgentSession> agentSession(std::int32_t /*agentPid*/) { return std::nullopt; }

    // Bubble text cleaned for showing: none when nothing is left.
    virtual std::optional<std::string> cleanSpeech(const std::string& text) = 0;
    // Hands world events to the overlay, draws it, shows a speech bubble.
    virtual void overlayHandle(std::vector<WorldEvent> events) = 0;
    virtual void overlayRender() = 0;
    virtual void showBubble(const std::string& text, std::int64_t creatureID, double seconds) = 0;
    // A sparkle at a world point.
    virtual void sparkle(Vec2 /*at*/) {}
    // ---- Recap cards ----
    // The latest finished coding session of the project, or of any project
    // when it is empty.
    virtual std::optional<SessionRecord> lastSession(const std::string& /*project*/) { return std::nullopt; }
    // Saves the session's recap card (and puts it on the clipboard when
    // asked); the file's path, none when nothing was written.
    virtual std::optional<std::string> saveRecap(const SessionRecord& /*record*/,
                                                 const std::optional<Bonsai>& /*after*/, bool /*copy*/)
    {
        return std::nullopt;
    }
    // The title the overlay shows for the coming meeting.
    virtual void setMeetingTitle(const std::string& title) = 0;

    // ---- Focus, hiding and the focus garden ----
    // A focus phase of that many minutes starts now.
    virtual void startFocus(double /*minutes*/) {}
    // Ends focus early (a plant only after five focused minutes).
    virtual void stopFocus() {}
    // The user's own hide switch; the presence rules act on it at once.
    virtual void setManuallyHidden(bool /*hidden*/) {}
    virtual void waterGarden() {}
    // A plant grown at once: a one-minute run advanced by that many focused seconds.
    virtual void growPlantNow(double /*seconds*/) {}
    virtual void giveSnack() {}
    // Posts the card about yesterday to the mailbox now, whatever the hour
    // and whether today's card came; false when there is no porch or
    // nothing to tell.
    virtual bool postMorningCard() { return false; }
    // The garden's status document.
    virtual std::string gardenStatus() { return R"({"ok":true})"; }
    // The quest list's steps; none when the host keeps no quest.
    virtual QuestStore* quests() { return nullptr; }

    // The town of the live weather ("" while none is chosen).
    virtual std::string weatherPlace() { return {}; }
    // Starts looking the town up by name; the live weather follows when it
    // is found. False when the application has no weather service.
    virtual bool lookUpWeatherCity(const std::string& /*city*/) { return false; }
    // ---- Sky previews ----
    // The month (none: the calendar's again) or night (none: the clock's)
    // the world sees for the next ten minutes, applied at once by the
    // housekeeping, with the season props drawn anew.
    virtual void overrideSeason(std::optional<std::int64_t> month) = 0;
    virtual void overrideNight(std::optional<bool> night) = 0;
    // Starts (true) or ends the 30-second look of compact mode, then
    // refreshes the environment.
    virtual void previewCompact(bool on) = 0;
    // The demo beside the front window: the screen rectangle it runs in,
    // none when it cannot start.
    virtual std::optional<Rect> startDemo(double seconds, std::optional<std::int64_t> pid) = 0;
    // The screen link: its state, a new link (new room and secret) for a
    // side, the habitat text it shows, forgetting it, and opening or closing
    // the doorway and rebuilding the menu after a change. A host that cannot
    // link screens is never linked, and the link commands answer that they
    // are not available.
    virtual bool canLinkScreens() { return false; }
    virtual ScreenLinkInfo screenLink() { return {}; }
    // False when the new link's secret could not be stored.
    virtual bool createScreenLink(const std::string& /*side*/) { return false; }
    virtual void unlinkScreen() {}
    virtual void linkChanged() {}
    // The phone link: none on a host without one (the commands answer that
    // they are not available). Pairing answers the pairing address.
    virtual bool canPairPhone() { return false; }
    virtual bool phonePaired() { return false; }
    virtual std::string pairPhone() { return {}; }
    // The creature with that id leaves for the phone, as the menu sends it.
    virtual void sendToPhone(std::int64_t /*creatureID*/) {}

    // ---- Chat with a creature ----
    // The creature a chat command is about: for a species id (lower-cased
    // first) the first creature out of it; for none or an empty name the
    // first creature out.
    struct ChatTarget {
        std::int64_t creatureID = 0;
        std::string speciesID;
    };
    virtual std::optional<ChatTarget> chatTarget(const std::optional<std::string>& /*name*/) { return std::nullopt; }
    // The chat page's state document for that name.
    virtual std::string chatState(const std::optional<std::string>& /*name*/) { return "{}"; }
    // Hands the message to the chat companion; the answer follows later.
    virtual void sendChat(const std::string& /*text*/, std::int64_t /*creatureID*/) {}
    // Stores or (none) removes the API key; whether a key is there afterwards.
    virtual bool setChatKey(const std::optional<std::string>& /*key*/) { return false; }
    // Keeps the key in a file only the user can read; none when the file could
    // not be written, else whether the chat has a key now.
    virtual std::optional<bool> keepChatKeyInFile(const std::string& /*key*/) { return std::nullopt; }
    virtual void setChatNickname(const std::string& /*speciesID*/, const std::optional<std::string>& /*name*/) {}
    virtual void setChatUserName(const std::optional<std::string>& /*name*/) {}
    virtual void forgetChat(const std::string& /*speciesID*/) {}

    // Carries out a "tuftkins:" URL as if the desktop had opened it here:
    // success, or the refusal that says why nothing was done.
    virtual ControlReply openLink(const std::string& /*url*/) { return {501, R"({"ok":false,"error":"not available yet"})"}; }
    // ---- Keepsakes ----
    // Saves the village snapshot in the keepsake folder and puts it on the
    // clipboard: the file written, none when nothing was.
    virtual std::optional<std::string> saveSnapshot() { return std::nullopt; }
    // The user's home folder; empty when keepsakes are not made (tests).
    virtual std::string homeFolder() { return {}; }
    // A looping GIF beside the recording (a checked, existing file): the GIF
    // written, none when the recording could not be read.
    virtual std::optional<std::string> makeGIF(const std::string& /*recording*/) { return std::nullopt; }
    // Saves the tree's card in the keepsake folder (and on the clipboard):
    // the file written, none when nothing was.
    virtual std::optional<std::string> saveTreeCard(const Bonsai& /*tree*/) { return std::nullopt; }
    // Saves the forest poster of every project tree: the file written, none
    // when there is no tree (or nothing could be written).
    virtual std::optional<std::string> saveForest() { return std::nullopt; }
    // Today's daily pictures of the village and the trees, unless taken already.
    virtual void saveDailyPictures() {}
    // The village time-lapse movie of the daily pictures, or the growing GIF
    // of the project's tree: the file written, none without pictures.
    virtual std::optional<std::string> makeTimeLapse() { return std::nullopt; }
    virtual std::optional<std::string> makeTreeGIF(const std::string& /*project*/) { return std::nullopt; }
    // Writes the village web page into the folder (checked already): its
    // index file, none when anything failed.
    virtual std::optional<std::string> writeVillagePage(const std::string& /*folder*/) { return std::nullopt; }
    // The month gathered from the day log, the ended sessions and the trees.
    virtual WrappedPoster::Month gatherMonth(int year, int month)
    {
        WrappedPoster::Month empty;
        empty.year = year;
        empty.month = month;
        return empty;
    }
    // Saves the month's poster: the file written, none when nothing was.
    virtual std::optional<std::string> saveWrapped(const WrappedPoster::Month& /*month*/) { return std::nullopt; }
};
