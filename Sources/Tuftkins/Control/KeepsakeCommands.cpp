// The keepsakes made on request. Each maker runs to the end inside the call
// and the reply names the file written; none of them raises the frame rate.

#include "Control/CommandFamilies.h"
#include "Control/ControlHost.h"
#include "Engine/World.h"
#include "Keepsakes/VillagePage.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <QDateTime>

#include <limits>

#include <filesystem>
#include <optional>
#include <string>

namespace ControlCommands {
namespace {

ControlReply pathReply(const std::string& path) { return {200, R"({"ok":true,"path":)" + ControlJson::quoted(path) + "}"}; }

// A maker that made nothing.
ControlReply madeNothing() { return {500, R"({"ok":false})"}; }

// The file `path` names once links and "." and ".." are resolved, when it
// exists and lies inside the home folder (compared by whole components, so
// "/home/ann2" is not inside "/home/ann").
std::optional<std::string> recordingInHome(const std::string& path, const std::string& home)
{
    namespace fs = std::filesystem;
    if (path.empty() || home.empty())
        return std::nullopt;
    std::error_code error;
    const fs::path resolvedHome = fs::canonical(home, error);
    if (error)
        return std::nullopt;
    const fs::path file = fs::canonical(path, error);
    if (error || !fs::is_regular_file(file, error))
        return std::nullopt;
    auto inside = file.begin();
    for (auto part = resolvedHome.begin(); part != resolvedHome.end(); ++part, ++inside)
        if (inside == file.end() || *inside != *part)
            return std::nullopt;
    if (inside == file.end())
        return std::nullopt;
    return file.string();
}

// The named project's tree, or the one worked on last (the earlier in the
// book on a tie).
std::optional<Bonsai> chosenTree(const BonsaiBook& book, const std::string& project)
{
    if (!project.empty())
        return book[project];
    const Bonsai* latest = nullptr;
    for (const Bonsai& tree : book.trees)
        if (!latest || tree.lastSeen > latest->lastSeen)
            latest = &tree;
    return latest ? std::optional<Bonsai>(*latest) : std::nullopt;
}

ControlReply treeCard(ControlHost& host, const ControlQuery& query)
{
    const auto tree =
        chosenTree(host.world().bonsaiBook, ControlParams::decodedText(query, "project").value_or(""));
    if (!tree)
        return failure(404, "no tree for that project");
    const auto file = host.saveTreeCard(*tree);
    return file ? pathReply(*file) : madeNothing();
}

ControlReply wrapped(ControlHost& host, const ControlQuery& query)
{
    WrappedPoster::Month month;
    if (ControlParams::flag(query, "sample")) {
        month = WrappedPoster::sample(host.wallClock());
    } else {
        const auto [year, number] = monthAsked(ControlParams::decodedText(query, "month").value_or(""),
                                               host.wallClock());
        month = host.gatherMonth(year, number);
        if (month.edits() == 0 && month.tasks() == 0)
            return failure(404, "nothing logged for that month yet (try tuftkin 'wrapped?sample=1')");
    }
    const auto file = host.saveWrapped(month);
    return file ? pathReply(*file) : madeNothing();
}

}  // namespace

std::pair<int, int> monthAsked(const std::string& text, double now)
{
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t dash = std::min(text.find('-', start), text.size());
        if (dash > start)
            if (const auto number = ControlParams::parseInteger(std::string_view(text).substr(start, dash - start)))
                numbers.push_back(*number);
        start = dash + 1;
    }
    const auto fitsInt = [](std::int64_t n) {
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    };
    if (numbers.size() == 2 && numbers[1] >= 1 && numbers[1] <= 12 && fitsInt(numbers[0]))
        return {static_cast<int>(numbers[0]), static_cast<int>(numbers[1])};
    const QDate today = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now * 1000.0)).date();
    if (!today.isValid())
        return {2026, 1};
    return {today.year(), today.month()};
}

ControlReply keepsake(ControlHost& host, std::string_view path, const ControlQuery& query)
{
    if (path == "gif") {
        const auto recording =
            recordingInHome(ControlParams::decodedText(query, "path").value_or(""), host.homeFolder());
        if (!recording)
            return failure(400, "path must be a recording in your home folder");
        const auto gif = host.makeGIF(*recording);
        return gif ? pathReply(*gif) : failure(500, "couldn't read that recording");
    }
    if (path == "snapshot") {
        const auto file = host.saveSnapshot();
        return file ? pathReply(*file) : madeNothing();
    }
    if (path == "card")
        return treeCard(host, query);
    if (path == "wrapped")
        return wrapped(host, query);
    if (path == "timelapse") {
        // Today's pictures first, so the newest day is in what follows.
        host.saveDailyPictures();
        const std::string project = ControlParams::decodedText(query, "project").value_or("");
        if (!project.empty()) {
            const auto gif = host.makeTreeGIF(project);
            return gif ? pathReply(*gif) : failure(404, "no daily pictures of that tree yet");
        }
        const auto movie = host.makeTimeLapse();
        return movie ? pathReply(*movie) : failure(404, "no daily postcards yet");
    }
    if (path == "village-page") {
        // Only a new, empty or earlier page's folder inside the home folder.
        const auto folder =
            VillagePage::pageFolder(ControlParams::decodedText(query, "dir").value_or(""), host.homeFolder());
        const auto index = folder ? host.writeVillagePage(folder->string()) : std::nullopt;
        return index ? pathReply(*index) : failure(500, "couldn't write the page there");
    }
    if (path == "forest") {
        const auto file = host.saveForest();
        return file ? pathReply(*file) : failure(404, "no trees yet");
    }
    return notBuilt();
}

}  // namespace ControlCommands
