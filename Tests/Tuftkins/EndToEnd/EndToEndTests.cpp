// Starts the real program headless with a temporary home, lets it run, asks
// its control interface for the status, ends it the way a session does
// (SIGTERM) and checks what it saved. These tests run one at a time: the
// control server's port is fixed.

#include "WaitUntil.h"
#include "XvfbDisplay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Home {
public:
    Home()
    {
        std::string pattern = (fs::temp_directory_path() / "tuftkins-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~Home()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::string slurp(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the program with `env` added to a minimal environment; output goes
// to files in the home, their names after `outputs` ("stdout.txt" and
// "stderr.txt" when it is empty), so two programs of one home keep theirs apart.
pid_t start(const Home& home, const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& outputs = "")
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // Should the test process die without ending the program (a time-out
    // kills it), the program goes too rather than hold the control port.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The test's own session bus goes with it. Without one, libdbus would
    // start a bus for the X display (the accessibility lookup asks for the
    // session bus), forking the multi-threaded program; under the address
    // sanitizer that child can hang in its allocator, and the program with
    // it.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string sessionBus = bus ? bus : "";
    ::clearenv();
    if (!sessionBus.empty())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.c_str(), 1);
    ::setenv("PATH", "/usr/bin:/bin", 1);
    ::setenv("HOME", home.path.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home.path / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.path.c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    // The keyring lookup of the chat key (the morning and evening lines ask
    // for it) goes through libdbus, which keeps a buffer to the end.
    ::setenv("LSAN_OPTIONS", "suppressions=" TUFTKINS_SOURCE_DIR "/Tests/Support/lsan.supp", 1);
    for (const auto& e : env)
        ::putenv(const_cast<char*>(e.c_str()));
    const std::string out = (home.path / (outputs + "stdout.txt")).string();
    const std::string err = (home.path / (outputs + "stderr.txt")).string();
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
        ::_exit(99);
    std::vector<char*> argv{const_cast<char*>(TUFTKINS_PROGRAM)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(TUFTKINS_PROGRAM, argv.data());
    ::_exit(98);
}

// The exit status of a child that ends within the generous deadline; -1
// (and the child killed) when it does not.
int waitForExit(pid_t pid)
{
    int status = 0;
    if (waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }))
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// The program under test, killed when the test leaves early so that it never
// holds the control port for the next test.
class RunningApp {
public:
    RunningApp(const Home& home, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& outputs = "")
        : pid_(start(home, args, env, outputs))
    {}
    ~RunningApp()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int number) const { ::kill(pid_, number); }

    // True while the program runs; once it has ended, its status is kept.
    bool running()
    {
        int status = 0;
        if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return !status_;
    }

    // The exit status, or -1 (and the program killed) when it has not ended
    // within the deadline.
    int waitForExit()
    {
        if (!waitUntil([this] { return !running(); })) {
            signal(SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            status_ = -1;
        }
        return *status_;
    }

private:
    pid_t pid_;
    std::optional<int> status_;
};

// One request to the running program's control port; the whole answer, or
// empty when nothing listens. A program that stops answering ends the wait
// after a minute rather than hanging the test.
std::string askControl(const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const timeval limit{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(47920);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

// The port is fixed: another Tuftkins on this machine would answer in the
// place of the one a test starts.
bool controlPortFree()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(47920);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return !taken;
}

constexpr const char* anotherAppHoldsThePort =
    "another program (a Tuftkins left running?) holds the control port 47920";

// The status document, or a discarded value when nothing answers.
nlohmann::json statusOfApp()
{
    const std::string reply = askControl("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n\r\n");
    const auto at = reply.find("\r\n\r\n");
    return at == std::string::npos ? nlohmann::json() : nlohmann::json::parse(reply.substr(at + 4), nullptr, false);
}

// One POST to the control port; the answer's body, or the whole answer when
// it has none.
std::string postControl(const std::string& path)
{
    const std::string reply =
        askControl("POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    const auto body = reply.find("\r\n\r\n");
    return body == std::string::npos ? reply : reply.substr(body + 4);
}

// Waits until the program's control interface answers; false when the
// program ended first or never answered.
bool waitForControl(RunningApp& app)
{
    return waitUntil([&] { return !app.running() || statusOfApp().is_object(); }) && app.running();
}

// Waits until the app's only creature stands on something and has finished
// landing; false when the app ended or the deadline passed first. `status`
// holds the last status read either way.
// Waits until the troupe of `count` creatures stands on something, none of
// them still landing.
bool waitForLandedTroupe(RunningApp& app, nlohmann::json& status, std::size_t count = 1)
{
    const auto landed = [](const nlohmann::json& c) {
        return c.value("grounded", false) && c.value("activity", "") != "land";
    };
    const bool settled = waitUntil(
        [&] {
            status = statusOfApp();
            return !app.running() ||
                   (status.is_object() && status.contains("who") && status["who"].size() == count &&
                    std::all_of(status["who"].begin(), status["who"].end(), landed));
        },
        generousDeadline, std::chrono::milliseconds(250));
    return settled && app.running();
}

nlohmann::json savedSettings(const Home& home)
{
    return nlohmann::json::parse(slurp(home.path / "config" / "tuftkins" / "defaults.json"), nullptr, false);
}

nlohmann::json savedValue(const Home& home, const std::string& key)
{
    const auto settings = savedSettings(home);
    return settings.is_object() && settings.contains(key) ? settings.at(key) : nlohmann::json();
}

// A value the running program holds in a record that it writes every 30 s
// and when it ends, but not when the command that changed it ran: found in
// the settings file after the end, it can only have been written by the way
// out (or, seldom, by a periodic write just before the signal).
struct UnwrittenChange {
    std::string key;
    std::function<bool(const nlohmann::json&)> holds;
    std::string what;
};

// Makes such a change in the moss record. The firefly jar is filled under a
// forced night (daylight empties it). Should a periodic write catch the full
// jar at once, the next one is 30 s off, and snow on the roof (which thaws
// over 20 minutes) stands in.
UnwrittenChange changeARecordWithoutWritingIt(const Home& home)
{
    const UnwrittenChange jar{"house.jar", [](const nlohmann::json& v) { return v == 5; }, "the full firefly jar"};
    const UnwrittenChange snow{"house.snow",
                               [](const nlohmann::json& v) { return v.is_number() && v.get<double>() > 0.9; },
                               "the snow on the roof"};
    EXPECT_NE(postControl("night?on=1").find(R"("night":true)"), std::string::npos);
    EXPECT_EQ(postControl("jar"), R"({"ok":true})");
    EXPECT_EQ(statusOfApp().value("jar", -1), 5);
    if (!jar.holds(savedValue(home, jar.key)))
        return jar;
    EXPECT_NE(postControl("porch?what=snow").find(R"("snow":1.0)"), std::string::npos);
    return snow;
}

TEST(EndToEnd, SpawnedCreaturesLiveOnAndTheRecordsAreSavedAtTermination)
{
    Home home;
    const auto launched = std::chrono::steady_clock::now();
    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    RunningApp app(home, {"--spawn", "kindlet,flurrie"}, {"QT_QPA_PLATFORM=offscreen", "TUFTKINS_PERF=1"});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitForControl(app)) << "no control interface: " << slurp(home.path / "stderr.txt");

    // The control interface answers from launch on, with the troupe it brought out.
    const std::string reply =
        askControl("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    const auto body = nlohmann::json::parse(reply.substr(reply.find("\r\n\r\n") + 4), nullptr, false);
    ASSERT_TRUE(body.is_object()) << reply;
    EXPECT_EQ(body.at("tuftkins").size(), 2u) << reply;
    // The agent's companion answers a request without an event with its usage.
    const std::string claude = askControl(
        "POST /claude HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(claude.rfind("HTTP/1.1 400", 0), 0u) << claude;
    EXPECT_NE(claude.find("event must be start"), std::string::npos) << claude;
    // A page of another site gets nothing, even with the header; the chat
    // page's own requests pass.
    const std::string foreign = askControl("POST /chat/state HTTP/1.1\r\nHost: 127.0.0.1:47920\r\n"
                                           "Origin: http://evil.example\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(foreign.rfind("HTTP/1.1 403", 0), 0u) << foreign;
    EXPECT_NE(foreign.find(R"({"ok":false,"error":"bad origin"})"), std::string::npos) << foreign;
    const std::string own = askControl("POST /chat/state HTTP/1.1\r\nHost: 127.0.0.1:47920\r\n"
                                       "Origin: http://127.0.0.1:47920\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(own.rfind("HTTP/1.1 200", 0), 0u) << own;
    // The sky commands answer from the running program too.
    const std::string hail = askControl(
        "POST /weather?sky=hail HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(hail.rfind("HTTP/1.1 400", 0), 0u) << hail;
    EXPECT_NE(hail.find(R"({"ok":false,"error":"sky is one of clear, cloudy, fog, drizzle, rain, storm, snow, wind, live"})"),
              std::string::npos)
        << hail;
    const std::string fall = askControl(
        "POST /season?name=Fall HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_NE(fall.find(R"({"ok":true,"month":10})"), std::string::npos) << fall;
    // Finished tasks fed to the grove are counted and kept.
    const std::string fed = askControl(
        "POST /grove/feed?tasks=3 HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_NE(fed.find("{\"ok\":true,\"tasks\":3}"), std::string::npos) << fed;
    // The moss command sets the moss the troupe grows from.
    const std::string moss = askControl(
        "POST /moss?minutes=45 HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_NE(moss.find("{\"ok\":true,\"minutes\":45,"), std::string::npos) << moss;
    // A home command changes the model and saves the home record at once.
    const std::string pantry = askControl(
        "POST /pantry?n=9&care=4 HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_NE(pantry.find(R"({"ok":true,"pantry":6,"care":4,"stage":0})"), std::string::npos) << pantry;

    const UnwrittenChange change = changeARecordWithoutWritingIt(home);
    ASSERT_FALSE(change.holds(savedValue(home, change.key))) << change.what << " was written before the signal";
    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");
    const auto lifetime = std::chrono::steady_clock::now() - launched;

    const auto defaults = savedSettings(home);
    ASSERT_TRUE(defaults.is_object()) << slurp(home.path / "config" / "tuftkins" / "defaults.json");
    EXPECT_TRUE(change.holds(defaults.value(change.key, nlohmann::json())))
        << change.what << " was not saved: " << defaults.dump();
    EXPECT_EQ(defaults.at("roster"), (nlohmann::json{"kindlet", "flurrie"}));
    EXPECT_EQ(defaults.at("grove.v1").at("tasks"), 3);
    EXPECT_TRUE(defaults.at("bonsai.v1").is_object());
    EXPECT_TRUE(defaults.at("moss.v1").is_number());
    EXPECT_EQ(defaults.at("house.pantry"), 6);
    EXPECT_EQ(defaults.at("house.care"), 4);
    // The performance report covers 10 s at a time: a shorter run has none.
    if (lifetime < std::chrono::seconds(10)) {
        EXPECT_EQ(slurp(home.path / "stdout.txt").find("[perf] cpu"), std::string::npos);
    }
}

TEST(EndToEnd, AnInterruptSavesTheRecordsToo)
{
    Home home;
    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    RunningApp app(home, {}, {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(app.started());
    // The control interface answers once the launch is through, signal
    // handling included.
    ASSERT_TRUE(waitForControl(app)) << "no control interface: " << slurp(home.path / "stderr.txt");
    const UnwrittenChange change = changeARecordWithoutWritingIt(home);
    ASSERT_FALSE(change.holds(savedValue(home, change.key))) << change.what << " was written before the signal";
    app.signal(SIGINT);
    EXPECT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");
    const auto defaults = savedSettings(home);
    ASSERT_TRUE(defaults.is_object()) << slurp(home.path / "config" / "tuftkins" / "defaults.json");
    EXPECT_TRUE(change.holds(defaults.value(change.key, nlohmann::json())))
        << change.what << " was not saved: " << defaults.dump();
    EXPECT_EQ(defaults.at("roster"), (nlohmann::json{"kindlet", "flurrie", "dandelet"}));
    EXPECT_TRUE(defaults.at("moss.v1").is_number());
}

// A log-out without a session manager takes the X server away, and Qt's X11
// plugin ends the program itself: the records are saved all the same, with
// the coding session still running.
TEST(EndToEnd, WhenTheXServerGoesTheRecordsAndTheRunningSessionAreSaved)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "") << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    Home home;
    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    // The real panels on the X server; the platform's D-Bus library keeps a
    // buffer to the end, which the leak check would report.
    RunningApp app(home, {"--spawn", "kindlet"}, {"DISPLAY=" + display.name(), "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitForControl(app)) << "no control interface: " << slurp(home.path / "stderr.txt");

    // A session as the agent's hooks start it, still at work at the log-out.
    EXPECT_NE(postControl("claude?event=start&session=e2e-logout&project=tuftproj").find("\"ok\":true"),
              std::string::npos);
    EXPECT_NE(postControl("claude?event=tool&session=e2e-logout&tool=Edit").find("\"ok\":true"), std::string::npos);
    const UnwrittenChange change = changeARecordWithoutWritingIt(home);
    ASSERT_FALSE(change.holds(savedValue(home, change.key))) << change.what << " was written before the log-out";

    display.endServer();
    app.waitForExit();
    const std::string err = slurp(home.path / "stderr.txt");
    EXPECT_NE(err.find("The X11 connection broke"), std::string::npos) << err;
    const auto defaults = savedSettings(home);
    ASSERT_TRUE(defaults.is_object()) << err;
    EXPECT_TRUE(change.holds(defaults.value(change.key, nlohmann::json())))
        << change.what << " was not saved: " << defaults.dump() << err;
    const auto sessions = defaults.value("sessions.v1", nlohmann::json::array());
    EXPECT_TRUE(std::any_of(sessions.begin(), sessions.end(),
                            [](const nlohmann::json& s) { return s.value("session", "") == "e2e-logout"; }))
        << sessions.dump() << err;
}

// A settings file that is there but cannot be read (here a link into a volume
// not mounted yet) is left as it is: the program says so, runs from the last
// good copy, and its quit names what it could not save and fails.
TEST(EndToEnd, AnUnreadableSettingsFileIsToldLeftAloneAndTheQuitNamesWhatIsLost)
{
    Home home;
    const fs::path folder = home.path / "config" / "tuftkins";
    fs::create_directories(folder);
    const fs::path volume = home.path / "volume" / "defaults.json";
    fs::create_symlink(volume, folder / "defaults.json");
    const std::string lastGood = R"({"roster":["flurrie"]})";
    std::ofstream(folder / "defaults.json.last-good") << lastGood;

    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    RunningApp app(home, {}, {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitForControl(app)) << "no control interface: " << slurp(home.path / "stderr.txt");
    const auto status = statusOfApp();
    EXPECT_EQ(status.value("tuftkins", nlohmann::json()), (nlohmann::json{"flurrie"})) << status.dump();
    EXPECT_EQ(status.value("saveError", "").rfind("the settings file cannot be read: ", 0), 0u) << status.dump();
    EXPECT_NE(postControl("grove/feed?tasks=3").find("\"ok\":true"), std::string::npos);

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 1);
    const std::string err = slurp(home.path / "stderr.txt");
    EXPECT_NE(err.find("cannot read the settings file " + (folder / "defaults.json").string()), std::string::npos)
        << err;
    const auto lastLine = err.substr(err.rfind('\n', err.size() - 2) + 1);
    EXPECT_EQ(lastLine.rfind("Tuftkins: quit without saving these changes to ", 0), 0u) << err;
    EXPECT_NE(lastLine.find("grove.v1"), std::string::npos) << lastLine;
    EXPECT_EQ(fs::read_symlink(folder / "defaults.json"), volume);
    EXPECT_FALSE(fs::exists(home.path / "volume"));
    EXPECT_EQ(slurp(folder / "defaults.json.last-good"), lastGood);
}

// One troupe per store, whatever a `sudo tuftkins` left in the config folder,
// whether or not a start has the session's runtime folder.
TEST(EndToEnd, OneTroupePerStoreWithOrWithoutTheSessionsFolder)
{
    Home home;
    // Root's lock file, as an earlier lock beside the records was: nobody else may open it.
    fs::create_directories(home.path / "config" / "tuftkins" / "running.lock");
    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    const std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
    RunningApp first(home, {"--spawn", "kindlet"}, env);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitForControl(first)) << "no control interface: " << slurp(home.path / "stderr.txt");
    RunningApp second(home, {}, env, "second-");
    EXPECT_EQ(second.waitForExit(), 0);
    const std::string running = "Tuftkins is already running (process " + std::to_string(first.pid()) + ")";
    EXPECT_EQ(slurp(home.path / "second-stderr.txt").rfind(running, 0), 0u)
        << slurp(home.path / "second-stderr.txt");

    // A start of the same store whose runtime folder cannot be used (`su`,
    // cron or ssh, a folder others may write) still finds the first by the
    // store's lock, and never runs a second troupe on it.
    const fs::path open = home.path / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    RunningApp elsewhere(home, {}, {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + open.string()}, "elsewhere-");
    EXPECT_EQ(elsewhere.waitForExit(), 0) << slurp(home.path / "elsewhere-stderr.txt");
    EXPECT_EQ(slurp(home.path / "elsewhere-stderr.txt").rfind(running, 0), 0u)
        << slurp(home.path / "elsewhere-stderr.txt");
    EXPECT_FALSE(fs::exists(open / "tuftkins.lock"));
    EXPECT_TRUE(first.running());
}

TEST(EndToEnd, AHighWindowGetsAChestAndASummitClimb)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xterm"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    // The offscreen platform gives the program one 800 x 800 screen at the
    // display's top left: this terminal's top is 420 points above its floor,
    // high enough for a chest and a summit, low enough to climb to.
    ASSERT_GT(display.start({"xterm", "-geometry", "50x10+100+380"}), 0);

    // Two creatures: one of them may take up a hobby and be busy with it for
    // minutes, but only one at a time does, so the other is free to go.
    Home home;
    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    RunningApp app(home, {"--spawn", "kindlet,flurrie"},
                   {"QT_QPA_PLATFORM=offscreen", "DISPLAY=" + display.name()});
    ASSERT_TRUE(app.started());

    // The creatures land (on the floor, or on a corner branch above the
    // terminal); meanwhile the terminal is sensed.
    nlohmann::json status;
    ASSERT_TRUE(waitForLandedTroupe(app, status, 2)) << status.dump() << slurp(home.path / "stderr.txt");

    // Then the chest finds its window and the creature a route to it. A
    // creature up on a high corner branch has no summit above it; it sets out
    // for the chest on its own when it next decides.
    const auto ok = [](const std::string& reply) { return reply.find("\"ok\":true") != std::string::npos; };
    std::string chest;
    std::string expedition;
    const bool underWay = waitUntil(
        [&] {
            if (!app.running())
                return true;
            if (!ok(chest))
                chest = postControl("chest");
            if (ok(chest) && chest.find("\"expedition\":true") == std::string::npos && !ok(expedition))
                expedition = postControl("expedition");
            status = statusOfApp();
            return status.is_object() && status.value("chests", nlohmann::json::array()).size() == 1 &&
                   !status.value("expeditions", nlohmann::json::array()).empty();
        },
        generousDeadline, std::chrono::milliseconds(250));
    ASSERT_TRUE(app.running()) << slurp(home.path / "stderr.txt");
    EXPECT_EQ(chest.rfind(R"({"ok":true,"chest":1,"expedition":)", 0), 0u) << chest << slurp(home.path / "stderr.txt");
    // The chest run or the summit climb is under way, and the status lists it.
    EXPECT_TRUE(underWay) << status.dump() << chest << expedition;

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");
}

TEST(EndToEnd, WithoutADisplayItSaysSoInOneLineAndFails)
{
    Home home;
    RunningApp app(home, {}, {});
    ASSERT_TRUE(app.started());
    EXPECT_EQ(app.waitForExit(), 1);
    const std::string err = slurp(home.path / "stderr.txt");
    EXPECT_NE(err.find("no X display"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(EndToEnd, HelpAndVersionPrintAndEndWithoutATroupeAndAnUnknownOptionIsAnError)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"--help"}, 0, "Usage: tuftkins ", ""},
        {{"--version"}, 0, "tuftkins ", ""},
        {{"--bogus"}, 2, "", "tuftkins: unknown option --bogus\nUsage: tuftkins "},
        {{"--spawn"}, 2, "", "tuftkins: --spawn needs a list of species\nUsage: tuftkins "},
    };
    for (const Case& c : cases) {
        Home home;
        RunningApp app(home, c.arguments, {"QT_QPA_PLATFORM=offscreen"});
        ASSERT_TRUE(app.started());
        EXPECT_EQ(app.waitForExit(), c.status) << c.arguments.front();
        const std::string out = slurp(home.path / "stdout.txt");
        const std::string err = slurp(home.path / "stderr.txt");
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << c.arguments.front() << ": " << out;
        EXPECT_EQ(c.out.empty(), out.empty()) << c.arguments.front() << ": " << out;
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << c.arguments.front() << ": " << err;
        EXPECT_EQ(c.err.empty(), err.empty()) << c.arguments.front() << ": " << err;
        // Nothing of the user's was read or made.
        EXPECT_FALSE(fs::exists(home.path / "config")) << c.arguments.front();
    }
}

TEST(EndToEnd, ASecondStartOfTheSameHomeHandsOverItsLinkAndLeavesOneTroupe)
{
    Home home;
    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    const std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
    RunningApp first(home, {"--spawn", "kindlet"}, env);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitForControl(first)) << "no control interface: " << slurp(home.path / "stderr.txt");
    const std::string running = "Tuftkins is already running (process " + std::to_string(first.pid()) + ")";

    // Given a link and a troupe of its own, it hands the link to the running
    // troupe, says that it leaves the troupe as it is, and ends.
    ASSERT_TRUE(statusOfApp().at("hidden").is_null());
    RunningApp second(home, {"--spawn", "flurrie", "tuftkins://hide"}, env, "second-");
    EXPECT_EQ(second.waitForExit(), 0) << slurp(home.path / "second-stderr.txt");
    EXPECT_EQ(slurp(home.path / "second-stderr.txt"), running + "; --spawn is ignored\n" + running + "; it took the link\n");
    nlohmann::json status;
    EXPECT_TRUE(waitUntil([&] {
        status = statusOfApp();
        return status.is_object() && !status.at("hidden").is_null();
    })) << status.dump();

    // Given nothing, it says that one runs.
    RunningApp third(home, {}, env, "third-");
    EXPECT_EQ(third.waitForExit(), 0) << slurp(home.path / "third-stderr.txt");
    EXPECT_EQ(slurp(home.path / "third-stderr.txt"), running + "\n");
    EXPECT_EQ(slurp(home.path / "third-stdout.txt"), "");

    // A link the running troupe refuses: said, with its reason, and a failure.
    RunningApp refused(home, {"tuftkins://claude?event=stop"}, env, "refused-");
    EXPECT_EQ(refused.waitForExit(), 1) << slurp(home.path / "refused-stderr.txt");
    EXPECT_EQ(slurp(home.path / "refused-stderr.txt"),
              running + ", but it refused the link: refused the link command \"claude\": links may only show things "
                        "or start an animation\n");

    ASSERT_TRUE(first.running());
    status = statusOfApp();
    ASSERT_TRUE(status.is_object());
    EXPECT_EQ(status.at("tuftkins"), (nlohmann::json{"kindlet"})) << status.dump();

    // A troupe that crashed leaves its lock file behind, and keeps no start out.
    first.signal(SIGKILL);
    EXPECT_EQ(first.waitForExit(), 128 + SIGKILL);
    ASSERT_TRUE(fs::exists(home.path / "tuftkins.lock"));
    RunningApp after(home, {}, env, "after-");
    ASSERT_TRUE(waitForControl(after)) << "no control interface: " << slurp(home.path / "after-stderr.txt");
    after.signal(SIGTERM);
    EXPECT_EQ(after.waitForExit(), 0) << slurp(home.path / "after-stderr.txt");
    // The only troupe that ever ran here is the first one's.
    EXPECT_EQ(savedValue(home, "roster"), (nlohmann::json{"kindlet"}));
}

// A listener on the control port that the test holds while it likes.
class PortHolder {
public:
    PortHolder() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // The connections of the test before may be waiting out their time on the port.
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(47920);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        holding_ =
            ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0;
    }
    ~PortHolder() { release(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool holding() const { return holding_; }
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        holding_ = false;
    }

private:
    int fd_;
    bool holding_ = false;
};

TEST(EndToEnd, WithItsPortHeldItSaysSoAtOnceAndListensOnceThePortIsFree)
{
    Home home;
    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    PortHolder holder;
    ASSERT_TRUE(holder.holding());
    RunningApp app(home, {}, {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(app.started());
    const auto said = [&home](const std::string& what) {
        return slurp(home.path / "stderr.txt").find(what) != std::string::npos;
    };
    EXPECT_TRUE(waitUntil([&] { return !app.running() || said("Tuftkins control channel unavailable: "); }));
    ASSERT_TRUE(app.running()) << slurp(home.path / "stderr.txt");
    EXPECT_TRUE(said("(127.0.0.1:47920); trying again every 3 s")) << slurp(home.path / "stderr.txt");

    holder.release();
    ASSERT_TRUE(waitForControl(app)) << "no control interface: " << slurp(home.path / "stderr.txt");
    EXPECT_TRUE(said("Tuftkins control channel listening on 127.0.0.1:47920")) << slurp(home.path / "stderr.txt");
    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");
}

TEST(EndToEnd, TheDemoPlaysBesideTheTerminalAndQuittingMidDemoKeepsTheUsersTrees)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xterm"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    // On the offscreen platform's 800 x 800 screen: 300 points free above
    // the terminal and room on both sides.
    ASSERT_GT(display.start({"xterm", "-geometry", "80x20+100+300"}), 0);

    Home home;
    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    RunningApp app(home, {"--spawn", "kindlet"}, {"QT_QPA_PLATFORM=offscreen", "DISPLAY=" + display.name()});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitForControl(app)) << slurp(home.path / "stderr.txt");

    std::string reply;
    ASSERT_TRUE(waitUntil(
        [&] {
            reply = postControl("demo?seconds=20");
            return !app.running() || reply.find("\"ok\":true") != std::string::npos;
        },
        generousDeadline, std::chrono::milliseconds(250)))
        << reply;
    EXPECT_EQ(reply.rfind(R"({"ok":true,"seconds":20,"region":")", 0), 0u) << reply;
    // The demo's tree for "Tuftkins" stands in the world meanwhile.
    nlohmann::json status;
    EXPECT_TRUE(waitUntil([&] {
        status = statusOfApp();
        return status.is_object() && !status.value("trees", nlohmann::json::array()).empty();
    })) << status.dump();
    // A second demo is refused while this one runs.
    EXPECT_NE(postControl("demo?seconds=20").find(R"("ok":false)"), std::string::npos);

    // Quitting now stores the user's own (empty) book, not the demo's tree.
    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");
    const nlohmann::json book = savedValue(home, "bonsai.v1");
    ASSERT_TRUE(book.is_object()) << savedSettings(home).dump();
    EXPECT_EQ(book.value("trees", nlohmann::json::array()), nlohmann::json::array()) << book.dump();
}

TEST(EndToEnd, WithoutADisplayTheRenderModesWriteTheirPicturesAndEndWell)
{
    Home home;
    const fs::path art = home.path / "art";
    const fs::path shots = home.path / "shots";
    {
        RunningApp app(home, {"--render-art", art.string(), "--render-showcase", shots.string()}, {});
        ASSERT_TRUE(app.started());
        EXPECT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");
    }
    EXPECT_TRUE(fs::exists(art / "islands.png"));
    EXPECT_TRUE(fs::exists(art / "grove.png"));
    EXPECT_FALSE(fs::exists(shots));
    {
        RunningApp app(home, {"--render-showcase", shots.string()}, {});
        ASSERT_TRUE(app.started());
        EXPECT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");
    }
    for (const char* name : {"hero.png", "hero-dusk.png", "props.png"})
        EXPECT_TRUE(fs::exists(shots / name)) << name;
}

// Runs one hook command of the installed settings the way the agent does: by
// a shell, in the project, with the event's JSON on standard input.
int runAgentHook(const Home& home, const fs::path& project, const std::string& command, const nlohmann::json& input)
{
    const fs::path in = home.path / "hook-input.json";
    std::ofstream(in) << input.dump();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::clearenv();
        ::setenv("PATH", "/usr/bin:/bin", 1);
        ::setenv("HOME", home.path.c_str(), 1);
        ::setenv("CLAUDE_PROJECT_DIR", project.c_str(), 1);
        if (!std::freopen(in.c_str(), "r", stdin) || ::chdir(project.c_str()) != 0)
            ::_exit(97);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(98);
    }
    return waitForExit(pid);
}

// Installs the agent's hooks the one way the README gives, with this home as
// the user's; the settings the installer wrote, or a discarded value.
nlohmann::json installAgentHooks(const Home& home)
{
    const fs::path source = TUFTKINS_SOURCE_DIR;
    const pid_t install = ::fork();
    if (install == 0) {
        ::setenv("HOME", home.path.c_str(), 1);
        ::execl("/usr/bin/python3", "python3", (source / "Integrations/claude-code/install.py").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(98);
    }
    if (waitForExit(install) != 0)
        return nlohmann::json::value_t::discarded;
    return nlohmann::json::parse(slurp(home.path / ".claude" / "settings.json"), nullptr, false);
}

// The shell command the installed settings run for one of the agent's events.
std::string hookCommand(const nlohmann::json& settings, const std::string& event)
{
    return settings.at("hooks").at(event).at(0).at("hooks").at(0).at("command").get<std::string>();
}

TEST(EndToEnd, TheShippedAgentHooksRunASessionInTheApp)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "python3"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    Home home;
    const fs::path project = home.path / "tuftproj";
    fs::create_directories(project);

    const auto settings = installAgentHooks(home);
    ASSERT_TRUE(settings.is_object()) << "the hooks did not install";
    const auto command = [&](const std::string& event) { return hookCommand(settings, event); };

    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    RunningApp app(home, {"--spawn", "kindlet"}, {"QT_QPA_PLATFORM=offscreen", "DISPLAY=" + display.name()});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitForControl(app)) << "no control interface: " << slurp(home.path / "stderr.txt");

    // Recorded shapes of the agent's events, with fields this version does not know.
    const nlohmann::json base{{"session_id", "e2e-1"}, {"transcript_path", "/tmp/t.jsonl"}, {"cwd", project.string()},
                              {"permission_mode", "default"}, {"future_field", {1, 2}}};
    const auto event = [&](const std::string& name, nlohmann::json extra) {
        extra.update(base);
        extra["hook_event_name"] = name;
        return runAgentHook(home, project, command(name), extra);
    };
    ASSERT_EQ(event("SessionStart", {{"source", "startup"}, {"model", "m"}}), 0);
    EXPECT_EQ(event("UserPromptSubmit", {{"prompt", "fix it; rm -rf / $(x) `y`"}}), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(event("PostToolUse", {{"tool_name", "Edit"},
                                        {"tool_input", {{"file_path", "a.c"}, {"old_string", "x"}, {"new_string", "y"}}},
                                        {"tool_response", {{"success", true}}}, {"tool_use_id", "t"}}),
                  0);
    EXPECT_EQ(event("PostToolUse", {{"tool_name", "Bash"}, {"tool_input", {{"command", "cd build && ctest -j3"}}},
                                    {"tool_response", {{"stdout", "ok"}}}}),
              0);
    EXPECT_EQ(event("PostToolUseFailure", {{"tool_name", "Bash"}, {"tool_input", {{"command", "false"}}},
                                           {"error", "Exit code 1"}, {"is_interrupt", false}}),
              0);
    EXPECT_EQ(event("Notification", {{"message", "Claude needs your permission"}, {"title", "t"},
                                     {"notification_type", "permission_prompt"}}),
              0);
    EXPECT_EQ(event("SubagentStart", {{"agent_id", "a"}, {"agent_type", "x"}}), 0);
    // The helper's own tool call returns after it ended: it is not counted again.
    EXPECT_EQ(event("PostToolUse", {{"tool_name", "Task"}, {"tool_input", {{"prompt", "p"}}}}), 0);
    EXPECT_EQ(event("SubagentStop", {{"agent_id", "a"}, {"agent_type", "x"}, {"last_assistant_message", "ok"}}), 0);
    EXPECT_EQ(event("Stop", {{"stop_hook_active", false}, {"last_assistant_message", "## Done: all 12 tests pass"}}), 0);

    // A hook gives up waiting for the answer after a second, so on a busy
    // machine the program may still be working through the last events.
    nlohmann::json status;
    EXPECT_TRUE(waitUntil([&] {
        status = statusOfApp();
        return !app.running() || (status.is_object() && status.value("claude", nlohmann::json::array()).size() == 1 &&
                                  status["claude"][0].value("phase", "") == "finished");
    })) << status.dump();
    ASSERT_EQ(status.at("claude").size(), 1u) << status.dump();
    EXPECT_EQ(status.at("claude").at(0).at("label"), "tuftproj");
    EXPECT_EQ(status.at("claude").at(0).at("blocks"), 10);
    EXPECT_EQ(status.at("claude").at(0).at("phase"), "finished");

    EXPECT_EQ(event("SessionEnd", {{"reason", "prompt_input_exit"}}), 0);
    app.signal(SIGTERM);
    ASSERT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");

    const auto defaults = nlohmann::json::parse(slurp(home.path / "config" / "tuftkins" / "defaults.json"));
    ASSERT_EQ(defaults.at("sessions.v1").size(), 1u);
    const auto& record = defaults.at("sessions.v1").at(0);
    EXPECT_EQ(record.at("session"), "e2e-1");
    EXPECT_EQ(record.at("project"), "tuftproj");
    // The test run and the helper.
    EXPECT_EQ(record.at("minutes").at(0), (nlohmann::json{{"edits", 10}, {"tools", 2}, {"fails", 1}}));
    EXPECT_EQ(record.at("tasks").size(), 1u);
    EXPECT_EQ(record.at("testsPassed").size(), 1u);
    EXPECT_EQ(record.at("attention"), 1);
    EXPECT_EQ(record.at("helpers"), 1);
    EXPECT_TRUE(defaults.at("claude.lastSeen").is_number());
    EXPECT_EQ(defaults.at("creations.v1").begin()->at("garden"), 1);

    // Ten edits are worth a recap card: a 1200 x 675 PNG in the pictures folder.
    const fs::path sessions = home.path / "Pictures" / "Tuftkins" / "Sessions";
    std::vector<fs::path> cards;
    if (fs::is_directory(sessions))
        for (const auto& entry : fs::directory_iterator(sessions))
            cards.push_back(entry.path());
    ASSERT_EQ(cards.size(), 1u) << slurp(home.path / "stderr.txt");
    EXPECT_TRUE(cards[0].filename().string().starts_with("Session tuftproj ")) << cards[0];
    const std::string png = slurp(cards[0]);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto be32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 1200u);
    EXPECT_EQ(be32(20), 675u);

    // With the app gone, a hook still exits 0 at once and the agent goes on.
    EXPECT_EQ(event("Stop", {{"stop_hook_active", false}}), 0);
}

// ---- The pointer on the running overlay ----

// One xdotool command on the test's display; its output, or nothing.
std::optional<std::string> xdotool(XvfbDisplay& display, std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    return display.output(args);
}

std::optional<std::uint32_t> windowNumber(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    try {
        return static_cast<std::uint32_t>(std::stoul(*text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// How many pixels of the screen's rectangle have red, green and blue all at
// `level` or more.
int pixelsAtLeast(XvfbDisplay& display, int x, int y, int w, int h, int level)
{
    const auto text = display.output({"import", "-window", "root", "-crop",
                                      std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                                          std::to_string(y),
                                      "-depth", "8", "txt:-"});
    if (!text)
        return -1;
    int n = 0;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        int r = 0, g = 0, b = 0;
        const auto open = line.find(": (");
        if (open != std::string::npos && std::sscanf(line.c_str() + open, ": (%d,%d,%d", &r, &g, &b) == 3 &&
            r >= level && g >= level && b >= level)
            ++n;
    }
    return n;
}

// How many pixels of the screen's rectangle are near white: a speech bubble
// over the dark root window.
int brightPixels(XvfbDisplay& display, int x, int y, int w, int h)
{
    return pixelsAtLeast(display, x, y, w, h, 235);
}

// The creature's place in the status, screen coordinates of its feet.
struct Spot {
    int x = 0;
    int y = 0;
    bool operator==(const Spot&) const = default;
};

std::optional<Spot> creatureSpot(const nlohmann::json& status, std::size_t i)
{
    if (!status.is_object() || !status.contains("who") || status["who"].size() <= i)
        return std::nullopt;
    return Spot{status["who"][i].value("x", 0), status["who"][i].value("y", 0)};
}

// Presses on a creature the way a user does: the pointer goes onto its body,
// and once the overlay has had a moment to take the pointer there (the next
// poll, when the creature is still in that place), the button is clicked.
// Until `done` holds, it tries again wherever the creature has gone.
bool clickCreatureUntil(XvfbDisplay& display, RunningApp& app, std::size_t who, int clicks,
                        const std::function<bool(const nlohmann::json&)>& done, nlohmann::json& status)
{
    std::optional<Spot> aimed;
    return waitUntil(
               [&] {
                   if (!app.running())
                       return true;
                   status = statusOfApp();
                   if (done(status))
                       return true;
                   const auto spot = creatureSpot(status, who);
                   if (!spot)
                       return false;
                   // The middle of a sprite some 86 points tall.
                   const std::string x = std::to_string(spot->x), y = std::to_string(spot->y - 35);
                   if (aimed == spot)
                       xdotool(display, {"click", "--repeat", std::to_string(clicks), "--delay", "60", "1"});
                   else
                       xdotool(display, {"mousemove", x, y});
                   aimed = spot;
                   return false;
               },
               generousDeadline, std::chrono::milliseconds(400)) &&
           app.running();
}

// Starts openbox on `display`; true once it manages the screen. A loaded
// machine has now and then lost the window manager at start: one more try
// before giving up.
bool startWindowManager(XvfbDisplay& display)
{
    const auto managed = [&] {
        const auto wm = display.output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
        return wm && wm->find("window id") != std::string::npos;
    };
    pid_t openbox = display.start({"openbox", "--sm-disable"});
    if (openbox <= 0)
        return false;
    if (!waitUntil(managed, std::chrono::seconds(30))) {
        display.stop(openbox);
        display.start({"openbox", "--sm-disable"});
    }
    return waitUntil(managed);
}

TEST(EndToEnd, OnTheRunningOverlayADoubleClickGreetsAHoverTellsAndAClickRaisesTheTerminal)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "python3", "xterm", "xdotool", "openbox", "xprop", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    ASSERT_TRUE(startWindowManager(display)) << "openbox did not start";

    Home home;
    const fs::path project = home.path / "tuftproj";
    fs::create_directories(project);
    const auto settings = installAgentHooks(home);
    ASSERT_TRUE(settings.is_object()) << "the hooks did not install";

    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    // The real panels on the X server: no offscreen platform. The platform's
    // D-Bus library keeps a buffer to the end, which the leak check would
    // turn into a failed exit.
    RunningApp app(home, {"--spawn", "kindlet"}, {"DISPLAY=" + display.name(), "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(app.started());
    nlohmann::json status;
    ASSERT_TRUE(waitForLandedTroupe(app, status)) << status.dump() << slurp(home.path / "stderr.txt");

    // A double click: the creature greets (it waves while its bubble shows).
    EXPECT_TRUE(clickCreatureUntil(display, app, 0, 2,
                                   [](const nlohmann::json& s) {
                                       return s.is_object() && s.contains("who") && s["who"].size() == 1 &&
                                              s["who"][0].value("activity", "") == "wave";
                                   },
                                   status))
        << status.dump() << slurp(home.path / "stderr.txt");

    // A coding session in a terminal, asked to work: the hooks run below the
    // xterm, so the app finds the terminal's window and the creature works on
    // its top.
    const fs::path input = home.path / "start.json";
    std::ofstream(input) << nlohmann::json{{"session_id", "e2e-click"}, {"cwd", project.string()},
                                           {"hook_event_name", "SessionStart"}, {"source", "startup"}}
                                .dump();
    const fs::path prompt = home.path / "prompt.json";
    std::ofstream(prompt) << nlohmann::json{{"session_id", "e2e-click"}, {"cwd", project.string()},
                                            {"hook_event_name", "UserPromptSubmit"}, {"prompt", "go"}}
                                 .dump();
    const std::string inTerminal = "export HOME='" + home.path.string() + "'; cd '" + project.string() + "' && { " +
                                   hookCommand(settings, "SessionStart") + "; } < '" + input.string() + "'; { " +
                                   hookCommand(settings, "UserPromptSubmit") + "; } < '" + prompt.string() +
                                   "'; exec sleep 100000";
    ASSERT_GT(display.start({"xterm", "-title", "tuftterm", "-geometry", "80x24+300+300", "-e", "sh", "-c", inTerminal}),
              0);
    std::optional<std::uint32_t> terminal;
    ASSERT_TRUE(waitUntil([&] {
        terminal = windowNumber(xdotool(display, {"search", "--name", "^tuftterm$"}));
        return terminal.has_value();
    })) << "the terminal did not show";
    const bool working = waitUntil(
        [&] {
            status = statusOfApp();
            return !app.running() ||
                   (status.is_object() && status.value("claude", nlohmann::json::array()).size() == 1 &&
                    status["claude"][0].value("window", nlohmann::json()) == *terminal &&
                    status["claude"][0].value("phase", "") == "working" && status["who"][0].value("grounded", false));
        },
        generousDeadline, std::chrono::milliseconds(250));
    ASSERT_TRUE(working && app.running()) << status.dump() << slurp(home.path / "stderr.txt");

    // Another window in front of the terminal (below the worker's place on
    // its top) takes the focus.
    ASSERT_GT(display.start({"xterm", "-title", "cover", "-geometry", "60x10+360+420"}), 0);
    std::optional<std::uint32_t> cover;
    ASSERT_TRUE(waitUntil([&] {
        cover = windowNumber(xdotool(display, {"search", "--name", "^cover$"}));
        return cover && windowNumber(xdotool(display, {"getactivewindow"})) == cover;
    })) << "the covering window did not come to the front";

    // Resting the pointer on the worker shows its job in a bubble above it.
    const auto worker = creatureSpot(status, 0);
    ASSERT_TRUE(worker);
    // The bubble's body sits some 115 to 145 points above the feet.
    const int bubbleTop = std::max(0, worker->y - 160);
    // What the worker said on starting fades first (on a loaded machine it
    // may still be up): the text that follows must be the hover's.
    EXPECT_TRUE(waitUntil([&] { return brightPixels(display, worker->x - 60, bubbleTop, 120, 50) == 0; }))
        << "a bubble before the hover that never faded";
    xdotool(display, {"mousemove", std::to_string(worker->x), std::to_string(worker->y - 35)});
    EXPECT_TRUE(waitUntil([&] { return brightPixels(display, worker->x - 60, bubbleTop, 120, 50) > 1000; }))
        << "no hover text over the worker at " << worker->x << "," << worker->y;

    // A click on the worker brings its terminal back to the front.
    EXPECT_TRUE(clickCreatureUntil(display, app, 0, 1,
                                   [&](const nlohmann::json&) {
                                       return windowNumber(xdotool(display, {"getactivewindow"})) == terminal;
                                   },
                                   status))
        << status.dump() << slurp(home.path / "stderr.txt");

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");
}

// ---- A coding session beside its terminal, on the screen ----

// A rectangle of the screen, in X's coordinates (top left, y down).
struct Area {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// One pixel of a read area: where it is and its colour as 0xRRGGBB.
struct Pixel {
    int x = 0;
    int y = 0;
    std::uint32_t rgb = 0;
};

// The screen's pixels read straight from the X server: quick enough to catch
// a particle that lives under a second, where a screenshot program takes
// longer than that just to start on a busy machine.
class ScreenPixels {
public:
    explicit ScreenPixels(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
    ~ScreenPixels() { xcb_disconnect(c_); }
    ScreenPixels(const ScreenPixels&) = delete;
    ScreenPixels& operator=(const ScreenPixels&) = delete;

    // The pixels of the part of `area` on the screen, row by row; none when
    // they cannot be read.
    std::vector<Pixel> read(Area area) const
    {
        if (xcb_connection_has_error(c_))
            return {};
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        // Xvfb keeps 24-bit colour in 32-bit pixels, blue first.
        bool fourBytes = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == screen->root_depth)
                fourBytes = f.data->bits_per_pixel == 32;
        if (!fourBytes || screen->root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return {};
        const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
        const int x1 = std::min(area.x + area.w, static_cast<int>(screen->width_in_pixels));
        const int y1 = std::min(area.y + area.h, static_cast<int>(screen->height_in_pixels));
        if (x1 <= x0 || y1 <= y0)
            return {};
        const int w = x1 - x0, h = y1 - y0;
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(c_,
                                xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                              static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0),
                                              static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), ~0u),
                                nullptr);
        std::vector<Pixel> out;
        if (reply && xcb_get_image_data_length(reply) == 4 * w * h) {
            const std::uint8_t* data = xcb_get_image_data(reply);
            out.reserve(static_cast<std::size_t>(w * h));
            for (int i = 0; i < w * h; ++i) {
                const std::uint8_t* p = data + 4 * i;
                out.push_back({x0 + i % w, y0 + i / w, static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0])});
            }
        }
        std::free(reply);
        return out;
    }

private:
    xcb_connection_t* c_;
};

// The pixels of `pixels` inside `area` whose colour is `rgb`.
std::vector<Pixel> ofColour(const std::vector<Pixel>& pixels, const Area& area, std::uint32_t rgb)
{
    std::vector<Pixel> found;
    for (const Pixel& p : pixels)
        if (p.rgb == rgb && area.contains(p.x, p.y))
            found.push_back(p);
    return found;
}

// Colours of the painted art, drawn pixel for pixel without smoothing.
namespace Painted {
// The plan board: a finished block's glowing stone, one 3 x 3 square per block.
constexpr std::uint32_t planGlow = 0xF7FF9C;
constexpr std::uint32_t planStone = 0xB8B3A6;
// The window box's lavender flowers along its front.
constexpr std::uint32_t boxFlower = 0xB98CFF;
// The pod's wooden body and its lit top.
constexpr std::uint32_t podBody = 0xC98B4A;
constexpr std::uint32_t podLight = 0xE0B070;
}  // namespace Painted

// A pixel of the chore's little heart (0xFF8FA8), also while it fades in or
// out over the dark root: red leads, green and blue in the heart's shares.
bool heartColoured(std::uint32_t rgb)
{
    const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r >= 60 && std::abs(g / r - 143.0 / 255) < 0.06 && std::abs(b / r - 168.0 / 255) < 0.06;
}

// The program beside a terminal in which a coding session runs through the
// shipped hooks, on a desktop with a window manager: the terminal's own
// process posts the session's start, a plan of 5 tasks with 2 done, six edits,
// two helpers and a passing test run.
class CodingSessionOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "python3", "xterm", "xdotool", "openbox", "xprop"}), "")
            << "not installed; the test command installs every program the tests use";
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        ASSERT_TRUE(startWindowManager(display)) << "openbox did not start";

        const fs::path project = home.path / "tuftproj";
        fs::create_directories(project);
        const auto settings = installAgentHooks(home);
        ASSERT_TRUE(settings.is_object()) << "the hooks did not install";

        ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
        // The real panels on the X server, as in the overlay tests above.
        app = std::make_unique<RunningApp>(
            home, std::vector<std::string>{"--spawn", "kindlet"},
            std::vector<std::string>{"DISPLAY=" + display.name(), "ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_TRUE(app->started());
        ASSERT_TRUE(waitForLandedTroupe(*app, status)) << status.dump() << slurp(home.path / "stderr.txt");
        ASSERT_TRUE(mossCleared());

        // The terminal's script: each event is one run of the installed hook
        // command with the event's JSON on standard input, as the agent runs
        // it. The start waits for the word of the test (a file), so that the
        // screen is read first without the session; the rest waits until the
        // worker has taken the session on.
        const nlohmann::json base{{"session_id", "e2e-screen"},
                                  {"transcript_path", "/tmp/t.jsonl"},
                                  {"cwd", project.string()},
                                  {"permission_mode", "default"}};
        std::string script = "export HOME='" + home.path.string() + "'; cd '" + project.string() + "' || exit 1; ";
        int n = 0;
        const auto event = [&](const std::string& name, nlohmann::json extra) {
            extra.update(base);
            extra["hook_event_name"] = name;
            const fs::path input = home.path / ("event-" + std::to_string(n++) + ".json");
            std::ofstream(input) << extra.dump();
            script += "{ " + hookCommand(settings, name) + "; } < '" + input.string() + "'; ";
        };
        const auto waitFor = [&](const fs::path& flag) {
            script += "while [ ! -e '" + flag.string() + "' ]; do sleep 0.1; done; ";
        };
        waitFor(startFlag());
        event("SessionStart", {{"source", "startup"}, {"model", "m"}});
        waitFor(goFlag());
        event("UserPromptSubmit", {{"prompt", "build the parser"}});
        for (int task = 1; task <= 5; ++task)
            event("TaskCreated", {{"task_id", std::to_string(task)}, {"task_subject", "Step " + std::to_string(task)}});
        for (int i = 0; i < 6; ++i)
            event("PostToolUse",
                  {{"tool_name", "Edit"},
                   {"tool_input",
                    {{"file_path", "src" + std::to_string(i) + ".c"}, {"old_string", "x"}, {"new_string", "y"}}},
                   {"tool_response", {{"success", true}}},
                   {"tool_use_id", "e" + std::to_string(i)}});
        for (const char* helper : {"h1", "h2"})
            event("SubagentStart", {{"agent_id", helper}, {"agent_type", "general-purpose"}});
        event("PostToolUse", {{"tool_name", "Bash"},
                              {"tool_input", {{"command", "cd build && ctest -j2"}}},
                              {"tool_response", {{"stdout", "100% tests passed"}}}});
        for (int task = 1; task <= 2; ++task)
            event("TaskCompleted",
                  {{"task_id", std::to_string(task)}, {"task_subject", "Step " + std::to_string(task)}});
        script += "exec sleep 100000";

        ASSERT_GT(
            display.start({"xterm", "-title", "tuftterm", "-geometry", "80x24+600+400", "-e", "sh", "-c", script}), 0);
        std::optional<std::uint32_t> terminal;
        ASSERT_TRUE(waitUntil([&] {
            terminal = windowNumber(xdotool(display, {"search", "--name", "^tuftterm$"}));
            return terminal.has_value();
        })) << "the terminal did not show";
        terminalID = *terminal;
        // Where the terminal's contents lie, once the window manager has framed it.
        ASSERT_TRUE(waitUntil([&] {
            const auto geometry = xdotool(display, {"getwindowgeometry", "--shell", std::to_string(terminalID)});
            if (!geometry)
                return false;
            std::istringstream lines(*geometry);
            std::string line;
            while (std::getline(lines, line)) {
                const auto value = [&](const char* key) {
                    return line.rfind(key, 0) == 0 ? std::optional<int>(std::atoi(line.c_str() + std::strlen(key)))
                                                   : std::nullopt;
                };
                if (const auto v = value("X="))
                    contents.x = *v;
                if (const auto v = value("Y="))
                    contents.y = *v;
                if (const auto v = value("WIDTH="))
                    contents.w = *v;
                if (const auto v = value("HEIGHT="))
                    contents.h = *v;
            }
            // Framed: the title bar pushes the contents down.
            return contents.w > 100 && contents.y > 400;
        })) << "the terminal was not framed";

        // The session's things show along the terminal's top and beside it.
        before = screen.read(around());
        ASSERT_FALSE(before.empty()) << "the screen cannot be read";

        std::ofstream(startFlag()) << "";
        ASSERT_TRUE(waitUntil(
                        [&] {
                            status = statusOfApp();
                            return !app->running() ||
                                   (status.is_object() && status.value("claude", nlohmann::json::array()).size() == 1 &&
                                    status["claude"][0].value("window", nlohmann::json()) == terminalID);
                        },
                        generousDeadline, std::chrono::milliseconds(250)) &&
                    app->running())
            << status.dump() << slurp(home.path / "stderr.txt");
        std::ofstream(goFlag()) << "";
        // A hook gives up waiting for the answer after a second, so on a busy
        // machine the program may still be working through the last events.
        ASSERT_TRUE(waitUntil(
                        [&] {
                            status = statusOfApp();
                            return !app->running() ||
                                   (status.is_object() && status.value("claude", nlohmann::json::array()).size() == 1 &&
                                    status["claude"][0].value("phase", "") == "working" &&
                                    status["claude"][0].value("blocks", 0) == 6 &&
                                    status["who"][0].value("grounded", false));
                        },
                        generousDeadline, std::chrono::milliseconds(250)) &&
                    app->running())
            << status.dump() << slurp(home.path / "stderr.txt");
        // Cleared again as the tests begin, however long the session took to
        // get here: within a test's deadline it cannot grow back to a carpet.
        ASSERT_TRUE(mossCleared());
    }

    void TearDown() override
    {
        if (app && app->running()) {
            app->signal(SIGTERM);
            EXPECT_EQ(app->waitForExit(), 0) << slurp(home.path / "stderr.txt");
        }
    }

    // The moss grows on the program's own clock: a fresh home starts with 45
    // minutes of it, a busy session adds about a minute every 20 s, and from
    // 10 minutes on it lays a carpet along each window top, over the window
    // box's front. How much of the box it hid depended on how long a busy
    // machine took to get there; without moss the box shows all it paints.
    static bool mossCleared() { return postControl("moss?minutes=0").find(R"("minutes":0,)") != std::string::npos; }

    fs::path startFlag() const { return home.path / "start-the-session"; }
    fs::path goFlag() const { return home.path / "the-worker-is-on-it"; }

    // The terminal's top and sides, with room above for what stands on it.
    Area around() const { return {contents.x - 160, contents.y - 200, contents.w + 320, 320}; }
    // Along the window's top edge, above its title bar.
    Area top() const { return {contents.x - 20, contents.y - 160, contents.w + 40, 160}; }
    // Left and right of the window, level with its top part.
    Area left() const { return {contents.x - 140, contents.y - 40, 130, 120}; }
    Area right() const { return {contents.x + contents.w + 10, contents.y - 40, 130, 120}; }

    XvfbDisplay display;
    Home home;
    ScreenPixels screen{display.name()};
    std::unique_ptr<RunningApp> app;
    std::uint32_t terminalID = 0;
    Area contents;
    std::vector<Pixel> before;
    nlohmann::json status;
};

TEST_F(CodingSessionOnScreen, TheWorkersWindowBoxThePlanBoardAndThePodShowAtTheTerminal)
{
    // None of the three was there before the session.
    for (const std::uint32_t colour : {Painted::planGlow, Painted::boxFlower, Painted::podBody})
        EXPECT_TRUE(ofColour(before, around(), colour).empty()) << std::hex << colour;

    std::vector<Pixel> now;
    std::size_t glow = 0, stone = 0, flowers = 0, pod = 0, podTop = 0;
    int glowSpan = 0;
    const bool shown = waitUntil(
        [&] {
            now = screen.read(around());
            const auto glowing = ofColour(now, top(), Painted::planGlow);
            glow = glowing.size();
            glowSpan = 0;
            if (!glowing.empty()) {
                const auto [least, most] = std::minmax_element(
                    glowing.begin(), glowing.end(), [](const Pixel& a, const Pixel& b) { return a.x < b.x; });
                glowSpan = most->x - least->x + 1;
            }
            stone = ofColour(now, top(), Painted::planStone).size();
            flowers = ofColour(now, top(), Painted::boxFlower).size();
            pod = ofColour(now, left(), Painted::podBody).size() + ofColour(now, right(), Painted::podBody).size();
            podTop = ofColour(now, left(), Painted::podLight).size() + ofColour(now, right(), Painted::podLight).size();
            // The board: two finished blocks of the five, each with its 3 x 3
            // glow, 18 points apart. The box's four flowers are 3 x 3 points
            // each, and at least one flower's worth shows: the worker may
            // stand in front of part of the box, and an end of it past the
            // window's corner behind the pod's branch.
            return glow == 18 && glowSpan == 21 && stone >= 36 && flowers >= 9 && pod >= 100 && podTop >= 20;
        },
        generousDeadline, std::chrono::milliseconds(250));
    EXPECT_TRUE(shown) << "plan glow " << glow << " over " << glowSpan << " px, stone " << stone << ", box flowers "
                       << flowers << ", pod " << pod << "/" << podTop << "; " << statusOfApp().dump() << "; moss "
                       << postControl("moss");
}

TEST_F(CodingSessionOnScreen, AClickOnTheWindowBoxDoesAChoreAndAHeartRisesFromTheBox)
{
    // The box's flowers along its front, away from the worker lying beside it.
    std::vector<Pixel> flowers;
    ASSERT_TRUE(waitUntil(
        [&] {
            flowers = ofColour(screen.read(around()), top(), Painted::boxFlower);
            return flowers.size() >= 9;
        },
        generousDeadline, std::chrono::milliseconds(250)))
        << "box flowers " << flowers.size() << "; " << statusOfApp().dump() << "; moss " << postControl("moss");
    const auto [leftmost, rightmost] =
        std::minmax_element(flowers.begin(), flowers.end(), [](const Pixel& a, const Pixel& b) { return a.x < b.x; });
    const int boxMiddle = (leftmost->x + rightmost->x) / 2;
    const int workerX = statusOfApp()["who"][0].value("x", 0);
    const Pixel aim = std::abs(leftmost->x - workerX) > std::abs(rightmost->x - workerX) ? *leftmost : *rightmost;
    // The heart rises from just above the box's top (its tallest plant's
    // room, 96 points above its bottom, which is 12 below the flowers).
    const Area heartRoom{boxMiddle - 24, aim.y - 160, 48, 100};
    const auto hearts = [&] {
        const auto pixels = screen.read(heartRoom);
        return std::count_if(pixels.begin(), pixels.end(), [](const Pixel& p) { return heartColoured(p.rgb); });
    };
    ASSERT_EQ(hearts(), 0) << "a heart before the click";

    // The pointer goes onto the box first, so the overlay takes the press;
    // a click whose heart was missed (or that came too early) is tried again.
    xdotool(display, {"mousemove", std::to_string(aim.x), std::to_string(aim.y)});
    long seen = 0;
    const bool heart = waitUntil(
        [&] {
            if (!app->running())
                return true;
            xdotool(display, {"mousemove", std::to_string(aim.x), std::to_string(aim.y)});
            xdotool(display, {"click", "1"});
            waitUntil([&] { return (seen = hearts()) >= 3; }, std::chrono::seconds(3), std::chrono::milliseconds(20));
            return seen >= 3;
        },
        generousDeadline, std::chrono::milliseconds(500));
    ASSERT_TRUE(app->running()) << slurp(home.path / "stderr.txt");
    EXPECT_TRUE(heart) << "no heart over the box at " << boxMiddle << "," << aim.y << "; " << statusOfApp().dump();
    // A chore for the user, and the session goes on.
    EXPECT_EQ(statusOfApp()["claude"][0].value("phase", ""), "working");
}

TEST(EndToEnd, TheHotKeyTakesTheTroupeOffTheScreenAndBringsItBack)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xdotool", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    Home home;
    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    // The real panels on the X server, as in the overlay test above.
    RunningApp app(home, {"--spawn", "kindlet"}, {"DISPLAY=" + display.name(), "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(app.started());
    nlohmann::json status;
    ASSERT_TRUE(waitForLandedTroupe(app, status)) << status.dump() << slurp(home.path / "stderr.txt");

    // Anything drawn on the dark root along the floor: the creature, the moss.
    const auto lit = [&] { return pixelsAtLeast(display, 0, 900, 1920, 180, 40); };
    ASSERT_TRUE(waitUntil([&] { return lit() > 100; })) << "nothing drawn";

    xdotool(display, {"key", "ctrl+alt+g"});
    EXPECT_TRUE(waitUntil([&] {
        status = statusOfApp();
        return status.is_object() && status.value("hidden", nlohmann::json()) == "manual" && lit() == 0;
    })) << status.dump() << " lit " << lit();

    xdotool(display, {"key", "ctrl+alt+g"});
    EXPECT_TRUE(waitUntil([&] {
        status = statusOfApp();
        return status.is_object() && status.value("hidden", nlohmann::json(0)).is_null() && lit() > 100;
    })) << status.dump() << " lit " << lit();

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");
}

// ---- The status menu on the running program ----

TEST(EndToEnd, StartWhenILogInChosenInTheOpenMenuWritesTheAutostartEntryAndChosenAgainRemovesIt)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xdotool", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    Home home;
    ASSERT_TRUE(controlPortFree()) << anotherAppHoldsThePort;
    RunningApp app(home, {"--spawn", "kindlet"}, {"DISPLAY=" + display.name(), "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitForControl(app)) << slurp(home.path / "stderr.txt");
    const fs::path entry = home.path / "config" / "autostart" / "tuftkins.desktop";

    // The light menu over the dark root, under the handle at the top right;
    // the Settings submenu opens to its left.
    const auto menuOpen = [&] { return pixelsAtLeast(display, 1600, 40, 300, 250, 200) > 20000; };
    const auto settingsOpen = [&] { return pixelsAtLeast(display, 1100, 220, 400, 230, 200) > 12000; };
    const auto chooseStartAtLogin = [&] {
        // There is no tray under Xvfb: a click on the handle opens the menu.
        if (!waitUntil(
                [&] {
                    if (!menuOpen())
                        xdotool(display, {"mousemove", "1910", "12", "click", "1"});
                    return menuOpen();
                },
                generousDeadline, std::chrono::seconds(2)))
            return false;
        // Add a Tuftkin, Send One Home, Send Everyone Home, Weather, the
        // three link offers, then Settings.
        xdotool(display, {"key", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right"});
        if (!waitUntil(settingsOpen))
            return false;
        // The seventh switch.
        xdotool(display, {"key", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
        return waitUntil([&] { return !menuOpen(); });
    };

    ASSERT_TRUE(chooseStartAtLogin());
    ASSERT_TRUE(waitUntil([&] { return fs::exists(entry); }));
    const std::string text = slurp(entry);
    EXPECT_NE(text.find("Exec=\"" + fs::canonical(TUFTKINS_PROGRAM).string() + "\"\n"), std::string::npos) << text;

    ASSERT_TRUE(chooseStartAtLogin());
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(entry); }));
    EXPECT_TRUE(app.running());

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << slurp(home.path / "stderr.txt");
}

}  // namespace
