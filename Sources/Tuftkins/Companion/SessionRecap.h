#pragma once
// The recap card of a coding session: a 1200 × 675 picture with the project,
// the project's tree before and after the session on a shelf, the session's
// numbers and a minute-by-minute chart, saved as a PNG in the user's
// Pictures folder under Tuftkins/Sessions.

#include "Companion/SessionLog.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SessionRecapCard {
public:
    static constexpr int width = 1200;
    static constexpr int height = 675;

    // What the card takes from the world and the clock at drawing time.
    struct Look {
        int month = 1;
        bool night = false;
        // Seconds since 1970: the end of a session still running, and the
        // age of the tree after it.
        double now = 0;
    };

    // One line of the numbers column.
    struct Row {
        std::int64_t number = 0;
        std::string caption;
        bool operator==(const Row&) const = default;
    };

    // Every row that applies, in order; the card draws the first six.
    static std::vector<Row> rows(const SessionRecord& record);
    // "Session <project with / and .. made harmless> yyyy-MM-dd HH.mm.png",
    // the time in the local time zone.
    static std::string fileName(const std::string& project, double started);
    // The picture; none when the canvas cannot be made.
    static std::optional<QImage> render(const SessionRecord& record, const std::optional<Bonsai>& after,
                                        const Look& look);
    // Renders and writes the card into `folder` (made when missing). A file
    // of the same name that this program did not write is never replaced:
    // the card takes the next free name instead. None when nothing was written.
    static std::optional<std::filesystem::path> make(const SessionRecord& record, const std::optional<Bonsai>& after,
                                                     const Look& look, const std::filesystem::path& folder);

    // The user's pictures folder: what `xdg-user-dir PICTURES` answers,
    // else ~/Pictures under `home`.
    static std::filesystem::path picturesFolder(const std::filesystem::path& home);
    // <pictures>/Tuftkins/Sessions.
    static std::filesystem::path sessionsFolder(const std::filesystem::path& home)
    {
        return picturesFolder(home) / "Tuftkins" / "Sessions";
    }
};
