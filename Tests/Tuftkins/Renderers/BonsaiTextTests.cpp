// The texts of the project trees: tags cut between characters, image keys
// that no name can make collide, the tree card, the card's date, and the
// project's name in keepsake file names.

#include "Renderers/Bonsai/BonsaiText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

Bonsai bonsaiCardTree()
{
    Bonsai t = Bonsai::planted("alpha", 0);
    t.species = BonsaiSpecies::pine;
    t.form = BonsaiForm::cascade;
    t.sessions = 3;
    t.branches = {{1, 1, 0, 2}};
    t.minutes = 90;
    return t;
}

std::string bonsaiRepeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

}  // namespace

TEST(BonsaiText, TagsKeepEighteenCharactersAndCutNineteenAfterSeventeenNeverInsideOne)
{
    EXPECT_EQ(BonsaiText::tagText(bonsaiRepeat("a", 18)), bonsaiRepeat("a", 18));
    EXPECT_EQ(BonsaiText::tagText(bonsaiRepeat("a", 19)), bonsaiRepeat("a", 17) + "\u2026");
    // "e" with a combining acute accent is one character of two code points.
    const std::string accented = "e\u0301";
    EXPECT_EQ(BonsaiText::tagText(bonsaiRepeat(accented, 18)), bonsaiRepeat(accented, 18));
    EXPECT_EQ(BonsaiText::tagText(bonsaiRepeat(accented, 20)), bonsaiRepeat(accented, 17) + "\u2026");
    // A family emoji joined from several code points is one character too.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    EXPECT_EQ(BonsaiText::characterCount(family), 1u);
    EXPECT_EQ(BonsaiText::tagText(bonsaiRepeat(family, 19)), bonsaiRepeat(family, 17) + "\u2026");
    // Control characters never reach the tag.
    EXPECT_EQ(BonsaiText::tagText("al\npha\x1b[31m"), "alpha[31m");
    EXPECT_EQ(BonsaiText::tagText("ab\u202Edc"), "abdc");
}

TEST(BonsaiText, ScalesAreRoundedToTwentieths)
{
    EXPECT_DOUBLE_EQ(BonsaiText::keyScale(0.8333), 0.85);
    EXPECT_DOUBLE_EQ(BonsaiText::keyScale(1), 1.0);
    EXPECT_DOUBLE_EQ(BonsaiText::keyScale(0.975), 1.0);
    EXPECT_DOUBLE_EQ(BonsaiText::keyScale(1.1), 1.1);
}

TEST(BonsaiText, TheCardNamesTheTreeAndCountsWithSingularsAndPlurals)
{
    const Bonsai t = bonsaiCardTree();
    EXPECT_EQ(BonsaiText::card(t, "Jan 1, 1970"),
              "alpha \u00b7 pine, cascade \u00b7 3 sessions \u00b7 1 edit \u00b7 tests passed 2\u00d7 \u00b7 1.5 h "
              "\u00b7 planted Jan 1, 1970");
    Bonsai one = t;
    one.sessions = 1;
    one.branches = {{1, 2, 1, 0}};
    one.repoCommits = 1;
    one.minutes = 59.9;
    EXPECT_EQ(BonsaiText::card(one, "d"),
              "alpha \u00b7 pine, cascade \u00b7 1 session \u00b7 2 edits \u00b7 1 task finished \u00b7 1 commits in "
              "the repo \u00b7 59 min \u00b7 planted d");
    Bonsai none = t;
    none.sessions = 0;
    none.branches = {};
    none.minutes = 0.5;
    EXPECT_EQ(BonsaiText::card(none, "d"), "alpha \u00b7 pine, cascade \u00b7 0 sessions \u00b7 0 edits \u00b7 planted d");
    none.minutes = 60;
    EXPECT_NE(BonsaiText::card(none, "d").find("1.0 h"), std::string::npos);
}

TEST(BonsaiText, DatesUseTheMediumStyleOfTheLocaleAndTheCLocaleIsEnglish)
{
    // 2 January 2027, noon UTC: the same day in every zone within ±11 hours.
    const double t = 1798891200;
    EXPECT_EQ(BonsaiText::mediumDate(t, "C"), "Jan 2, 2027");
    EXPECT_EQ(BonsaiText::mediumDate(t, ""), "Jan 2, 2027");
    EXPECT_EQ(BonsaiText::mediumDate(t, "de_DE"), "02.01.2027");
}

TEST(BonsaiText, SafeFileNamesStayOneFileOrFolderName)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"team/app", "team-app"},
        {"team-app", "team-app"},
        {"a\\b", "a-b"},
        {"a\nb\tc", "a-b-c"},
        {".", "-"},
        {"..", "--"},
        {"../..", "-----"},
        {".hidden", "-hidden"},
        {"", "-"},
        {"..x", "--x"},
        {"/abs", "-abs"},
        {"\u202Eevil", "-evil"},
        {"caf\u00e9 b\u00e4r", "caf\u00e9 b\u00e4r"},
    };
    for (const auto& [project, safe] : cases)
        EXPECT_EQ(BonsaiText::safeFileName(project), safe) << project;
    // Long names are shortened between characters.
    const std::string longName = bonsaiRepeat("\u00e9", 100);
    const std::string safe = BonsaiText::safeFileName(longName);
    EXPECT_LE(safe.size(), 64u);
    EXPECT_EQ(safe, bonsaiRepeat("\u00e9", 32));
}
