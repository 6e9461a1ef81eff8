// Starts the real program headless with a temporary home, lets it run, asks
// its control interface for the status, ends it the way a session does
// (SIGTERM) and checks what it saved. These tests run one at a time: the
// control server's port is fixed.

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
    // The agent's companion comes with its own feature: until then it says so.
    const std::string claude = askControl(
        "POST /claude HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_NE(claude.find("{\"ok\":false,\"error\":\"not available yet\"}"), std::string::npos) << claude;
    // A home command changes the model and saves the home record at once.
    const std::string pantry = askControl(
        "POST /pantry?n=9&care=4 HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_NE(pantry.find(R"({"ok":true,"pantry":6,"care":4,"stage":0})"), std::string::npos) << pantry;

    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, 20), 0) << slurp(home.path / "stderr.txt");

    const auto defaults = nlohmann::json::parse(slurp(home.path / "config" / "tuftkins" / "defaults.json"));
    EXPECT_EQ(defaults.at("roster"), (nlohmann::json{"kindlet", "flurrie"}));
    EXPECT_TRUE(defaults.at("grove.v1").is_object());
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

TEST(EndToEnd, WithoutADisplayItSaysSoInOneLineAndFails)
{
    Home home;
    const pid_t pid = start(home, {}, {});
    EXPECT_EQ(waitFor(pid, 20), 1);
    const std::string err = slurp(home.path / "stderr.txt");
    EXPECT_NE(err.find("no X display"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
