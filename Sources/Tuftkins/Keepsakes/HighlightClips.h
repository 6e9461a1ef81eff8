#pragma once
// Highlight clips: while something worth remembering happens (an expedition,
// a team boost) a small picture of the primary screen is taken five times a
// second and added to a looping GIF, which, when the time is up, takes its
// name in the user's videos folder under Tuftkins/Highlights. Pictures are
// taken and written on a worker, each as it comes; the recording's beat
// lives on the main thread.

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

// A clip's GIF written as its pictures come, so that a clip never holds its
// pictures: a GIF that loops forever, each picture shown 0.2 s, first under
// a hidden name of its own in `folder` (made when missing), then given its
// name at the end.
class ClipFile {
public:
    // `partName` is the hidden name ("." first) it is written under.
    ClipFile(const std::filesystem::path& folder, const std::string& partName);
    // The hidden file goes unless finish() gave it its name.
    ~ClipFile();
    ClipFile(const ClipFile&) = delete;
    ClipFile& operator=(const ClipFile&) = delete;

    // False, and the picture left out, once the clip holds 140 pictures or
    // writing failed.
    bool add(const GIFMaker::Frame& picture);
    bool full() const { return pictures_ >= maxPictures; }
    std::size_t pictures() const { return pictures_; }
    // Closes the GIF and names it `fileName`, or "<stem> 2.gif", "<stem>
    // 3.gif"... when that name is taken: a file already there is never
    // replaced. None, and nothing left, with fewer than four pictures or when
    // it could not be written whole.
    std::optional<std::filesystem::path> finish(const std::string& fileName);

private:
    std::filesystem::path folder_;
    std::filesystem::path part_;
    GIFMaker::Writer writer_;
    std::size_t pictures_ = 0;
    bool whole_ = true;
    bool finished_ = false;
};

// The pictures written as one clip file named `fileName` in `folder`.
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

// The recording's beat, on the main thread. The pictures themselves never
// come here: the host takes each one and writes it into the clip's file.
class ClipRecorder {
public:
    struct Host {
        std::function<double()> now;
        // The clip of that name begins: its file is opened.
        std::function<void(const std::string&)> begin;
        // Takes one picture off the main thread, adds it to the clip's file
        // and tells `done` on the main thread whether it was added.
        std::function<void(std::function<void(bool)>)> capture;
        // The clip of that name ends with that many pictures added (as far
        // as the main thread has heard); its file is finished.
        std::function<void(std::size_t, const std::string&)> end;
    };

    explicit ClipRecorder(Host host) : host_(std::move(host)) {}
    // Starts a clip that ends at `until`; ignored while one records.
    void start(const std::string& name, double until);
    bool recording() const { return recording_.has_value(); }
    // Every frame tick: a picture when one is due, the end when time is up
    // or 140 pictures are in.
    void tick();
    std::size_t pictures() const { return recording_ ? recording_->pictures : 0; }

private:
    struct Recording {
        std::size_t pictures = 0;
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
