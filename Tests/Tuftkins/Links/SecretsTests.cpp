#include "Links/Secrets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct SecretsFolder {
    fs::path root;
    SecretsFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "secrets-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
    }
    ~SecretsFolder() { fs::remove_all(root); }
    fs::path folder() const { return root / "Tuftkins"; }
    void write(const std::string& content) const
    {
        fs::create_directories(folder());
        std::ofstream(folder() / "secrets.json") << content;
    }
    std::string read() const
    {
        std::ifstream in(folder() / "secrets.json");
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

unsigned mode(const fs::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

}  // namespace

TEST(Secrets, FirstSetMakesAPrivateFileInAPrivateFolder)
{
    SecretsFolder f;
    Secrets secrets(f.folder());
    EXPECT_FALSE(secrets.get("bridge.secret"));
    EXPECT_TRUE(fs::is_directory(f.folder()));
    EXPECT_FALSE(fs::exists(secrets.file()));
    EXPECT_TRUE(secrets.set("abc", "bridge.secret"));
    EXPECT_EQ(mode(f.folder()), 0700u);
    EXPECT_EQ(mode(secrets.file()), 0600u);
    EXPECT_EQ(f.read(), R"({"bridge.secret":"abc"})");
    EXPECT_EQ(Secrets(f.folder()).get("bridge.secret"), "abc");
}

TEST(Secrets, ADamagedFileKeepsItsTextsAndACopyAside)
{
    struct Case {
        const char* content;
        const char* rewritten;  // after one set
    };
    for (const Case& c : {Case{"[1,2]", R"({"bridge.secret":"v"})"},
                          Case{R"({"a":"x","n":3})", R"({"a":"x","bridge.secret":"v"})"},
                          Case{"not json", R"({"bridge.secret":"v"})"}}) {
        SecretsFolder f;
        f.write(c.content);
        std::vector<std::string> lines;
        Secrets secrets(f.folder(), [&lines](const std::string& line) { lines.push_back(line); });
        secrets.set("v", "bridge.secret");
        EXPECT_EQ(f.read(), c.rewritten) << c.content;
        ASSERT_EQ(lines.size(), 1u) << c.content;
        EXPECT_EQ(lines[0], "Tuftkins: secrets file " + secrets.file().string() + " could not be read whole; kept it as " +
                                (f.folder() / "secrets.json.bad").string());
        std::ifstream aside(f.folder() / "secrets.json.bad");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.content);
        EXPECT_EQ(mode(f.folder() / "secrets.json.bad"), 0600u);
    }
}

TEST(Secrets, AnEarlierCopyAsideIsNeverReplaced)
{
    SecretsFolder f;
    f.write("[1]");
    std::ofstream(f.folder() / "secrets.json.bad") << "first";
    Secrets secrets(f.folder());
    secrets.set("v", "bridge.secret");
    std::ifstream first(f.folder() / "secrets.json.bad");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "first");
    std::ifstream second(f.folder() / "secrets.json.bad-2");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "[1]");
}

// Read at every start, a damaged file that nothing rewrites is kept aside
// once, not once a start until no copy can be made and saves stop.
TEST(Secrets, ADamagedFileReadAtEveryStartIsKeptAsideOnce)
{
    SecretsFolder f;
    f.write(R"({"a":"1","b":2})");
    for (int start = 0; start < 3; ++start)
        EXPECT_EQ(Secrets(f.folder()).get("a"), "1");
    EXPECT_TRUE(fs::exists(f.folder() / "secrets.json.bad"));
    EXPECT_FALSE(fs::exists(f.folder() / "secrets.json.bad-2"));
    EXPECT_TRUE(Secrets(f.folder()).set("v", "bridge.secret"));
}

TEST(Secrets, ChangesNarrowAWideFileAndDeletesRewriteIt)
{
    SecretsFolder f;
    f.write(R"({"keep":"1"})");
    fs::permissions(f.folder() / "secrets.json", fs::perms(0644));
    Secrets secrets(f.folder());
    EXPECT_TRUE(secrets.remove("absent"));
    EXPECT_EQ(mode(secrets.file()), 0600u);
    EXPECT_EQ(f.read(), R"({"keep":"1"})");
    // Read once per run: an edit behind its back is overwritten.
    f.write(R"({"edited":"2"})");
    EXPECT_FALSE(secrets.get("edited"));
    secrets.remove("keep");
    EXPECT_EQ(f.read(), "{}");
}

TEST(Secrets, AFailedWriteIsReportedAndTheRunKeepsTheValue)
{
    SecretsFolder f;
    // A folder where the file should be: no file can be renamed over it.
    fs::create_directories(f.folder() / "secrets.json");
    Secrets secrets(f.folder());
    EXPECT_FALSE(secrets.set("s", "bridge.secret"));
    EXPECT_EQ(secrets.get("bridge.secret"), "s");
    EXPECT_EQ(std::distance(fs::directory_iterator(f.folder()), fs::directory_iterator()), 1);
}
