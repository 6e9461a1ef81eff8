#pragma once
// Daily pictures and what is made of them: once a day a picture of the
// village and one of every project's tree pile up under "Tuftkins/Daily" in
// the user's pictures folder; on request they become a movie of the village
// growing and a GIF of one tree growing, under "Tuftkins" in the user's
// videos folder. A project's tree pictures lie in a folder named by
// BonsaiText::safeFileName, so no project reaches outside its own folder.

#include "SpriteLibrary.h"

#include <QImage>
#include <QSize>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class World;

namespace TimeLapse {

// "Daily" in the keepsake folder, and Tuftkins in the user's videos folder.
std::filesystem::path dailyFolder(const std::filesystem::path& home);
std::filesystem::path moviesFolder(const std::filesystem::path& home);
// The local day of `wall` as "yyyy-MM-dd".
std::string dayText(double wall);

// Today's tree pictures, then today's village picture unless it exists:
// true exactly when a new village picture was written. No screen: trees only.
bool saveToday(const World& world, const SpriteLibrary::SpeciesByID& species, const std::filesystem::path& home,
               double now);
// Today's picture of every tree that has none yet.
void saveTreesToday(const World& world, const std::filesystem::path& home, const std::string& day, double now);

// The village movie from every daily picture, `secondsPerDay` each (the last
// four times as long): H.264 in MPEG-4 at 30 frames a second. None without
// pictures or when writing failed; an earlier file of the same name stays
// until the new one is complete.
std::optional<std::filesystem::path> build(const std::filesystem::path& home, double secondsPerDay, double now);
// The looping GIF of a project's tree pictures; none without any.
std::optional<std::filesystem::path> treeGIF(const std::filesystem::path& home, const std::string& project);

// ---- The rules, each on its own ----

// The ".png" files of a folder (the extension exactly so), by name.
std::vector<std::filesystem::path> pictures(const std::filesystem::path& folder);
// Frames a day's picture lasts: secondsPerDay × 30, at least 1.
int framesPerPicture(double secondsPerDay);
// The movie's size: the first picture's, each side rounded down to even.
QSize movieSize(QSize firstPicture);
// A GIF frame: the picture 4 times its size on the dark canvas of the
// largest pictures, centred, 20 pixels above the bottom.
QImage gifFrame(const QImage& picture, QSize canvas);
QSize gifCanvas(const std::vector<QImage>& pictures);

// The movie's encoder: pictures of one size in, an MPEG-4 file out. Each
// picture is converted once and sent for as many frames as it lasts.
class MovieWriter {
public:
    MovieWriter();
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // False when the file or the encoder cannot be set up.
    bool open(const std::filesystem::path& file, QSize size);
    // `frame` (QImage::Format_RGB32, the movie's size) for `count` frames.
    bool add(const QImage& frame, int count);
    // Flushes the encoder and closes the file; false when anything failed.
    bool finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace TimeLapse
