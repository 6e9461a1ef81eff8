#pragma once
// A looping GIF of a screen recording, written beside it: clip.mov gives
// clip.gif, or clip (2).gif when the clip.gif there is one the program did
// not make. The movie is read directly from its file (only movie containers,
// only from the file system), never through a shell command.

#include <cstdint>
#include <functional>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

struct GifFileType;

namespace GIFMaker {

// One frame, premultiplied 0xAARRGGBB, rows top first.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The GIF of the first `maxSeconds` of `recording` at `fps` frames a second,
// each frame fitted inside `width` × `width`. None when the recording cannot
// be read, lasts 0.5 s or less, is itself a GIF, or no frame could be read
// or written; an older GIF at the output path stays until a new one is
// complete.
std::optional<std::filesystem::path> make(const std::filesystem::path& recording, double fps, int width,
                                          double maxSeconds);

// ---- Pieces on their own ----

// The recording's path with ".gif" in place of its last extension.
std::filesystem::path outputPath(const std::filesystem::path& recording);
// `file` is a GIF the program wrote (it carries the program's mark).
bool madeHere(const std::filesystem::path& file);
// The size of a `width` × `height` frame fitted inside `box` × `box`,
// keeping its proportions; never enlarged.
std::pair<int, int> fitted(int width, int height, int box);
// The times asked for, in 1/600 s: 0, 1/fps, ... while below `length` seconds.
std::vector<std::int64_t> frameTimes(double length, double fps);
// A GIF that loops forever, written a frame at a time so a long recording
// never needs all its frames at once. Every frame has the first one's size.
class Writer {
public:
    // Each frame is shown `delay` seconds.
    Writer(std::filesystem::path file, double delay);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // False once anything failed.
    bool add(const Frame& frame);
    // A frame shown `delay` seconds instead of the writer's own.
    bool add(const Frame& frame, double delay);
    // Closes the file; false when it is not a whole GIF with at least one frame.
    bool finish();
    int frames() const { return frames_; }

private:
    std::filesystem::path file_;
    int delayHundredths_ = 0;
    GifFileType* gif_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
    bool failed_ = false;
};

}  // namespace GIFMaker
