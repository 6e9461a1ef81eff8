// Starts the real program headless with a temporary home, lets it run, asks
// its control interface for the status, ends it the way a session does
// (SIGTERM) and checks what it saved. These tests run one at a time: the
// control server's port is fixed.

#include "XvfbDisplay.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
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
// to files in the home.
pid_t start(const Home& home, const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::clearenv();
    ::setenv("PATH", "/usr/bin:/bin", 1);
    ::setenv("HOME", home.path.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home.path / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.path.c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    for (const auto& e : env)
        ::putenv(const_cast<char*>(e.c_str()));
    const std::string out = (home.path / "stdout.txt").string();
    const std::string err = (home.path / "stderr.txt").string();
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
        ::_exit(99);
    std::vector<char*> argv{const_cast<char*>(TUFTKINS_PROGRAM)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(TUFTKINS_PROGRAM, argv.data());
    ::_exit(98);
}

// The exit status, or -1 when the program has not ended within `seconds`.
int waitFor(pid_t pid, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// One request to the running program's control port; the whole answer, or
// empty when nothing listens.
std::string askControl(const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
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

TEST(EndToEnd, SpawnedCreaturesLiveOnAndTheRecordsAreSavedAtTermination)
{
    Home home;
    const pid_t pid = start(home, {"--spawn", "kindlet,flurrie"}, {"QT_QPA_PLATFORM=offscreen", "TUFTKINS_PERF=1"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "ended early: " << slurp(home.path / "stderr.txt");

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

    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, 20), 0) << slurp(home.path / "stderr.txt");

    const auto defaults = nlohmann::json::parse(slurp(home.path / "config" / "tuftkins" / "defaults.json"));
    EXPECT_EQ(defaults.at("roster"), (nlohmann::json{"kindlet", "flurrie"}));
    EXPECT_EQ(defaults.at("grove.v1").at("tasks"), 3);
    EXPECT_TRUE(defaults.at("bonsai.v1").is_object());
    // The moss is saved every 30 s while running: within 5 s only the
    // termination can have saved it.
    EXPECT_TRUE(defaults.at("moss.v1").is_number());
    EXPECT_EQ(defaults.at("house.pantry"), 6);
    EXPECT_EQ(defaults.at("house.care"), 4);
    EXPECT_EQ(slurp(home.path / "stdout.txt").find("[perf] cpu"), std::string::npos);  // under 10 s: no report yet
}

TEST(EndToEnd, AnInterruptSavesTheRecordsToo)
{
    Home home;
    const pid_t pid = start(home, {}, {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_GT(pid, 0);
    // The roster is stored once the launch is through, signal handling included.
    const fs::path file = home.path / "config" / "tuftkins" / "defaults.json";
    for (int i = 0; i < 300 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(file)) << slurp(home.path / "stderr.txt");
    ::kill(pid, SIGINT);
    EXPECT_EQ(waitFor(pid, 20), 0) << slurp(home.path / "stderr.txt");
    const auto defaults = nlohmann::json::parse(slurp(home.path / "config" / "tuftkins" / "defaults.json"));
    EXPECT_EQ(defaults.at("roster"), (nlohmann::json{"kindlet", "flurrie", "dandelet"}));
    EXPECT_TRUE(defaults.at("moss.v1").is_number());
}

// One POST to the control port; the answer's body, or the whole answer when
// it has none.
std::string postControl(const std::string& path)
{
    const std::string reply = askControl("POST /" + path +
                                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    const auto body = reply.find("\r\n\r\n");
    return body == std::string::npos ? reply : reply.substr(body + 4);
}

TEST(EndToEnd, AHighWindowGetsAChestAndASummitClimb)
{
    for (const char* program : {"Xvfb", "xterm"})
        if (!XvfbDisplay::installed(program))
            GTEST_SKIP() << program << " is not installed";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok());
    // The offscreen platform gives the program one 800 x 800 screen at the
    // display's top left: this terminal's top is 420 points above its floor,
    // high enough for a chest and a summit, low enough to climb to.
    ASSERT_GT(display.start({"xterm", "-geometry", "50x10+100+380"}), 0);

    Home home;
    const std::string displayVariable = "DISPLAY=" + display.name();
    const pid_t pid = start(home, {"--spawn", "kindlet"}, {"QT_QPA_PLATFORM=offscreen", displayVariable});
    ASSERT_GT(pid, 0);

    // The creature lands (on the floor, or on a corner branch above the
    // terminal) and the terminal is sensed; then the chest finds its window
    // and the creature a route to it.
    const auto landed = [] {
        const auto reply = askControl("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n\r\n");
        const auto doc = nlohmann::json::parse(reply.substr(std::min(reply.size(), reply.find("\r\n\r\n") + 4)),
                                               nullptr, false);
        return doc.is_object() && doc.contains("who") && doc["who"].size() == 1 &&
               doc["who"][0].value("grounded", false) && doc["who"][0].value("activity", "") != "land";
    };
    for (int i = 0; i < 60 && !landed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto ok = [](const std::string& reply) { return reply.find("\"ok\":true") != std::string::npos; };
    std::string chest;
    std::string expedition;
    const auto statusNow = [] {
        const auto reply = askControl("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n\r\n");
        return nlohmann::json::parse(reply.substr(std::min(reply.size(), reply.find("\r\n\r\n") + 4)), nullptr,
                                     false);
    };
    // A creature up on a high corner branch has no summit above it; it then
    // sets out for the chest on its own when it next decides.
    for (int i = 0; i < 120; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (!ok(chest))
            chest = postControl("chest");
        if (chest.find("\"expedition\":true") != std::string::npos)
            break;  // the creature went for the chest
        if (ok(chest) && ok(expedition = postControl("expedition")))
            break;
        if (const auto doc = statusNow(); doc.is_object() && !doc.value("expeditions", nlohmann::json::array()).empty())
            break;
    }
    EXPECT_EQ(chest.rfind(R"({"ok":true,"chest":1,"expedition":)", 0), 0u) << chest << slurp(home.path / "stderr.txt");
    const auto body = statusNow();
    ASSERT_TRUE(body.is_object());
    EXPECT_EQ(body.at("chests").size(), 1u) << body.dump();
    // The chest run or the summit climb is under way, and the status lists it.
    EXPECT_EQ(body.at("expeditions").size(), 1u) << body.dump() << chest << expedition;

    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, 20), 0) << slurp(home.path / "stderr.txt");
}

TEST(EndToEnd, WithoutADisplayItSaysSoInOneLineAndFails)
{
    Home home;
    const pid_t pid = start(home, {}, {});
    EXPECT_EQ(waitFor(pid, 20), 1);
    const std::string err = slurp(home.path / "stderr.txt");
    EXPECT_NE(err.find("no X display"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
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
    return waitFor(pid, 20);
}

nlohmann::json statusOfApp()
{
    const std::string reply = askControl("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n\r\n");
    const auto at = reply.find("\r\n\r\n");
    return at == std::string::npos ? nlohmann::json() : nlohmann::json::parse(reply.substr(at + 4), nullptr, false);
}

TEST(EndToEnd, TheShippedAgentHooksRunASessionInTheApp)
{
    if (!XvfbDisplay::installed("Xvfb") || !XvfbDisplay::installed("python3"))
        GTEST_SKIP() << "needs Xvfb and python3";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok());
    Home home;
    const fs::path source = TUFTKINS_SOURCE_DIR;
    const fs::path project = home.path / "tuftproj";
    fs::create_directories(project);

    // The one step of the README, with this home as the user's.
    const pid_t install = ::fork();
    if (install == 0) {
        ::setenv("HOME", home.path.c_str(), 1);
        ::execl("/usr/bin/python3", "python3", (source / "Integrations/claude-code/install.py").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(98);
    }
    ASSERT_EQ(waitFor(install, 20), 0);
    const auto settings = nlohmann::json::parse(slurp(home.path / ".claude" / "settings.json"));
    const auto command = [&](const std::string& event) {
        return settings.at("hooks").at(event).at(0).at("hooks").at(0).at("command").get<std::string>();
    };

    // The port is fixed: another Tuftkins on this machine would answer in its place.
    ASSERT_FALSE(statusOfApp().is_object()) << "another Tuftkins holds the control port";
    const pid_t app = start(home, {"--spawn", "kindlet"}, {"QT_QPA_PLATFORM=offscreen", "DISPLAY=" + display.name()});
    ASSERT_GT(app, 0);
    for (int i = 0; i < 200 && !statusOfApp().is_object(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(statusOfApp().is_object()) << slurp(home.path / "stderr.txt");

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
    EXPECT_EQ(event("SubagentStop", {{"agent_id", "a"}, {"agent_type", "x"}, {"last_assistant_message", "ok"}}), 0);
    EXPECT_EQ(event("Stop", {{"stop_hook_active", false}, {"last_assistant_message", "## Done: all 12 tests pass"}}), 0);

    const auto status = statusOfApp();
    ASSERT_EQ(status.at("claude").size(), 1u) << status.dump();
    EXPECT_EQ(status.at("claude").at(0).at("label"), "tuftproj");
    EXPECT_EQ(status.at("claude").at(0).at("blocks"), 10);
    EXPECT_EQ(status.at("claude").at(0).at("phase"), "finished");

    EXPECT_EQ(event("SessionEnd", {{"reason", "prompt_input_exit"}}), 0);
    ::kill(app, SIGTERM);
    ASSERT_EQ(waitFor(app, 20), 0) << slurp(home.path / "stderr.txt");

    const auto defaults = nlohmann::json::parse(slurp(home.path / "config" / "tuftkins" / "defaults.json"));
    ASSERT_EQ(defaults.at("sessions.v1").size(), 1u);
    const auto& record = defaults.at("sessions.v1").at(0);
    EXPECT_EQ(record.at("session"), "e2e-1");
    EXPECT_EQ(record.at("project"), "tuftproj");
    EXPECT_EQ(record.at("minutes").at(0), (nlohmann::json{{"edits", 10}, {"tools", 1}, {"fails", 1}}));
    EXPECT_EQ(record.at("tasks").size(), 1u);
    EXPECT_EQ(record.at("testsPassed").size(), 1u);
    EXPECT_EQ(record.at("attention"), 1);
    EXPECT_EQ(record.at("helpers"), 1);
    EXPECT_TRUE(defaults.at("claude.lastSeen").is_number());
    EXPECT_EQ(defaults.at("creations.v1").begin()->at("garden"), 1);

    // With the app gone, a hook still exits 0 at once and the agent goes on.
    EXPECT_EQ(event("Stop", {{"stop_hook_active", false}}), 0);
}

}  // namespace
