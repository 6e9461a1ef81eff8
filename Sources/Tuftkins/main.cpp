// Process entry: the render modes get their chance first; otherwise the
// application starts as a background program without a taskbar entry and
// runs until it is quit, terminated or the session ends. Every way out
// saves the records.

#include "Clocks.h"
#include "Companion/CompanionAI.h"
#include "Companion/MessagesApi.h"
#include "Companion/SecretStore.h"
#include "Control/ControlServer.h"
#include "Control/LinkHandOff.h"
#include "Defaults.h"
#include "Folders.h"
#include "FrameTimer.h"
#include "Input.h"
#include "InstanceLock.h"
#include "Keepsakes/KeepsakeFiles.h"
#include "Links/DeviceLinks.h"
#include "Menu/MenuModel.h"
#include "Menu/QtStatusMenu.h"
#include "Overlay/OverlayStage.h"
#include "Overlay/QtOverlayWindows.h"
#include "QtTextMetrics.h"
#include "Renderers/WorldRenderers.h"
#include "Screens.h"
#include "Store/SeedBook.h"
#include "Sensing/AccessibilityBus.h"
#include "Sensing/AppControls.h"
#include "Sensing/DesktopIconsSensor.h"
#include "Sensing/DesktopScreenSense.h"
#include "Sensing/DesktopSignals.h"
#include "Sensing/DockWatcher.h"
#include "Keepsakes/HighlightClips.h"
#include "Sensing/LinuxSignals.h"
#include "Sensing/Permissions.h"
#include "Sensing/ScreenSenseParts.h"
#include "Sensing/SoundServerMicrophone.h"
#include "Sensing/TesseractReader.h"
#include "Sensing/WindowFilters.h"
#include "Sensing/X11AreaCapture.h"
#include "Sensing/X11Sensing.h"
#include "Shell/AppDelegate.h"
#include "Shell/CommandLine.h"
#include "Shell/FinalSave.h"
#include "Shell/FrameRules.h"
#include "Shell/QtDesktopSinks.h"
#include "Shell/QtPlatformChoice.h"
#include "Shell/QtXServerLoss.h"
#include "Showcase/RenderModes.h"
#include "Sound/QtSoundOutput.h"
#include "Store/StoredKeys.h"
#include "SystemRandom.h"

#include <QApplication>
#include <QNetworkInformation>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The write end of the pipe the signal handler writes to; the event loop
// reads the other end and quits normally, so the records are saved.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void logLine(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void printLine(const std::string& line)
{
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

// The performance report's lines, each with what the overlay's panels did
// since the line before: frames painted, pixels damaged and sent, and shape
// requests, a second; and what the stage did: the frames it ran apart from
// the ticks and who asked for them (something changing smoothly, slow
// animations, the next thing due, work outside a frame), and the ticks that
// presented it.
class PerfLines {
public:
    QtOverlayWindows* panels = nullptr;
    const OverlayStage* stage = nullptr;

    void print(const std::string& line)
    {
        if (!panels || line.rfind("[perf]", 0) != 0) {
            printLine(line);
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        const QtOverlayWindows::Counts c = panels->counts();
        const double seconds = std::max(std::chrono::duration<double>(now - since_).count(), 1e-3);
        const auto rate = [seconds](std::int64_t n, std::int64_t before) {
            return static_cast<double>(n - before) / seconds;
        };
        char more[160];
        std::snprintf(more, sizeof more, "  paints/s %.1f  damage/s %.0f px  sent/s %.0f px  shapes/s %.1f",
                      rate(c.paints, last_.paints), rate(c.damagedPixels, last_.damagedPixels),
                      rate(c.sentPixels, last_.sentPixels), rate(c.shapeRequests, last_.shapeRequests));
        std::string all = line + more;
        if (stage) {
            const OverlayStage::FrameCounts& f = stage->frameCounts();
            const OverlayStage::FrameCounts& b = lastFrames_;
            char frames[200];
            std::snprintf(frames, sizeof frames,
                          "  frames/s %.1f (refresh %.1f pace %.1f due %.1f work %.1f)  tick presents/s %.1f",
                          rate(f.frames, b.frames), rate(f.askedEveryRefresh, b.askedEveryRefresh),
                          rate(f.askedAtPace, b.askedAtPace), rate(f.askedWhenDue, b.askedWhenDue),
                          rate(f.askedByWork, b.askedByWork), rate(f.tickPresents, b.tickPresents));
            all += frames;
            lastFrames_ = f;
        }
        printLine(all);
        since_ = now;
        last_ = c;
    }

private:
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
    QtOverlayWindows::Counts last_;
    OverlayStage::FrameCounts lastFrames_;
};

// Takes the lock of the user's troupe into `instance`. When another program
// holds it, hands that one what this start was given and tells the exit
// status, as it does when no lock can be taken; none when this start goes on.
std::optional<int> joinRunningTroupe(const std::optional<std::filesystem::path>& storeLock,
                                     const std::filesystem::path& sessionLock, const CommandLine::Parsed& command,
                                     std::optional<TroupeLock>& instance)
{
    using Outcome = LinkHandOff::HandedOver::Outcome;
    const auto started = std::chrono::steady_clock::now();
    std::size_t handed = 0;
    for (;;) {
        instance.emplace(storeLock, sessionLock);
        if (instance->state() == InstanceLock::State::ours)
            return std::nullopt;
        if (instance->state() == InstanceLock::State::failed) {
            // Unlocked, this start could be a second troupe undoing the first one's saves.
            logLine("tuftkins: cannot take the lock " + instance->error() +
                    ", so Tuftkins does not start: it could not tell whether another one runs");
            return 1;
        }
        const auto pid = instance->holder();
        const std::string running =
            "Tuftkins is already running" + (pid ? " (process " + std::to_string(*pid) + ")" : std::string());
        const std::vector<std::string> rest(command.links.begin() + static_cast<std::ptrdiff_t>(handed),
                                            command.links.end());
        const auto result = LinkHandOff::handOver(rest, ControlServer::defaultPort);
        handed += result.taken;
        // The running program may be starting still: its port opens within
        // its launch. Should it end meanwhile, this start takes its place.
        if (result.outcome == Outcome::nobodyListens &&
            std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        for (const std::string& option : command.startOnly)
            logLine(running + "; " + option + " is ignored");
        const std::size_t count = command.links.size();
        const std::string oneLink = count == 1 ? "the link" : "a link";
        switch (result.outcome) {
        case Outcome::taken:
            if (!command.links.empty())
                logLine(running + "; it took " + (count == 1 ? oneLink : "the " + std::to_string(count) + " links"));
            else if (command.startOnly.empty())
                logLine(running);
            return 0;
        case Outcome::noAnswer:
            logLine(running + ", but it did not answer within " +
                    std::to_string(LinkHandOff::answerWait.count() / 1000) + " s, so " + oneLink +
                    " may or may not have been taken");
            return 1;
        case Outcome::nobodyListens:
            logLine(running + ", but nothing answers on 127.0.0.1:" + std::to_string(ControlServer::defaultPort) +
                    ", so nothing was handed to it");
            return 1;
        case Outcome::notOurs:
            logLine(running + ", but another user's program holds 127.0.0.1:" +
                    std::to_string(ControlServer::defaultPort) + ", so nothing was handed to it");
            return 1;
        case Outcome::refused:
            logLine(running + ", but it refused " + oneLink + ": " + result.error);
            return 1;
        }
    }
}

// "ANTHROPIC_API_KEY" when set and not empty.
std::optional<std::string> environmentKey()
{
    const char* key = std::getenv("ANTHROPIC_API_KEY");
    if (!key || !*key)
        return std::nullopt;
    return std::string(key);
}

// The requests answered without starting the troupe: help, the version, a
// command line that is not understood, and the render modes. Their exit
// status; none when the troupe starts.
std::optional<int> answerWithoutStarting(const CommandLine::Parsed& command, const std::vector<std::string>& arguments)
{
    switch (command.request) {
    case CommandLine::Parsed::Request::help: std::fputs(CommandLine::usage().c_str(), stdout); return 0;
    case CommandLine::Parsed::Request::version: printLine("tuftkins " TUFTKINS_VERSION); return 0;
    case CommandLine::Parsed::Request::invalid:
        std::fprintf(stderr, "tuftkins: %s\n%s", command.error.c_str(), CommandLine::usage().c_str());
        return 2;
    case CommandLine::Parsed::Request::run: break;
    }
    if (RenderModes::runIfRequested(arguments))
        return 0;
    return std::nullopt;
}

// The lock of the user's troupe, beside the settings file and in the
// session's runtime folder; see joinRunningTroupe.
std::optional<int> lockTheTroupe(const std::optional<Folders>& folders, const CommandLine::Parsed& command,
                                 std::optional<TroupeLock>& instance)
{
    const std::optional<std::filesystem::path> storeLock =
        folders ? std::optional(folders->defaultsFile().parent_path() / "tuftkins.lock") : std::nullopt;
    return joinRunningTroupe(
        storeLock, InstanceLock::fileFor([](const char* name) { return std::getenv(name); }, ::geteuid()), command,
        instance);
}

// The overlay lives on X11 (through XWayland in a Wayland session); Qt's
// offscreen platform runs without a display. None, after saying why, when
// there is no display to run on.
std::optional<QtPlatformChoice> choosePlatform()
{
    const QtPlatformChoice platform = chooseQtPlatform(std::getenv("QT_QPA_PLATFORM"));
    if (!platform.headless) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            logLine("tuftkins: no X display (DISPLAY is not set); start it from an X11 desktop session.");
            return std::nullopt;
        }
        setenv("QT_QPA_PLATFORM", platform.platform.c_str(), 1);
    }
    return platform;
}

// Runs work on the main loop once the current call has returned.
void onMainLoop(std::function<void()> work)
{
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

// The performance scripts fix the troupe's and the effects' randomness with
// "TUFTKINS_SEED", so two runs of the same build do the same things and can
// be compared; otherwise the seed is random.
std::uint64_t runSeed()
{
    const char* fixed = std::getenv("TUFTKINS_SEED");
    char* end = nullptr;
    const unsigned long long value = fixed && *fixed ? std::strtoull(fixed, &end, 10) : 0;
    return end && *end == '\0' ? static_cast<std::uint64_t>(value) : systemRandom64();
}

// SIGTERM, SIGINT and SIGHUP end the event loop normally, so the records are
// saved: the handler writes to a pipe whose other end the loop reads.
std::unique_ptr<QSocketNotifier> quitOnSignals(QApplication& app)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    return notifier;
}

// The primary screen in X coordinates (top-left origin, y down).
XRect primaryInX(QtScreens& screens)
{
    const auto list = screens.screens();
    if (list.empty())
        return XRect{};
    const ScreenRect& f = list.front().frame;
    return XRect{f.x, screens.primaryBottom() - f.y - f.h, f.w, f.h};
}

// What the program reads of the desktop through X, where it can: windows,
// panels and the hot key on a connection of their own, each screen's usable
// area from the panels on it, and the accessibility bus (the front app's
// buttons and the Dock) on a worker of its own that hands results back to
// the event loop. Each is none without an X display.
struct DesktopReaders {
    std::unique_ptr<X11Sensing> sensing;
    std::unique_ptr<ScreenSource> deskScreens;
    std::unique_ptr<AccessibilityBus> accessibility;
};

DesktopReaders openDesktopReaders(const X11Session* x11, const Clocks& clocks, QtScreens& screens)
{
    DesktopReaders readers;
    if (x11)
        if (auto desktop = X11Desktop::open())
            readers.sensing = std::make_unique<X11Sensing>(std::move(desktop), clocks, screens,
                                                           [&screens] { return screens.primaryBottom(); }, ::getpid());
    if (readers.sensing)
        readers.deskScreens = readers.sensing->makeScreens();
    if (readers.sensing)
        readers.accessibility = makeAtspiBus(onMainLoop, logLine);
    return readers;
}

AppHost makeHost(Defaults& defaults, const Clocks& clocks, InputSource& input, ScreenSource& screens,
                 std::uint64_t seed, const std::vector<std::string>& arguments, PerfLines& perfLines)
{
    // "1" turns the performance report on; "tick" too, with nothing shown,
    // so the tick's own cost can be measured apart from painting.
    const char* perf = std::getenv("TUFTKINS_PERF");
    const char* pagePort = std::getenv("TUFTKINS_PORT");
    const char* shell = std::getenv("SHELL");
    return AppHost{
        .defaults = defaults,
        .clocks = clocks,
        .input = input,
        .screens = screens,
        .seed = seed,
        .arguments = arguments,
        .perfEnabled = perf && (std::strcmp(perf, "1") == 0 || std::strcmp(perf, "tick") == 0),
        .cpuSeconds = processCPUSeconds,
        .print = [&perfLines](const std::string& line) { perfLines.print(line); },
        .log = logLine,
        .loadSpecies = [] { return SpriteLibrary::loadAll(); },
        .houseSprite = FrameRules::houseSprite,
        .controlPort = ControlServer::defaultPort,
        .openURL = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); },
        // No recap folder: the cards go to the user's pictures folder.
        .environmentKey = environmentKey(),
        .home = QDir::homePath().toStdString(),
        .copyPicture = KeepsakeFiles::copyToClipboard,
        .desktop = makeQtDesktopSinks(),
        .pagePort = pagePort ? std::optional<std::string>(pagePort) : std::nullopt,
        .builtInSpecies = SpriteLibrary::builtInFolder(),
        .userSpecies = SpriteLibrary::userFolder(),
        .loginShell = shell ? std::string(shell) : std::string(),
    };
}

// The services that sense the desktop: windows, menu bars and the window
// raiser from X; the front app's controls and the Dock from the
// accessibility bus; calls; the desktop's icons; and the highlight clips and
// text lines of the screen, taken on workers. The desktop's permissions
// come back through `permissionsRef`, so that their changes reach the menu.
// `overlayPanels` is set once the overlay is made: what it shows is left
// out of the text capture.
void addSensingServices(AppServices& services, DesktopReaders& readers, const X11Session* x11,
                        const Clocks& clocks, QtScreens& screens, ScreenSource& hostScreens,
                        const std::unique_ptr<Defaults>& defaults, const std::optional<Folders>& folders,
                        QtOverlayWindows* const& overlayPanels, DesktopPermissions*& permissionsRef)
{
    if (readers.sensing) {
        services.windows = readers.sensing->makeWindowTracker();
        services.menuBars = readers.sensing->makeMenuBars();
        services.raiser = readers.sensing->makeWindowRaiser();
        readers.sensing->watch();
    }
    if (readers.sensing && readers.accessibility) {
        X11Sensing& x = *readers.sensing;
        const Defaults& settings = *defaults;
        services.controls = std::make_unique<AccessibleAppControls>(
            *readers.accessibility,
            AccessibleAppControls::Host{[&settings] { return settings.boolean(StoredKeys::controlsEnabled).value_or(false); },
                                        [&x] { return WindowFilters::frontmostPID(x.desktop()); }, ::getpid(),
                                        [&screens] { return screens.primaryBottom(); }});
        services.dock = std::make_unique<AccessibleDockWatcher>(
            *readers.accessibility,
            AccessibleDockWatcher::Host{
                [&settings] { return settings.boolean(StoredKeys::dockEnabled).value_or(true); },
                [&hostScreens] { return hostScreens.screens(); },
                [&x, &screens] { return DockRules::bottomPanel(x.desktop(), primaryInX(screens)); },
                [&screens] { return screens.primaryBottom(); },
                [&x] { return DockRules::programs(x.desktop(), x.ownPID); }});
    }
    // Highlight clips of the primary screen, taken and written on a worker.
    std::unique_ptr<ScreenSense> clipSense;
    if (readers.sensing)
        clipSense = std::make_unique<X11ClipSense>(X11ClipSense::Host{
            [&clocks] { return clocks.media(); }, [&screens] { return primaryInX(screens); },
            [] { return KeepsakeFiles::videosFolder(QDir::homePath().toStdString()) / "Highlights"; },
            [] {
                const std::time_t now = std::time(nullptr);
                std::tm local{};
                localtime_r(&now, &local);
                return local;
            },
            onMainLoop});
    // The sound server is asked on the main thread: a quarter second at most.
    services.signals = std::make_unique<DesktopSignals>(
        std::make_unique<LinuxSystemSignals>("/", ::getpid()),
        [ownPID = std::int64_t{::getpid()}] { return soundServerMicrophoneInUse(ownPID, std::chrono::milliseconds(250)); });
    auto permissions = std::make_unique<DesktopPermissions>();
    permissionsRef = permissions.get();
    services.permissions = std::move(permissions);
    // The desktop's icons, read from the desktop folder as the desktop program keeps them.
    if (folders)
        services.icons = DesktopIconsSensor::make(*defaults, hostScreens, QDir::homePath().toStdString(), folders->config);
    // Text lines of the front window, read on a worker thread whose result
    // comes back through the event loop.
    std::unique_ptr<ScreenSense> textSense;
    if (x11) {
        if (auto capture = X11AreaCapture::open())
            textSense = std::make_unique<DesktopScreenSense>(
                DesktopScreenSense::Options{
                    [&defaults] { return defaults->boolean(StoredKeys::senseText).value_or(false); },
                    [&clocks] { return clocks.media(); },
                    [permissions = services.permissions.get()] { return permissions->screenCaptureAllowed(); },
                    onMainLoop, logLine,
                    [&overlayPanels](const Rect& area) {
                        return overlayPanels ? overlayPanels->shownIn(area) : std::vector<Rect>{};
                    }},
                std::move(capture), [](std::string& whyNot) { return TesseractReader::open(whyNot); });
        else
            logLine("Tuftkins: text lines in windows are off: the screen's pixels cannot be read");
    }
    services.sense = std::make_unique<ScreenSenseParts>(std::move(textSense), std::move(clipSense));
}

// The services of the troupe's own life: the status menu (which reads the
// delegate through `delegateRef` each time it opens), the bonds, the chat's
// network and key store, the phone and screen links, the day log, the
// sounds, the live weather and the autostart entry.
void addTroupeServices(AppServices& services, AppDelegate* const& delegateRef, const Clocks& clocks,
                       Defaults& defaults, const std::optional<Folders>& folders)
{
    services.menu = std::make_unique<QtStatusMenu>(MenuSource{
        [&delegateRef] {
            return delegateRef ? MenuModel::mainList(delegateRef->menuSnapshot()) : std::vector<MenuNode>{};
        },
        [&delegateRef](std::int64_t id) -> std::optional<std::vector<MenuNode>> {
            const auto creature = delegateRef ? delegateRef->creatureSnapshot(id) : std::nullopt;
            if (!creature)
                return std::nullopt;
            return MenuModel::creatureMenu(*creature);
        },
        [&delegateRef](MenuAction action, const MenuArgument& argument) {
            if (delegateRef)
                delegateRef->runMenuAction(action, argument);
        },
        [] { QCoreApplication::quit(); }});
    services.bonds = std::make_unique<BondStore>(
        defaults,
        [&clocks] {
            const double wall = clocks.wall();
            return localDayKey(wall, clocks.utcOffset(wall));
        },
        logLine);
    services.messagesNet = makeQtMessagesNet();
    services.secrets = makeKeyringSecretStore(CompanionAI::keyringService, logLine);
    // Without a keyring the user may ask to keep the key in a file of the config folder.
    if (folders)
        services.secrets = std::make_unique<KeyFileSecretStore>(std::move(services.secrets),
                                                                folders->config / "tuftkins" / "keys", logLine);
    services.soon = [](std::function<void()> work) { QTimer::singleShot(0, qApp, std::move(work)); };
    // The phone and screen links keep their secret in the data folder: without
    // one the null links stay, and the link commands say so.
    if (folders)
        services.links = std::make_unique<DeviceLinks>(defaults, clocks,
                                                       DeviceLinks::Options{folders->support(), services.soon, logLine});
    services.dayLog = std::make_unique<DayLog>(defaults, [&clocks] { return clocks.wall(); }, logLine);
    services.sounds = std::make_unique<GardenSounds>(defaults, [&clocks] { return clocks.media(); },
                                                     makeQtSoundOutput(), logLine);
    services.weatherNet = makeQtWeatherNet();
    if (folders)
        services.loginItem = std::make_unique<LoginItem>(folders->config / "autostart" / "tuftkins.desktop",
                                                         QCoreApplication::applicationFilePath().toStdString());
}

// The overlay the delegate makes at launch: the Stage in X windows of its
// own. Its panels are handed to the text capture and the performance lines.
std::function<std::unique_ptr<OverlayController>(World&, const SpriteLibrary::SpeciesByID&)>
overlayMaker(const Clocks& clocks, QtOverlayWindows*& overlayPanels, PerfLines& perfLines, std::uint64_t seed,
             const Defaults* settings)
{
    // With "TUFTKINS_PERF" set to "tick" the stage is brought up to date every
    // tick but shows nothing.
    const char* perf = std::getenv("TUFTKINS_PERF");
    const bool tickOnly = perf && std::strcmp(perf, "tick") == 0;
    return [&clocks, &overlayPanels, &perfLines, seed, settings, tickOnly](World& world,
                                                                           const SpriteLibrary::SpeciesByID& species) {
        auto panels = std::make_unique<QtOverlayWindows>();
        overlayPanels = panels.get();
        perfLines.panels = panels.get();
        auto overlay = std::make_unique<OverlayStage>(
            world, species, std::move(panels), std::make_unique<stage::QtTextMetrics>(),
            [&clocks] { return clocks.media(); }, installWorldRenderers,
            [random = stage::RandomSource(seed ^ 0x9e3779b97f4a7c15ull)]() mutable { return random.unit(); });
        overlay->iconsEnabled = [settings] { return settings->boolean(StoredKeys::iconsEnabled).value_or(false); };
        overlay->presents = !tickOnly;
        perfLines.stage = overlay.get();
        return overlay;
    };
}

// What the desktop tells the delegate from its start: the accessibility
// bus came or went (the Settings submenu says so), and the workspace changed.
void followDesktop(AppDelegate& delegate, DesktopPermissions& permissions, X11Session* x11)
{
    permissions.onChange = [&delegate] { delegate.services.menu->rebuildMenu(); };
    if (x11)
        x11->setOnWorkspaceChange([&delegate] { delegate.workspaceChanged(); });
}

// Once the troupe runs: Ctrl+Alt+G hides and shows it at once, through the
// presence rules (a call may keep it hidden), and going off or back on line
// is a signal to it from the network monitor.
void listenToTheUser(AppDelegate& delegate, QApplication& app, X11Sensing* sensing)
{
    if (sensing)
        delegate.hideHotKey = sensing->registerHotKey(HideHotKey::keysym, HideHotKey::modifiers, HideHotKey::id,
                                                      [&delegate] { delegate.toggleHidden(); });
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation* network = QNetworkInformation::instance();
        const auto report = [&delegate](QNetworkInformation::Reachability reachability) {
            delegate.networkChanged(reachability == QNetworkInformation::Reachability::Online);
        };
        report(network->reachability());
        QObject::connect(network, &QNetworkInformation::reachabilityChanged, &app, report);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine::Parsed command = CommandLine::parse(arguments);
    if (const auto answered = answerWithoutStarting(command, arguments))
        return *answered;
    // One troupe per user: taken before the records are read, held to the end.
    const auto folders = Folders::fromEnvironment();
    std::optional<TroupeLock> instance;
    if (const auto handedOver = lockTheTroupe(folders, command, instance))
        return *handedOver;
    const std::optional<QtPlatformChoice> platform = choosePlatform();
    if (!platform)
        return 1;

    // Screens are read through Qt; the pointer and idle time straight from X.
    QtScreens* screensRef = nullptr;
    std::unique_ptr<X11Session> x11 =
        X11Session::open([&screensRef] { return screensRef ? screensRef->primaryBottom() : 0.0; });
    if (!platform->headless && !x11) {
        logLine(std::string("tuftkins: cannot open the X display ") + std::getenv("DISPLAY") + ".");
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("Tuftkins");
    const std::unique_ptr<QSocketNotifier> signalNotifier = quitOnSignals(app);

    AppDelegate* delegateRef = nullptr;
    QtScreens screens([&delegateRef] {
        if (delegateRef)
            delegateRef->screensChanged();
    });
    screensRef = &screens;

    SystemClocks clocks;
    std::unique_ptr<Defaults> defaults =
        folders ? std::make_unique<Defaults>(folders->defaultsFile(), logLine,
                                             static_cast<std::int64_t>(std::time(nullptr)))
                : std::make_unique<Defaults>();
    // A click's save never holds up the troupe: changes close together go
    // out in one write within a second (the housekeeping flushes), and at quit.
    defaults->deferWrites();
    DesktopReaders readers = openDesktopReaders(x11.get(), clocks, screens);
    ScreenSource& hostScreens = readers.deskScreens ? *readers.deskScreens : static_cast<ScreenSource&>(screens);
    NullInput noInput;
    InputSource& input = x11 ? static_cast<InputSource&>(*x11) : noInput;

    const std::uint64_t seed = runSeed();
    PerfLines perfLines;
    AppHost host = makeHost(*defaults, clocks, input, hostScreens, seed, arguments, perfLines);
    AppServices services;
    QtOverlayWindows* overlayPanels = nullptr;
    DesktopPermissions* permissions = nullptr;
    addSensingServices(services, readers, x11.get(), clocks, screens, hostScreens, defaults, folders, overlayPanels,
                       permissions);
    addTroupeServices(services, delegateRef, clocks, *defaults, folders);
    services.makeOverlay = overlayMaker(clocks, overlayPanels, perfLines, seed, defaults.get());

    AppDelegate delegate(std::move(host), std::move(services));
    delegateRef = &delegate;
    followDesktop(delegate, *permissions, x11.get());
    const std::unique_ptr<FrameTimer> timer = makeQtFrameTimer([&delegate] { delegate.tick(); });
    delegate.setTimer(timer.get());
    const AppDelegate::Launched launched = delegate.applicationDidFinishLaunching();
    // What the launch restored and stored (the troupe out) is on disk before
    // the first frame: a crash in the first second does not lose it.
    defaults->flush();
    if (launched == AppDelegate::Launched::noSpawnedSpecies)
        return 2;  // the launch said which names are unknown
    if (launched == AppDelegate::Launched::noSpecies) {
        const auto [message, informative] = AppDelegate::noSpeciesAlert();
        blockingAlert(message, informative);
        return 1;
    }
    if (!command.links.empty())
        delegate.openLinks(command.links);
    listenToTheUser(delegate, app, readers.sensing.get());

    // Logging out asks for the data first; the session may end us after it.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&delegate](QSessionManager&) { delegate.applicationWillTerminate(); });
    FinalSave finalSave(delegate, *defaults, logLine);
    // Without a session manager, a log-out takes the X server away and Qt
    // ends the process before the event loop returns: the same save runs first.
    const XServerLossWatch serverLoss([&finalSave] { finalSave.run(); });
    const int status = QApplication::exec();
    const int saved = finalSave.run();
    return status != 0 ? status : saved;
}
