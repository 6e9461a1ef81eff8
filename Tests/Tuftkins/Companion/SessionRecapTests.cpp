// The recap card and the session's postcard: the numbers the card shows,
// the picture it writes and where, and the mailbox line.

#include "Companion/SessionRecap.h"
#include "GuiTestApp.h"
#include "TempFolder.h"

#include <QGuiApplication>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

SessionRecord recapSession(double seconds, std::vector<SessionRecord::Minute> minutes)
{
    SessionRecord r;
    r.session = "s";
    r.project = "proj";
    r.started = 1'800'000'000;
    r.ended = r.started + seconds;
    r.minutes = std::move(minutes);
    return r;
}

const double recapNow = 1'800'100'000;

TEST(SessionRecap, TheSampleShowsItsExactRowsAndPostcard)
{
    const auto [record, tree] = SessionRecord::sample("Tuftkins", recapNow);
    std::int64_t edits = 0, tools = 0;
    for (const auto& m : record.minutes) {
        edits += m.edits;
        tools += m.tools;
    }
    using Row = SessionRecapCard::Row;
    EXPECT_EQ(SessionRecapCard::rows(record),
              (std::vector<Row>{{edits, "file edits · a leaf each"},
                                {3, "tasks finished · a flower each"},
                                {2, "green test runs · golden fruit"},
                                {1, "test run that failed first"},
                                {2, "subagents helped"},
                                {tools, "other tool calls (reads, searches, commands)"},
                                {1, "time Claude waited for you"}}));
    EXPECT_EQ(edits, 89);
    EXPECT_EQ(tools, 101);
    const auto card = record.postcard(recapNow);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text, "48 min · " + std::to_string(edits) + " edits · 3 tasks done · tests passing · 2 helpers");
    EXPECT_EQ(card->project, "Tuftkins");
    EXPECT_EQ(card->at, recapNow);
    EXPECT_FALSE(card->read);
}

TEST(SessionRecap, OneEditHasNoPluralAndNoTaskStillShowsItsRow)
{
    const SessionRecord r = recapSession(60, {{1, 0, 0}});
    using Row = SessionRecapCard::Row;
    EXPECT_EQ(SessionRecapCard::rows(r),
              (std::vector<Row>{{1, "file edit · a leaf each"}, {0, "tasks finished · a flower each"}}));
}

TEST(SessionRecap, PostcardLines)
{
    SessionRecord passing = recapSession(100, {{2, 1, 0}, {0, 1, 1}});
    passing.testsFailed = {1};
    passing.testsPassed = {1};
    SessionRecord failing = passing;
    failing.testsFailed = {0, 1};
    failing.testsPassed = {0};
    SessionRecord reading = recapSession(80, {{0, 1, 0}});
    SessionRecord helped = recapSession(3599, {{0, 5, 0}});
    helped.tasks = {0};
    helped.helpers = 1;
    const struct {
        SessionRecord record;
        std::string text;
    } cases[] = {
        {passing, "2 min · 2 edits · tests passing"},
        {failing, "2 min · 2 edits · tests still failing"},
        {reading, "a minute · 1 look around"},
        {helped, "60 min · 1 task done · 1 helper"},
    };
    for (const auto& c : cases) {
        const auto card = c.record.postcard(recapNow);
        ASSERT_TRUE(card) << c.text;
        EXPECT_EQ(card->text, c.text);
    }
    EXPECT_FALSE(recapSession(100, {}).postcard(recapNow));
    EXPECT_FALSE(recapSession(100, {{0, 0, 2}}).postcard(recapNow));
    // A session still running ends now.
    SessionRecord running = recapSession(0, {{3, 0, 0}});
    running.ended.reset();
    EXPECT_EQ(running.postcard(running.started + 600)->at, running.started + 600);
}

TEST(SessionRecap, AProjectNameNeverLeavesTheSessionsFolder)
{
    const std::vector<std::string> projects{"org/repo", "../..",     "a/../../b",
                                            "..\\x",    "tab\there", std::string(300, 'p')};
    for (const std::string& project : projects) {
        const std::string name = SessionRecapCard::fileName(project, 1'800'000'000);
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
        EXPECT_EQ(fs::path(name).filename().string(), name);
        EXPECT_TRUE(name.starts_with("Session ")) << name;
        EXPECT_EQ(name.find('\t'), std::string::npos) << name;
        // Short enough for any file system.
        EXPECT_LE(name.size(), 100u) << name;
    }
    EXPECT_TRUE(SessionRecapCard::fileName("org/repo", 1'800'000'000).starts_with("Session org-repo 20"));
}

// Drawing text needs the GUI application: these run in a process of their own.
TEST(RecapCardPictures, TheCardIsA1200By675PngInTheFolder)
{
    GuiTestApp gui;
    TempFolder folder;
    const auto [record, tree] = SessionRecord::sample("org/repo", recapNow);
    const auto file = SessionRecapCard::make(record, tree, {5, false, recapNow}, folder.path() / "Tuftkins" / "Sessions");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->parent_path(), folder.path() / "Tuftkins" / "Sessions");
    EXPECT_EQ(file->filename().string(), SessionRecapCard::fileName("org/repo", record.started));
    QImageReader reader(QString::fromStdString(file->string()));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(1200, 675));

    // Night and a tree planted this session draw too.
    SessionRecord planted = record;
    planted.before.reset();
    const auto night = SessionRecapCard::render(planted, tree, {12, true, recapNow});
    ASSERT_TRUE(night);
    EXPECT_EQ(night->size(), QSize(1200, 675));
    // The top of the night sky is dark, the day's light.
    EXPECT_LT(qBlue(night->pixel(600, 2)) + qRed(night->pixel(600, 2)), 200);
    const auto day = SessionRecapCard::render(planted, std::nullopt, {6, false, recapNow});
    ASSERT_TRUE(day);
    EXPECT_GT(qRed(day->pixel(600, 2)), 200);
}

TEST(RecapCardPictures, ACardNeverReplacesAFileItDidNotWrite)
{
    GuiTestApp gui;
    TempFolder folder;
    const auto [record, tree] = SessionRecord::sample("p", recapNow);
    const fs::path theirs = folder.path() / SessionRecapCard::fileName("p", record.started);
    std::ofstream(theirs) << "my own notes";

    const auto first = SessionRecapCard::make(record, tree, {5, false, recapNow}, folder.path());
    ASSERT_TRUE(first);
    EXPECT_NE(*first, theirs);
    std::ifstream in(theirs);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "my own notes");

    // Its own card of the same session is made anew in its place.
    const auto again = SessionRecapCard::make(record, tree, {5, false, recapNow}, folder.path());
    EXPECT_EQ(again, first);

    // A link planted under the card's name is not followed.
    TempFolder other;
    const fs::path target = other.path() / "target.txt";
    std::ofstream(target) << "x";
    fs::create_symlink(target, other.path() / SessionRecapCard::fileName("p", record.started));
    const auto beside = SessionRecapCard::make(record, tree, {5, false, recapNow}, other.path());
    ASSERT_TRUE(beside);
    EXPECT_FALSE(fs::is_symlink(*beside));
    EXPECT_EQ(fs::file_size(target), 1u);
}

}  // namespace
