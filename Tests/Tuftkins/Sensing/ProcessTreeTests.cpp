// The agent's terminal from /proc: against a small fixture tree, and against
// a real shell in a real xterm on a private Xvfb.

#include "Sensing/ProcessTree.h"
#include "Sensing/WindowFilters.h"
#include "WaitUntil.h"
#include "X11Desktop.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ProcFixture {
public:
    ProcFixture()
    {
        std::string pattern = (fs::temp_directory_path() / "tuftkins-proc-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        root = pattern;
        fs::create_directories(root / "proc");
        fs::create_directories(root / "dev" / "pts");
    }
    ~ProcFixture()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void process(int pid, int parent, const std::string& comm, long long tty = 0)
    {
        const fs::path dir = root / "proc" / std::to_string(pid);
        fs::create_directories(dir);
        std::ofstream(dir / "stat") << pid << " (" << comm << ") S " << parent << " " << pid << " " << pid << " "
                                    << tty << " -1 4194560 100 0 0 0\n";
        std::ofstream(dir / "comm") << comm << "\n";
    }
    void device(const std::string& name) { std::ofstream(root / "dev" / name) << ""; }

    ProcessTree tree(std::vector<HostWindow> windows) const
    {
        return ProcessTree(root / "proc", root / "dev", [windows] { return std::optional(windows); });
    }

    fs::path root;
};

HostWindow procWindow(std::int64_t number, std::int64_t owner, double w, double h, std::int64_t layer = 0)
{
    return HostWindow{number, layer, owner, Rect{10, 10, w, h}};
}

constexpr long long ptsThree = (136 << 8) | 3;

// claude (500) runs in bash (400) in GNOME Terminal's one server (300), which
// systemd (2) started.
struct GnomeDesk : ProcFixture {
    GnomeDesk()
    {
        process(2, 1, "systemd");
        process(300, 2, "gnome-terminal-");
        process(400, 300, "bash", ptsThree);
        process(500, 400, "claude", ptsThree);
        device("pts/3");
    }
};

TEST(ProcessTree, WalksUpToTheTerminalAndPicksItsFrontNormalWindow)
{
    GnomeDesk desk;
    const ProcessTree tree = desk.tree({
        procWindow(11, 999, 800, 600),      // another program, in front
        procWindow(12, 300, 60, 300),       // the terminal's narrow palette
        procWindow(13, 300, 800, 600, 25),  // not a normal window
        procWindow(14, 300, 800, 600),      // the terminal's front window
        procWindow(15, 300, 800, 600),
    });
    EXPECT_EQ(tree.ancestors(500), (std::vector<std::int32_t>{500, 400, 300, 2}));
    EXPECT_EQ(tree.frontWindow(500), 14);
    EXPECT_EQ(tree.tty(500), "pts/3");
    EXPECT_EQ(tree.terminalApp(500), "GNOME Terminal");
}

TEST(ProcessTree, AProcessThatDoesNotExistGivesOnlyItself)
{
    GnomeDesk desk;
    const ProcessTree tree = desk.tree({procWindow(14, 300, 800, 600)});
    EXPECT_EQ(tree.ancestors(4242), (std::vector<std::int32_t>{4242}));
    EXPECT_EQ(tree.frontWindow(4242), std::nullopt);
    EXPECT_EQ(tree.tty(4242), std::nullopt);
    EXPECT_EQ(tree.terminalApp(4242), std::nullopt);
}

TEST(ProcessTree, TheWalkStopsAt32IdsAndAtLoops)
{
    ProcFixture desk;
    for (int pid = 100; pid < 150; ++pid)
        desk.process(pid, pid + 1, "sh");
    desk.process(900, 901, "a");
    desk.process(901, 900, "b");
    const ProcessTree tree = desk.tree({});
    EXPECT_EQ(tree.ancestors(100).size(), ProcessTree::maxAncestors);
    EXPECT_EQ(tree.ancestors(900), (std::vector<std::int32_t>{900, 901}));
}

TEST(ProcessTree, ATerminalNumberWithoutADeviceIsPassedOver)
{
    ProcFixture desk;
    desk.process(300, 2, "xterm");
    desk.process(400, 300, "bash", (136 << 8) | 7);  // pts/7 is gone
    desk.process(500, 400, "claude", ptsThree);
    EXPECT_EQ(desk.tree({}).tty(500), std::nullopt);
    desk.device("pts/7");
    EXPECT_EQ(desk.tree({}).tty(400), "pts/7");
}

TEST(ProcessTree, StatLinesAndDeviceNumbersRead)
{
    const auto odd = ProcessTree::parseStat("77 (a) b (c) R 12 77 77 34819 -1");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->parent, 12);
    EXPECT_EQ(odd->ttyNumber, 34819);
    EXPECT_FALSE(ProcessTree::parseStat("77 (broken"));
    EXPECT_FALSE(ProcessTree::parseStat("77 (x) R"));

    // A whole line: the start time is field 22.
    const auto whole = ProcessTree::parseStat(
        "4242 (claude) S 400 4242 400 34819 4242 4194304 100 0 0 0 5 2 0 0 20 0 11 0 987654 1000 200");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->state, 'S');
    EXPECT_EQ(whole->started, 987654u);
    EXPECT_EQ(odd->started, std::nullopt);

    EXPECT_EQ(ProcessTree::deviceName(ptsThree), "pts/3");
    EXPECT_EQ(ProcessTree::deviceName((137 << 8) | 4), "pts/260");
    EXPECT_EQ(ProcessTree::deviceName((136 << 8) | (1 << 20)), "pts/256");  // minor's high bits
    EXPECT_EQ(ProcessTree::deviceName((4 << 8) | 2), "tty2");
    EXPECT_EQ(ProcessTree::deviceName(0), std::nullopt);
}

TEST(ProcessTree, ARealShellInXtermFindsItsWindowDeviceAndProgram)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xterm"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok());
    ProcFixture scratch;
    const fs::path pidFile = scratch.root / "shell.pid";
    const pid_t xterm = display.start(
        {"xterm", "-e", "sh", "-c", "echo $$ > \"$0\"; exec sleep 60", pidFile.string()});
    ASSERT_GT(xterm, 0);
    auto desktop = X11Desktop::open();
    ASSERT_TRUE(desktop);

    std::optional<std::int32_t> shell;
    std::optional<std::uint32_t> window;
    const auto deadline = std::chrono::steady_clock::now() + generousDeadline;
    while ((!shell || !window) && std::chrono::steady_clock::now() < deadline) {
        desktop->waitForEvent(0.1);
        desktop->pump();
        for (const XWindowRecord& w : desktop->scan().windows)
            if (w.pid == xterm && w.kind == XWindowRecord::Kind::normal)
                window = w.id;
        std::ifstream in(pidFile);
        int pid = 0;
        if (in >> pid && pid > 0)
            shell = pid;
    }
    ASSERT_TRUE(shell && window);

    const ProcessTree tree("/proc", "/dev", [&] { return std::optional(WindowFilters::hostWindows(desktop->scan())); });
    const auto up = tree.ancestors(*shell);
    ASSERT_GE(up.size(), 2u);
    EXPECT_EQ(up[1], xterm);
    EXPECT_EQ(tree.frontWindow(*shell), static_cast<std::int64_t>(*window));
    EXPECT_EQ(tree.terminalApp(*shell), "XTerm");
    const fs::path terminal = fs::read_symlink(fs::path("/proc") / std::to_string(*shell) / "fd" / "0");
    EXPECT_EQ("/dev/" + tree.tty(*shell).value_or("none"), terminal.string());
}

}  // namespace

TEST(ProcessTree, AProcessStartTimeLastsAsLongAsTheProcess)
{
    ProcessTree tree("/proc", "/dev", {});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto started = tree.startTime(child);
    EXPECT_TRUE(started);
    EXPECT_EQ(tree.startTime(child), started);
    ::kill(child, SIGKILL);
    // Killed but not yet collected: a zombie, which has ended all the same.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(tree.startTime(child), std::nullopt);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(tree.startTime(child), std::nullopt);
    EXPECT_EQ(tree.startTime(0), std::nullopt);
    EXPECT_EQ(tree.startTime(-1), std::nullopt);
}
