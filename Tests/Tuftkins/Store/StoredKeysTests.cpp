// The settings page tells the user what each stored key holds; the program
// takes its keys from one table. The page, the table and the key names in
// the table's header name the same keys.

#include "Store/StoredKeys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string sourceFile(const std::string& path)
{
    std::ifstream in(std::string(TUFTKINS_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first cell of each row of the table under "## Stored keys", without
// its backticks, in the page's order.
std::vector<std::string> documentedKeys(const std::string& page)
{
    std::istringstream in(page);
    std::vector<std::string> keys;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Stored keys";
            continue;
        }
        if (!inSection || line.rfind("| `", 0) != 0)
            continue;
        if (const auto end = line.find('`', 3); end != std::string::npos)
            keys.push_back(line.substr(3, end - 3));
    }
    return keys;
}

std::set<std::string> tableNames()
{
    std::set<std::string> names;
    for (const StoredKeys::Entry& entry : StoredKeys::table)
        names.insert(std::string(entry.name));
    return names;
}

TEST(StoredKeys, TheSettingsPageNamesEveryKeyOfTheTableAndNoOther)
{
    const std::vector<std::string> documented = documentedKeys(sourceFile("docs/settings.md"));
    ASSERT_FALSE(documented.empty()) << "docs/settings.md has no table under \"## Stored keys\"";
    const std::set<std::string> onThePage(documented.begin(), documented.end());
    EXPECT_EQ(onThePage.size(), documented.size()) << "docs/settings.md lists a key twice";

    const std::set<std::string> inTheTable = tableNames();
    for (const std::string& key : inTheTable)
        EXPECT_TRUE(onThePage.count(key)) << key << " is stored but docs/settings.md does not list it";
    for (const std::string& key : onThePage)
        EXPECT_TRUE(inTheTable.count(key)) << key << " is in docs/settings.md but not in StoredKeys::table";
}

// A key named in the header but left out of its table would be stored and
// never documented; a family's prefix stands for its entry "<prefix><...>".
TEST(StoredKeys, EveryKeyTheHeaderNamesIsInItsTable)
{
    const std::string header = sourceFile("Sources/Tuftkins/Store/StoredKeys.h");
    const std::regex declared(R"re(inline constexpr const char\* \w+ = "([^"]+)";)re");
    const std::set<std::string> inTheTable = tableNames();
    int names = 0;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), declared); it != std::sregex_iterator(); ++it) {
        const std::string key = (*it)[1];
        ++names;
        if (key.back() == '.') {
            const auto family = inTheTable.lower_bound(key + "<");
            EXPECT_TRUE(family != inTheTable.end() && family->rfind(key + "<", 0) == 0)
                << "no entry of the family " << key << "<...> in StoredKeys::table";
        } else {
            EXPECT_TRUE(inTheTable.count(key)) << key << " is named in StoredKeys.h but not in its table";
        }
    }
    EXPECT_GT(names, 0) << "no key names read from StoredKeys.h";
}

}  // namespace
