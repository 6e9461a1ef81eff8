// The keepsakes made on request. Each maker runs to the end inside the call
// and the reply names the file written; none of them raises the frame rate.

#include "Control/CommandFamilies.h"
#include "Control/ControlHost.h"
#include "Control/ControlJson.h"
#include "Control/ControlParams.h"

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

}  // namespace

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
    return notBuilt();
}

}  // namespace ControlCommands
