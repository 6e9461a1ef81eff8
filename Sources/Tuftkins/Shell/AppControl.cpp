#include "Shell/AppControl.h"

#include "Clocks.h"
#include "Companion/ClaudeBuddy.h"
#include "Companion/SpeechText.h"
#include "Control/CommandFamilies.h"
#include "Control/ControlServer.h"
#include "Control/ToolServer.h"
#include "Defaults.h"
#include "Keepsakes/ForestPoster.h"
#include "Keepsakes/GifMaker.h"
#include "Keepsakes/Journal.h"
#include "Keepsakes/Snapshot.h"
#include "Keepsakes/TimeLapse.h"
#include "Keepsakes/TreeCard.h"
#include "Keepsakes/VillagePage.h"
#include "Keepsakes/WrappedPoster.h"
#include "Sensing/ProcessTree.h"
#include "Shell/AppDelegate.h"
#include "Shell/FrameRules.h"

#include <nlohmann/json.hpp>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <set>

AppControl::AppControl(AppDelegate& app) : app_(app), dispatcher_(*this) {}

AppControl::~AppControl() = default;

void AppControl::start(std::uint16_t port, std::map<std::string, std::function<std::string()>> pages)
{
    // The server outlives no delegate: it is owned here, and the delegate owns this.
    server_ = std::make_unique<ControlServer>(
        [this](const std::string& method, const std::string& path, const ControlQuery& query) {
            return handleControl(method, path, query);
        });
    for (auto& [path, page] : pages)
        server_->pages[path] = std::move(page);
    // The menu says while the port is another program's.
    server_->onListeningChanged = [this] { app_.services.menu->rebuildMenu(); };
    server_->start(port);
}

World& AppControl::world() { return app_.world; }

HostStatus AppControl::status()
{
    HostStatus status;
    status.paused = app_.paused;
    status.hidden = app_.presence.hidden;
    status.away = app_.presence.isAway;
    status.focusLabel = app_.focus.label(app_.clocks().wall());
    const std::string today = app_.todayKey();
    status.focusToday = app_.focusLog.todayMinutes(today);
    status.streak = app_.focusLog.streak(today);
    // The whole frame, not the world's screen: that is the usable area (or,
    // in compact mode, the frame less a notch), so every "y" would move with
    // a panel's height and with compact mode.
    const std::vector<ScreenInfo> screens = app_.host().screens.screens();
    if (!screens.empty())
        status.firstScreen = FrameRules::toRect(screens.front().frame);
    status.accessibility = app_.services.windows && app_.services.windows->canReadWindows();
    status.saveProblem = app_.defaults().saveProblem();
    return status;
}

void AppControl::schedule(double rate) { app_.schedule(rate); }

double AppControl::wallClock() { return app_.clocks().wall(); }

// The housekeeping flushes the settings once a second, and the quit at the end.
void AppControl::storeNumberSoon(const std::string& key, double value) { app_.defaults().set(key, value); }

void AppControl::saveMoss() { app_.saveMoss(); }

// Where a damaged record read by the companion, or by the menu before it,
// is reported: the first reader keeps the bad value aside and says so once.
std::function<void(const std::string&)> AppControl::recordLog()
{
    return [this](const std::string& line) {
        if (app_.host().log)
            app_.host().log(line);
    };
}

ClaudeBuddy& AppControl::ensureBuddy()
{
    if (!buddy_) {
        terminals_ = std::make_unique<ProcessTree>("/proc", "/dev",
                                                   [this] { return app_.services.windows->windowList(); });
        buddy_ = std::make_unique<ClaudeBuddy>(ClaudeBuddyHost{
            app_.world, app_.defaults(), [this] { return app_.clocks().wall(); }, [this] { return today(); },
            *terminals_,
            [this](const std::string& text, std::int64_t id, double seconds) { showBubble(text, id, seconds); },
            recordLog(),
            [this] {
                if (server_)
                    server_->hearWaiting();
            }});
        // What the menu shows of today's work changed.
        buddy_->onChange = [this] { app_.services.menu->rebuildMenu(); };
        AppDelegate* app = &app_;
        buddy_->onState = [app](const std::string& session, const std::string& project,
                                std::optional<TerrariumStatus::State> state) {
            app->claudeState(session, project, state);
        };
        buddy_->onSessionEnded = [app](const SessionRecord& record, const std::optional<Bonsai>& tree) {
            app->sessionEnded(record, tree);
        };
    }
    return *buddy_;
}

ControlReply AppControl::claudeBuddy(const ControlQuery& query) { return ensureBuddy().handle(query); }

std::optional<std::int64_t> AppControl::terminalWindowOf(std::int32_t pid)
{
    ensureBuddy();
    return terminals_->frontWindow(pid);
}

std::optional<SessionRecord> AppControl::lastSession(const std::string& project)
{
    return ensureBuddy().sessionLog().last(project);
}

std::optional<std::string> AppControl::saveRecap(const SessionRecord& record, const std::optional<Bonsai>& after,
                                                 bool copy)
{
    const auto file = app_.saveRecapCard(record, after);
    if (!file)
        return std::nullopt;
    if (copy)
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            gui->clipboard()->setImage(QImage(QString::fromStdString(file->string())));
    return file->string();
}

void AppControl::sparkle(Vec2 at)
{
    if (app_.overlay)
        app_.overlay->sparkle(at);
}

void AppControl::endAllSessions()
{
    if (buddy_)
        buddy_->endAll();
}

void AppControl::tickBuddy()
{
    if (buddy_)
        buddy_->tick();
}

std::string AppControl::today()
{
    const double wall = app_.clocks().wall();
    return CreationLog::dayKey(wall, app_.clocks().utcOffset(wall));
}

std::optional<std::string> AppControl::madeToday() { return creationLog().todaySummary(); }

// The companion starts with its first hook event, but what earlier launches
// logged is stored already: the menu and the day's numbers read it from the
// start. Nothing but the companion writes these records, so one reading stays
// true until the companion takes over.
const SessionLog& AppControl::sessionLog()
{
    if (buddy_)
        return buddy_->sessionLog();
    if (!storedSessions_)
        storedSessions_ = std::make_unique<SessionLog>(
            app_.defaults(), [this] { return app_.clocks().wall(); }, recordLog());
    return *storedSessions_;
}

const CreationLog& AppControl::creationLog()
{
    if (buddy_)
        return buddy_->creationLog();
    if (!storedCreations_)
        storedCreations_ = std::make_unique<CreationLog>(app_.defaults(), [this] { return today(); }, recordLog());
    return *storedCreations_;
}
void AppControl::saveGrove() { app_.saveGrove(); }

std::vector<std::string> AppControl::familyMembers(const std::string& family)
{
    std::vector<std::string> ids;
    for (const auto& [id, loaded] : app_.species)  // a map: ids come sorted
        if (loaded.info.family == family)
            ids.push_back(id);
    return ids;
}

std::int64_t AppControl::addAll(const std::vector<std::string>& speciesIDs) { return app_.addAll(speciesIDs); }

void AppControl::wishOnAStar() { app_.wishOnAStar(); }

std::int64_t AppControl::sendAllHome() { return app_.sendAllHome(); }

void AppControl::showEcoEvents()
{
    if (app_.overlay)
        app_.overlay->ecoFX().handle(app_.world.drainEcoEvents());
}


ControlReply AppControl::handleMCP(const ControlQuery& query) { return ToolServer::handle(*this, query); }

std::optional<AgentSession> AppControl::agentSession(std::int32_t agentPid)
{
    return buddy_ ? buddy_->sessionOfAgent(agentPid) : std::nullopt;
}

std::optional<std::string> AppControl::cleanSpeech(const std::string& text) { return SpeechText::clean(text); }

void AppControl::overlayHandle(std::vector<WorldEvent> events)
{
    if (app_.overlay)
        app_.overlay->handle(events);
}

void AppControl::overlayRender()
{
    if (app_.overlay)
        app_.overlay->render();
}

void AppControl::showBubble(const std::string& text, std::int64_t creatureID, double seconds)
{
    if (app_.overlay)
        app_.overlay->showBubble(text, creatureID, seconds);
}

bool AppControl::postMorningCard() { return app_.postMorningCard(true); }

void AppControl::setMeetingTitle(const std::string& title)
{
    if (app_.overlay)
        app_.overlay->setMeetingTitle(title);
}

std::string AppControl::weatherPlace()
{
    if (!app_.weather)
        return {};
    const auto place = app_.weather->place();
    return place ? place->name : std::string();
}

bool AppControl::lookUpWeatherCity(const std::string& city)
{
    if (!app_.weather)
        return false;
    AppDelegate* app = &app_;
    // The status menu shows the new town once the look-up ends.
    app_.weather->setCity(city, [app](const std::optional<WeatherService::Place>&) {
        app->services.menu->rebuildMenu();
    });
    return true;
}
namespace {
// Season props and the trees' dress follow the month and the night.
void redrawSeasonProps(AppDelegate& app)
{
    if (!app.overlay)
        return;
    app.overlay->fx().rebuild();
    app.overlay->bonsaiFX().rebuild();
}
}  // namespace

void AppControl::overrideSeason(std::optional<std::int64_t> month)
{
    if (month)
        app_.seasonOverride = SkyClock::SeasonOverride{*month, app_.clocks().wall() + 600};
    else
        app_.seasonOverride.reset();
    app_.housekeeping(0);
    redrawSeasonProps(app_);
}

void AppControl::overrideNight(std::optional<bool> night)
{
    if (night)
        app_.nightOverride = SkyClock::NightOverride{*night, app_.clocks().wall() + 600};
    else
        app_.nightOverride.reset();
    app_.housekeeping(0);
    redrawSeasonProps(app_);
}

void AppControl::previewCompact(bool on)
{
    app_.compactPreviewUntil = on ? app_.clocks().media() + 30 : 0;
    app_.refreshEnvironment();
}

std::optional<Rect> AppControl::startDemo(double seconds, std::optional<std::int64_t> pid)
{
    return app_.ensureShowcase().start(seconds, pid);
}

bool AppControl::canLinkScreens() { return app_.services.links->canLinkScreens(); }

ScreenLinkInfo AppControl::screenLink()
{
    const Links& links = *app_.services.links;
    return {links.screenLinked(), links.screenSide(), links.inviteURL().value_or("")};
}

bool AppControl::createScreenLink(const std::string& side) { return app_.services.links->createScreenLink(side); }

void AppControl::unlinkScreen() { app_.services.links->unlinkScreen(); }

void AppControl::linkChanged()
{
    app_.services.links->updateDoor();
    app_.services.menu->rebuildMenu();
}

bool AppControl::canPairPhone() { return app_.services.links->canPairPhone(); }

bool AppControl::phonePaired() { return app_.services.links->phonePaired(); }

std::string AppControl::pairPhone()
{
    std::string url = app_.services.links->pairPhone();
    app_.services.menu->rebuildMenu();
    return url;
}

void AppControl::sendToPhone(std::int64_t creatureID) { app_.services.links->sendToPhone(creatureID); }

// ---- Chat ----

std::optional<ControlHost::ChatTarget> AppControl::chatTarget(const std::optional<std::string>& name)
{
    const Creature* c = app_.chatTarget(name);
    if (!c)
        return std::nullopt;
    return ChatTarget{c->id, c->species.id};
}

std::string AppControl::chatState(const std::optional<std::string>& name) { return app_.chatState(name); }

void AppControl::sendChat(const std::string& text, std::int64_t creatureID)
{
    if (const Creature* c = app_.world.creature(creatureID))
        app_.sendChat(text, *c);
}

bool AppControl::setChatKey(const std::optional<std::string>& key)
{
    app_.companion->setKey(key);
    return app_.companion->hasKey();
}

std::optional<bool> AppControl::keepChatKeyInFile(const std::string& key)
{
    if (!app_.companion->keepKeyInFile(key))
        return std::nullopt;
    return app_.companion->hasKey();
}

void AppControl::setChatNickname(const std::string& speciesID, const std::optional<std::string>& name)
{
    app_.companion->setNickname(speciesID, name);
    app_.services.menu->rebuildMenu();
}

void AppControl::setChatUserName(const std::optional<std::string>& name) { app_.companion->setUserName(name); }

void AppControl::forgetChat(const std::string& speciesID) { app_.companion->forget(speciesID); }

ControlReply AppControl::openLink(const std::string& url) { return app_.openLink(url); }

void AppControl::startFocus(double minutes)
{
    app_.startFocus(minutes);
}

void AppControl::stopFocus()
{
    app_.stopFocus();
}

void AppControl::setManuallyHidden(bool hidden)
{
    app_.manuallyHidden = hidden;
    app_.updatePresence();
}

void AppControl::waterGarden() { app_.waterGarden(); }

void AppControl::growPlantNow(double seconds)
{
    app_.garden.begin(1, app_.clocks().wall());
    app_.garden.advance(seconds, false);
    app_.plantFinished(app_.garden.finish(0, app_.todayKey()));
}

void AppControl::giveSnack() { app_.giveSnack(); }

std::string AppControl::gardenStatus()
{
    return app_.garden.statusJSON(app_.todayKey(), app_.localHour());
}

QuestStore* AppControl::quests() { return &app_.quests; }
std::optional<KeepsakeFiles::Shelf> AppControl::keepsakeShelf() const
{
    const AppHost& host = app_.host();
    if (host.home.empty())
        return std::nullopt;
    return KeepsakeFiles::Shelf{host.home, [&host] { return host.clocks.wall(); }, host.copyPicture};
}

namespace {
std::optional<std::string> pathText(const std::optional<std::filesystem::path>& file)
{
    return file ? std::optional<std::string>(file->string()) : std::nullopt;
}
}  // namespace

std::optional<std::string> AppControl::saveSnapshot()
{
    const auto shelf = keepsakeShelf();
    return shelf ? pathText(VillageSnapshot::make(app_.world, app_.species, *shelf)) : std::nullopt;
}

std::optional<std::string> AppControl::saveForest()
{
    const auto shelf = keepsakeShelf();
    return shelf ? pathText(ForestPoster::make(app_.world, app_.species, *shelf)) : std::nullopt;
}

void AppControl::saveDailyPictures() { app_.saveDailyPictures(); }

std::optional<std::string> AppControl::makeTimeLapse()
{
    const AppHost& host = app_.host();
    if (host.home.empty())
        return std::nullopt;
    // Half a second of movie a day.
    return pathText(TimeLapse::build(host.home, 0.5, host.clocks.wall()));
}

std::optional<std::string> AppControl::makeTreeGIF(const std::string& project)
{
    const AppHost& host = app_.host();
    if (host.home.empty())
        return std::nullopt;
    return pathText(TimeLapse::treeGIF(host.home, project));
}

std::optional<std::string> AppControl::writeVillagePage(const std::string& folder)
{
    return pathText(VillagePage::write(folder, app_.world, app_.species, app_.clocks().wall()));
}

std::optional<std::string> AppControl::saveTreeCard(const Bonsai& tree)
{
    const auto shelf = keepsakeShelf();
    return shelf ? pathText(TreeCard::make(tree, app_.world, *shelf)) : std::nullopt;
}

std::vector<SessionRecord> AppControl::endedSessions() { return sessionLog().recent(); }

std::string AppControl::journalPage()
{
    return Journal::page(app_.world, app_.species, *app_.services.dayLog, endedSessions(), app_.clocks().wall());
}

WrappedPoster::Month AppControl::gatherMonth(int year, int month)
{
    return WrappedPoster::gather(year, month, app_.world, app_.services.dayLog->days(), endedSessions(),
                                 app_.clocks().wall());
}

std::optional<std::string> AppControl::saveWrapped(const WrappedPoster::Month& month)
{
    const auto shelf = keepsakeShelf();
    return shelf ? pathText(WrappedPoster::make(month, app_.world, *shelf)) : std::nullopt;
}

std::string AppControl::homeFolder() { return app_.host().home.string(); }

std::optional<std::string> AppControl::makeGIF(const std::string& recording)
{
    // Ten frames a second, at most 900 pixels a side, the first 45 seconds.
    const auto gif = GIFMaker::make(recording, 10, 900, 45);
    if (!gif)
        return std::nullopt;
    return gif->string();
}
