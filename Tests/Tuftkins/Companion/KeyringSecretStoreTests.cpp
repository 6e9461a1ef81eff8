// The keyring store where no keyring can answer: the session bus address
// names a socket nobody listens on, so every Secret Service call fails at
// once, as on a desktop whose keyring is gone. What the user is told then
// depends on what was asked: a key that could not be stored is kept for this
// run only; a removal that failed keeps nothing.
//
// The suite runs in a process of its own (Tests/Tuftkins/CMakeLists.txt):
// the bus address is read when a process first connects.

#include "Companion/SecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// The environment variable set for the test, put back afterwards.
class KeyringTestVariable {
public:
    KeyringTestVariable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~KeyringTestVariable()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    KeyringTestVariable(const KeyringTestVariable&) = delete;
    KeyringTestVariable& operator=(const KeyringTestVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

void ensureKeyringTestApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "KeyringSecretStore";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

TEST(KeyringSecretStore, WithoutAKeyringAFailedRemovalIsNotSaidToKeepTheKey)
{
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "tuftkins-keyring-test";
    // No bus: an address whose socket does not exist, so nothing is started
    // to answer it either. The desktop's name would pick the KDE wallet.
    KeyringTestVariable bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch / "no-bus").string());
    KeyringTestVariable desktop("XDG_CURRENT_DESKTOP", std::nullopt);
    KeyringTestVariable kde("KDE_SESSION_VERSION", std::nullopt);
    ensureKeyringTestApplication();

    struct Case {
        std::optional<std::string> key;
        std::string line;
    };
    const std::vector<Case> cases{
        {std::nullopt, "tuftkins: could not remove the API key from the keyring ("},
        {"sk-ant-test-key", "tuftkins: could not store the API key in the keyring ("},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        auto store = makeKeyringSecretStore("tuftkins-keyring-test",
                                            [&lines](const std::string& line) { lines.push_back(line); });
        store->setKey(c.key);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (lines.empty() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(lines.size(), 1u) << c.line;
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        const bool keptForThisRun = lines[0].find("kept for this run only") != std::string::npos;
        EXPECT_EQ(keptForThisRun, c.key.has_value()) << lines[0];
        EXPECT_EQ(lines[0].find("sk-ant"), std::string::npos) << "the key itself is never logged";
        EXPECT_EQ(store->knownKey(), c.key);
        EXPECT_TRUE(store->note());  // the chat page says the keyring is missing
    }
}

}  // namespace
