// Process entry: the render modes get their chance first; otherwise the
// application starts as a background program without a taskbar entry and
// runs until it is quit, terminated or the session ends. Every way out
// saves the records.

#include "Clocks.h"
#include "Defaults.h"
#include "Folders.h"
#include "InstanceLock.h"
#include "Links/DeviceLinks.h"
#include "Input.h"
#include "Screens.h"
#include "Companion/CompanionAI.h"
#include "Companion/MessagesApi.h"
#include "Companion/SecretStore.h"
#include "Control/ControlServer.h"
#include "Control/LinkHandOff.h"
#include "Menu/MenuModel.h"
#include "Menu/QtStatusMenu.h"
#include "Overlay/OverlayStage.h"
#include "Overlay/QtOverlayWindows.h"
#include "QtTextMetrics.h"
#include "Shell/AppDelegate.h"
#include "Shell/CommandLine.h"
#include "Shell/FrameRules.h"
#include "Shell/FinalSave.h"
#include "Shell/FrameTimer.h"
#include "Shell/SeedBook.h"
#include "Shell/QtPlatformChoice.h"
#include "Shell/QtXServerLoss.h"
#include "Sensing/Permissions.h"
#include "Shell/QtDesktopSinks.h"
#include "Sensing/AccessibilityBus.h"
#include "Sensing/AppControls.h"
#include "Sensing/DesktopIconsSensor.h"
#include "Sensing/DesktopScreenSense.h"
#include "Sensing/TesseractReader.h"
#include "Sensing/ScreenSenseParts.h"
#include "Sensing/X11AreaCapture.h"
#include "Sensing/DesktopSignals.h"
#include "Sensing/DockWatcher.h"
#include "Sensing/HighlightClips.h"
#include "Keepsakes/KeepsakeFiles.h"
#include "Sensing/SoundServerMicrophone.h"
#include "Sensing/LinuxSignals.h"
#include "Sensing/WindowFilters.h"
#include "Sensing/X11Sensing.h"
#include "Sound/QtSoundOutput.h"
#include "Showcase/RenderModes.h"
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
// requests, a second.
class PerfLines {
public:
    QtOverlayWindows* panels = nullptr;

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
        printLine(line + more);
        since_ = now;
        last_ = c;
    }

private:
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
    QtOverlayWindows::Counts last_;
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

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine::Parsed command = CommandLine::parse(arguments);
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

    // One troupe per user: taken before the records are read, held to the end.
    const auto folders = Folders::fromEnvironment();
    std::optional<TroupeLock> instance;
    const std::optional<std::filesystem::path> storeLock =
        folders ? std::optional(folders->defaultsFile().parent_path() / "tuftkins.lock") : std::nullopt;
    if (const auto handedOver = joinRunningTroupe(
            storeLock, InstanceLock::fileFor([](const char* name) { return std::getenv(name); }, ::geteuid()),
            command, instance))
        return *handedOver;
    const std::vector<std::string>& links = command.links;

    // The overlay lives on X11 (through XWayland in a Wayland session); Qt's
    // offscreen platform runs without a display.
    const QtPlatformChoice platform = chooseQtPlatform(std::getenv("QT_QPA_PLATFORM"));
    const bool headless = platform.headless;
    if (!headless) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            logLine("tuftkins: no X display (DISPLAY is not set); start it from an X11 desktop session.");
            return 1;
        }
        setenv("QT_QPA_PLATFORM", platform.platform.c_str(), 1);
    }

    // Screens are read through Qt; the pointer and idle time straight from X.
    QtScreens* screensRef = nullptr;
    std::unique_ptr<X11Session> x11 =
        X11Session::open([&screensRef] { return screensRef ? screensRef->primaryBottom() : 0.0; });
    if (!headless && !x11) {
        logLine(std::string("tuftkins: cannot open the X display ") + std::getenv("DISPLAY") + ".");
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("Tuftkins");

    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });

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
    // Windows, panels and the hot key through a connection of their own.
    std::unique_ptr<X11Sensing> sensing;
    if (x11)
        if (auto desktop = X11Desktop::open())
            sensing = std::make_unique<X11Sensing>(std::move(desktop), clocks, screens,
                                                   [&screens] { return screens.primaryBottom(); }, ::getpid());
    // Each screen's usable area from the panels on it, where X can be read.
    std::unique_ptr<ScreenSource> deskScreens;
    if (sensing)
        deskScreens = sensing->makeScreens();
    ScreenSource& hostScreens = deskScreens ? *deskScreens : static_cast<ScreenSource&>(screens);
    // The front app's buttons and the Dock are read on the accessibility
    // bus, on a worker of its own that hands results back to the event loop.
    const auto toMain = [](std::function<void()> work) {
        QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
    };
    std::unique_ptr<AccessibilityBus> accessibility;
    if (sensing)
        accessibility = makeAtspiBus(toMain, logLine);
    // The primary screen in X coordinates (top-left origin, y down).
    const auto primaryInX = [&screens] {
        const auto list = screens.screens();
        if (list.empty())
            return XRect{};
        const ScreenRect& f = list.front().frame;
        return XRect{f.x, screens.primaryBottom() - f.y - f.h, f.w, f.h};
    };
    NullInput noInput;
    InputSource& input = x11 ? static_cast<InputSource&>(*x11) : noInput;

    // "1" turns the performance report on; "tick" too, with nothing shown,
    // so the tick's own cost can be measured apart from painting.
    const char* perf = std::getenv("TUFTKINS_PERF");
    const bool tickOnly = perf && std::strcmp(perf, "tick") == 0;
    // The performance scripts fix the troupe's and the effects' randomness,
    // so two runs of the same build do the same things and can be compared.
    const std::uint64_t seed = [] {
        const char* fixed = std::getenv("TUFTKINS_SEED");
        char* end = nullptr;
        const unsigned long long value = fixed && *fixed ? std::strtoull(fixed, &end, 10) : 0;
        return end && *end == '\0' ? static_cast<std::uint64_t>(value) : systemRandom64();
    }();
    PerfLines perfLines;
    AppHost host{*defaults,
                 clocks,
                 input,
                 hostScreens,
                 seed,
                 arguments,
                 perf && (std::strcmp(perf, "1") == 0 || tickOnly),
                 processCPUSeconds,
                 [&perfLines](const std::string& line) { perfLines.print(line); },
                 logLine,
                 [] { return SpriteLibrary::loadAll(); },
                 FrameRules::houseSprite,
                 ControlServer::defaultPort,
                 [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); },
                 {},  // recap cards go to the user's pictures folder
                 environmentKey()};
    host.home = QDir::homePath().toStdString();
    host.copyPicture = KeepsakeFiles::copyToClipboard;
    host.desktop = makeQtDesktopSinks();
    if (const char* port = std::getenv("TUFTKINS_PORT"))
        host.pagePort = port;
    if (const char* shell = std::getenv("SHELL"))
        host.loginShell = shell;
    host.builtInSpecies = SpriteLibrary::builtInFolder();
    host.userSpecies = SpriteLibrary::userFolder();
    AppServices services;
    if (sensing) {
        services.windows = sensing->makeWindowTracker();
        services.menuBars = sensing->makeMenuBars();
        services.raiser = sensing->makeWindowRaiser();
        sensing->watch();
    }
    if (sensing && accessibility) {
        X11Sensing& x = *sensing;
        const Defaults& settings = *defaults;
        services.controls = std::make_unique<AccessibleAppControls>(
            *accessibility,
            AccessibleAppControls::Host{[&settings] { return settings.boolean("controls.enabled").value_or(false); },
                                        [&x] { return WindowFilters::frontmostPID(x.desktop()); }, ::getpid(),
                                        [&screens] { return screens.primaryBottom(); }});
        services.dock = std::make_unique<AccessibleDockWatcher>(
            *accessibility,
            AccessibleDockWatcher::Host{
                [&settings] { return settings.boolean("dock.enabled").value_or(true); },
                [&hostScreens] { return hostScreens.screens(); },
                [&x, primaryInX] { return DockRules::bottomPanel(x.desktop(), primaryInX()); },
                [&screens] { return screens.primaryBottom(); },
                [&x] { return DockRules::programs(x.desktop(), x.ownPID); }});
    }
    // Highlight clips of the primary screen, taken and written on a worker.
    std::unique_ptr<ScreenSense> clipSense;
    if (sensing)
        clipSense = std::make_unique<X11ClipSense>(X11ClipSense::Host{
            [&clocks] { return clocks.media(); }, primaryInX,
            [] { return KeepsakeFiles::videosFolder(QDir::homePath().toStdString()) / "Highlights"; },
            [] {
                const std::time_t now = std::time(nullptr);
                std::tm local{};
                localtime_r(&now, &local);
                return local;
            },
            toMain});
    // The status menu reads the delegate, made just below, each time it opens.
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
        *defaults,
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
        services.links = std::make_unique<DeviceLinks>(*defaults, clocks,
                                                       DeviceLinks::Options{folders->support(), services.soon, logLine});
    // The sound server is asked on the main thread: a quarter second at most.
    services.signals = std::make_unique<DesktopSignals>(
        std::make_unique<LinuxSystemSignals>("/", ::getpid()),
        [ownPID = std::int64_t{::getpid()}] { return soundServerMicrophoneInUse(ownPID, std::chrono::milliseconds(250)); });
    services.dayLog = std::make_unique<DayLog>(*defaults, [&clocks] { return clocks.wall(); }, logLine);
    services.sounds = std::make_unique<GardenSounds>(*defaults, [&clocks] { return clocks.media(); },
                                                     makeQtSoundOutput(), logLine);
    services.weatherNet = makeQtWeatherNet();
    auto permissions = std::make_unique<DesktopPermissions>();
    DesktopPermissions* permissionsRef = permissions.get();
    services.permissions = std::move(permissions);
    // The desktop's icons, read from the desktop folder as the desktop program keeps them.
    if (folders)
        services.icons = DesktopIconsSensor::make(*defaults, hostScreens, QDir::homePath().toStdString(), folders->config);
    // Text lines of the front window, read on a worker thread whose result
    // comes back through the event loop.
    std::unique_ptr<ScreenSense> textSense;
    // The overlay's panels, once the delegate made them: what they show is
    // left out of the text capture.
    QtOverlayWindows* overlayPanels = nullptr;
    if (x11) {
        if (auto capture = X11AreaCapture::open())
            textSense = std::make_unique<DesktopScreenSense>(
                DesktopScreenSense::Options{
                    [&defaults] { return defaults->boolean("sense.text").value_or(false); },
                    [&clocks] { return clocks.media(); },
                    [permissions = services.permissions.get()] { return permissions->screenCaptureAllowed(); },
                    [](std::function<void()> work) {
                        QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
                    },
                    logLine,
                    [&overlayPanels](const Rect& area) {
                        return overlayPanels ? overlayPanels->shownIn(area) : std::vector<Rect>{};
                    }},
                std::move(capture), [](std::string& whyNot) { return TesseractReader::open(whyNot); });
        else
            logLine("Tuftkins: text lines in windows are off: the screen's pixels cannot be read");
    }
    services.sense = std::make_unique<ScreenSenseParts>(std::move(textSense), std::move(clipSense));
    if (folders)
        services.loginItem = std::make_unique<LoginItem>(folders->config / "autostart" / "tuftkins.desktop",
                                                         QCoreApplication::applicationFilePath().toStdString());
    services.makeOverlay = [&clocks, &overlayPanels, &perfLines, seed, tickOnly, settings = defaults.get()](
                               World& world, const SpriteLibrary::SpeciesByID& species) {
        auto panels = std::make_unique<QtOverlayWindows>();
        overlayPanels = panels.get();
        perfLines.panels = panels.get();
        auto overlay = std::make_unique<OverlayStage>(
            world, species, std::move(panels), std::make_unique<stage::QtTextMetrics>(),
            [&clocks] { return clocks.media(); },
            [random = stage::RandomSource(seed ^ 0x9e3779b97f4a7c15ull)]() mutable { return random.unit(); });
        overlay->iconsEnabled = [settings] { return settings->boolean("icons.enabled").value_or(false); };
        overlay->presents = !tickOnly;
        return overlay;
    };
    AppDelegate delegate(std::move(host), std::move(services));
    delegateRef = &delegate;
    // The accessibility bus came or went: the Settings submenu says so.
    permissionsRef->onChange = [&delegate] { delegate.services.menu->rebuildMenu(); };
    if (x11)
        x11->setOnWorkspaceChange([&delegate] { delegate.workspaceChanged(); });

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

    if (!links.empty())
        delegate.openLinks(links);

    // Ctrl+Alt+G hides and shows the troupe at once, through the presence
    // rules (a call may keep it hidden).
    if (sensing)
        delegate.hideHotKey = sensing->registerHotKey(HideHotKey::keysym, HideHotKey::modifiers, HideHotKey::id,
                                                      [&delegate] { delegate.toggleHidden(); });

    // The network monitor: going off or back on line is a signal to the troupe.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation* network = QNetworkInformation::instance();
        const auto report = [&delegate](QNetworkInformation::Reachability reachability) {
            delegate.networkChanged(reachability == QNetworkInformation::Reachability::Online);
        };
        report(network->reachability());
        QObject::connect(network, &QNetworkInformation::reachabilityChanged, &app, report);
    }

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
