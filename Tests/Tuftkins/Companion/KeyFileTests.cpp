// The API key in a file only the user can read, when the user asks for it on
// a desktop without a keyring.

#include "Companion/SecretStore.h"

#include "TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A keyring that never answered: the key lives in memory, and it says so.
class MissingKeyring final : public SecretStore {
public:
    explicit MissingKeyring(std::vector<std::optional<std::string>>& stored) : stored_(stored) {}
    std::optional<std::string> key() const override { return key_; }
    void setKey(const std::optional<std::string>& key) override
    {
        key_ = key;
        stored_.push_back(key);
    }
    std::optional<std::string> note() const override { return "No keyring answered."; }

private:
    std::vector<std::optional<std::string>>& stored_;
    std::optional<std::string> key_;
};

unsigned keyFileMode(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777u;
}

std::string keyFileText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct KeyFileRig {
    TempFolder config;
    fs::path folder = config.path() / "tuftkins" / "keys";
    std::vector<std::optional<std::string>> keyring;

    std::unique_ptr<SecretStore> store()
    {
        return std::make_unique<KeyFileSecretStore>(std::make_unique<MissingKeyring>(keyring), folder);
    }
};

TEST(KeyFile, NothingIsWrittenUntilTheUserAsks)
{
    KeyFileRig rig;
    auto store = rig.store();
    store->setKey("sk-run-only");
    EXPECT_EQ(store->key(), "sk-run-only");
    EXPECT_EQ(store->note(), "No keyring answered.");
    EXPECT_EQ(store->keyFile(), std::nullopt);
    EXPECT_FALSE(fs::exists(rig.config.path() / "tuftkins"));
}

TEST(KeyFile, AKeyKeptInAFileIsTheUsersAloneAndOutlivesTheRun)
{
    KeyFileRig rig;
    {
        auto store = rig.store();
        ASSERT_TRUE(store->keepInFile("sk-ant-kept"));
        EXPECT_EQ(store->key(), "sk-ant-kept");
        EXPECT_EQ(store->note(), std::nullopt);
        ASSERT_TRUE(store->keyFile());
        EXPECT_EQ(store->keyFile()->parent_path(), rig.folder);
        EXPECT_EQ(keyFileMode(rig.folder), 0700u);
        EXPECT_EQ(keyFileMode(*store->keyFile()), 0600u);
        // Only the file holds it: the keyring's copy is taken away.
        EXPECT_EQ(rig.keyring, (std::vector<std::optional<std::string>>{std::nullopt}));
        // Written whole and renamed in: no temporary file is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(rig.folder), fs::directory_iterator()), 1);
        EXPECT_EQ(nlohmann::json::parse(keyFileText(*store->keyFile())),
                  (nlohmann::json{{KeyFileSecretStore::entry, "sk-ant-kept"}}));
    }
    auto next = rig.store();
    EXPECT_EQ(next->key(), "sk-ant-kept");
    EXPECT_TRUE(next->keyFile());
}

TEST(KeyFile, StoringOrRemovingTheKeyTheUsualWayTakesItOutOfTheFile)
{
    // Also when the file cannot be rewritten (a full disk): a key replaced
    // because it leaked must never come back at the next start.
    for (const bool rewritable : {true, false})
        for (const std::optional<std::string>& replacement :
             {std::optional<std::string>("sk-new"), std::optional<std::string>()}) {
            KeyFileRig rig;
            auto store = rig.store();
            ASSERT_TRUE(store->keepInFile("sk-old"));
            // A folder where the file's next version would be written fails every rewrite.
            if (!rewritable)
                fs::create_directories(rig.folder / ("secrets.json." + std::to_string(::getpid()) + ".tmp"));
            store->setKey(replacement);
            EXPECT_EQ(store->key(), replacement);
            EXPECT_EQ(store->keyFile(), std::nullopt);
            EXPECT_EQ(rig.store()->key(), std::nullopt) << replacement.value_or("removed") << rewritable;
            EXPECT_EQ(keyFileText(rig.folder / "secrets.json").find("sk-old"), std::string::npos);
        }
}

// A damaged key file is kept aside, with a line that never holds the key;
// a key the user then replaces (it leaked) goes from that copy too.
TEST(KeyFile, ADamagedFileIsKeptAsideWithALineAndAReplacedKeyLeavesTheCopy)
{
    using Replace = std::function<void(SecretStore&)>;
    const std::pair<const char*, Replace> replacements[] = {
        {"stored the usual way", [](SecretStore& s) { s.setKey("sk-ant-new"); }},
        {"removed", [](SecretStore& s) { s.setKey(std::nullopt); }},
        {"kept in the file", [](SecretStore& s) { s.keepInFile("sk-ant-new"); }},
    };
    for (const auto& [how, replace] : replacements) {
        KeyFileRig rig;
        fs::create_directories(rig.folder);
        const std::string damaged = R"({"anthropic-api-key":"sk-ant-leaked","version":2})";
        std::ofstream(rig.folder / "secrets.json") << damaged;
        std::vector<std::string> lines;
        KeyFileSecretStore store(std::make_unique<MissingKeyring>(rig.keyring), rig.folder,
                                 [&lines](const std::string& line) { lines.push_back(line); });
        EXPECT_EQ(store.key(), "sk-ant-leaked");
        ASSERT_EQ(lines.size(), 1u) << how;
        EXPECT_NE(lines[0].find("kept it as " + (rig.folder / "secrets.json.bad").string()), std::string::npos)
            << lines[0];
        EXPECT_EQ(lines[0].find("sk-ant"), std::string::npos) << lines[0];
        EXPECT_EQ(keyFileText(rig.folder / "secrets.json.bad"), damaged);

        replace(store);
        const std::string aside = keyFileText(rig.folder / "secrets.json.bad");
        EXPECT_EQ(aside.find("sk-ant-leaked"), std::string::npos) << how << ": " << aside;
        EXPECT_NE(aside.find(R"("version":2)"), std::string::npos) << how << ": the rest stays: " << aside;
        EXPECT_EQ(keyFileMode(rig.folder / "secrets.json.bad"), 0600u);
        EXPECT_EQ(lines.size(), 1u) << how;
    }
}

TEST(KeyFile, AFileThatCannotBeWrittenLeavesTheKeyForThisRunAndSaysSo)
{
    KeyFileRig rig;
    fs::create_directories(rig.folder.parent_path());
    std::ofstream(rig.folder) << "not a folder";
    auto store = rig.store();
    EXPECT_FALSE(store->keepInFile("sk-ant-unkept"));
    EXPECT_EQ(store->key(), "sk-ant-unkept");
    EXPECT_EQ(store->keyFile(), std::nullopt);
    EXPECT_EQ(store->note(), "No keyring answered.");
}

}  // namespace
