#pragma once
// Highlight clips: while something worth remembering happens (an expedition,
// a team boost) a small picture of the primary screen is taken five times a
// second, and when the time is up the pictures become a looping GIF in the
// user's videos folder under Tuftkins/Highlights. Pictures are taken and the
// GIF is written on a worker; the recording itself lives on the main thread.

#include "Keepsakes/GifMaker.h"
#include "Sensing/Sensing.h"

#include "X11Desktop.h"

#include <ctime>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace HighlightClips {

inline constexpr int pictureWidth = 720;
inline constexpr std::size_t maxPictures = 140;
inline constexpr double pictureInterval = 0.2;
inline constexpr std::size_t fewestPictures = 4;
// A busy day of treasure runs would otherwise fill the folder: at most this
// many clips a day, and past this size the oldest clips go.
inline constexpr std::size_t clipsPerDay = 4;
inline constexpr std::uintmax_t folderBytes = 50'000'000;

// A picture of a display of that size: 720 wide, the height in proportion
// (a width below 2 counts as 1).
std::pair<int, int> pictureSize(int displayWidth, int displayHeight);

// "<name> yyyy-MM-dd HH.mm.ss.gif" at that local time.
std::string fileName(const std::string& name, const std::tm& local);

// Writes the pictures as a GIF that loops forever, each shown 0.2 s, into
// `folder` (made when missing) as `fileName`, or as "<stem> 2.gif", "<stem>
// 3.gif"... when that name is taken: a file already there is never replaced.
// Nothing with fewer than four pictures; none when nothing was written.
std::optional<std::filesystem::path> write(const std::vector<GIFMaker::Frame>& pictures,
                                           const std::filesystem::path& folder, const std::string& fileName);

// The clips in `folder` made on the local day of `local` (by their names).
std::size_t madeOn(const std::filesystem::path& folder, const std::tm& local);
// Removes the oldest clips of `folder` until those left take at most
// `bytes`; the newest stays whatever its size. Only clips go, by their
// names: no other file in the folder is touched.
void keepUnder(const std::filesystem::path& folder, std::uintmax_t bytes);

// The picture scaled to `width` x `height` (nearest pixel).
GIFMaker::Frame shrink(const GIFMaker::Frame& picture, int width, int height);

}  // namespace HighlightClips

// The recording, on the main thread.
class ClipRecorder {
public:
    using Picture = std::optional<GIFMaker::Frame>;
    struct Host {
        std::function<double()> now;
        // Takes one picture off the main thread and hands it to `done` on
        // the main thread; none when it could not be taken.
        std::function<void(std::function<void(Picture)>)> capture;
        // Hands a finished clip's pictures and name over to be written.
        std::function<void(std::vector<GIFMaker::Frame>, std::string)> write;
    };

    explicit ClipRecorder(Host host) : host_(std::move(host)) {}
    // Starts a clip that ends at `until`; ignored while one records.
    void start(const std::string& name, double until);
    bool recording() const { return recording_.has_value(); }
    // Every frame tick: a picture when one is due, the end when time is up
    // or 140 pictures are held.
    void tick();
    std::size_t pictures() const { return recording_ ? recording_->pictures.size() : 0; }

private:
    struct Recording {
        std::vector<GIFMaker::Frame> pictures;
        double until = 0;
        std::string name;
        double next = 0;
    };
    Host host_;
    std::optional<Recording> recording_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// The screen sense of an X11 desktop: highlight clips of the primary screen.
// Text lines are not read here.
class X11ClipSense final : public ScreenSense {
public:
    struct Host {
        std::function<double()> now;
        // The primary screen in X coordinates.
        std::function<XRect()> primary;
        // Where the clips go (Tuftkins/Highlights in the user's videos folder).
        std::function<std::filesystem::path()> folder;
        // Local time for the file name.
        std::function<std::tm()> localTime;
        // Queues work on the main thread; called from the worker.
        std::function<void(std::function<void()>)> toMain;
    };
    explicit X11ClipSense(Host host);
    ~X11ClipSense() override;

    void clipTick() override { recorder_.tick(); }
    bool recording() const override { return recorder_.recording(); }
    void startClip(const std::string& name, double until) override;
    // An X display is there to be captured; nothing is asked of the user.
    bool captureAllowed() const override { return true; }

private:
    struct Worker;
    Host host_;
    std::unique_ptr<Worker> worker_;
    ClipRecorder recorder_;
    std::optional<std::filesystem::path> folder_;
};
