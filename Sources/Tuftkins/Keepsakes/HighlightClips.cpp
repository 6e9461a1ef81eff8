#include "Keepsakes/HighlightClips.h"

#include "Sensing/SerialWorker.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <system_error>
#include <unistd.h>

namespace HighlightClips {

std::pair<int, int> pictureSize(int displayWidth, int displayHeight)
{
    const int width = std::max(displayWidth, 1) < 2 ? 1 : displayWidth;
    return {pictureWidth, static_cast<int>(static_cast<long long>(displayHeight) * pictureWidth / width)};
}

std::string fileName(const std::string& name, const std::tm& local)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
    return name + " " + stamp + ".gif";
}

namespace {

std::filesystem::path madeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

}  // namespace

ClipFile::ClipFile(const std::filesystem::path& folder, const std::string& partName)
    : folder_(madeFolder(folder)), part_(folder / partName), writer_(part_, pictureInterval)
{}

ClipFile::~ClipFile()
{
    if (!finished_) {
        writer_.finish();
        std::error_code error;
        std::filesystem::remove(part_, error);
    }
}

bool ClipFile::add(const GIFMaker::Frame& picture)
{
    if (full() || finished_ || !whole_)
        return false;
    whole_ = writer_.add(picture);
    if (whole_)
        ++pictures_;
    return whole_;
}

std::optional<std::filesystem::path> ClipFile::finish(const std::string& fileName)
{
    if (finished_)
        return std::nullopt;
    finished_ = true;
    const bool whole = writer_.finish() && whole_ && pictures_ >= fewestPictures;
    // Given its name only where no file has it yet (a hard link never
    // replaces anything).
    std::optional<std::filesystem::path> written;
    if (whole) {
        const std::filesystem::path wanted(fileName);
        const std::string stem = wanted.stem().string();
        for (int n = 1; n < 100 && !written; ++n) {
            const std::filesystem::path target =
                folder_ / (n == 1 ? fileName : stem + " " + std::to_string(n) + ".gif");
            if (::link(part_.c_str(), target.c_str()) == 0)
                written = target;
            else if (errno != EEXIST)
                break;
        }
    }
    std::error_code error;
    std::filesystem::remove(part_, error);
    return written;
}

std::optional<std::filesystem::path> write(const std::vector<GIFMaker::Frame>& pictures,
                                           const std::filesystem::path& folder, const std::string& fileName)
{
    if (pictures.size() < fewestPictures)
        return std::nullopt;
    ClipFile clip(folder, "." + fileName + ".part-" + std::to_string(::getpid()));
    for (const GIFMaker::Frame& picture : pictures)
        clip.add(picture);
    return clip.finish(fileName);
}

namespace {

// A clip's name: "<name> yyyy-MM-dd HH.mm.ss.gif", or with " <n>" before
// ".gif"; its day is the "yyyy-MM-dd" part.
std::optional<std::string> clipDay(const std::string& name)
{
    if (!name.ends_with(".gif") || name.starts_with("."))
        return std::nullopt;
    const std::string stem = name.substr(0, name.size() - 4);
    // The stamp is the last "yyyy-MM-dd HH.mm.ss" in the stem.
    for (std::size_t at = stem.size(); at-- > 0;) {
        if (at + 19 > stem.size() || (at > 0 && stem[at - 1] != ' '))
            continue;
        const std::string stamp = stem.substr(at, 19);
        int y, mo, d, h, mi, se;
        char tail;
        if (std::sscanf(stamp.c_str(), "%4d-%2d-%2d %2d.%2d.%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) == 6 &&
            stamp[4] == '-' && stamp[7] == '-' && stamp[13] == '.' && stamp[16] == '.')
            return stamp.substr(0, 10);
    }
    return std::nullopt;
}

}  // namespace

std::size_t madeOn(const std::filesystem::path& folder, const std::tm& local)
{
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    std::size_t count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (clipDay(it->path().filename().string()) == std::optional<std::string>(day))
            ++count;
    return count;
}

void keepUnder(const std::filesystem::path& folder, std::uintmax_t bytes)
{
    struct Clip {
        std::filesystem::file_time_type written;
        std::uintmax_t size;
        std::filesystem::path path;
    };
    std::vector<Clip> clips;
    std::uintmax_t total = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || !clipDay(it->path().filename().string()))
            continue;
        const auto size = it->file_size(ignored);
        const auto written = it->last_write_time(ignored);
        if (ignored)
            continue;
        clips.push_back({written, size, it->path()});
        total += size;
    }
    std::sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.written < b.written; });
    for (std::size_t i = 0; i + 1 < clips.size() && total > bytes; ++i) {
        std::error_code ignored;
        if (std::filesystem::remove(clips[i].path, ignored))
            total -= clips[i].size;
    }
}

GIFMaker::Frame shrink(const GIFMaker::Frame& picture, int width, int height)
{
    GIFMaker::Frame out;
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0)
        return out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto sy = static_cast<std::size_t>(static_cast<long long>(y) * picture.height / height);
        for (int x = 0; x < width; ++x) {
            const auto sx = static_cast<std::size_t>(static_cast<long long>(x) * picture.width / width);
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                picture.pixels[sy * static_cast<std::size_t>(picture.width) + sx];
        }
    }
    return out;
}

}  // namespace HighlightClips

void ClipRecorder::start(const std::string& name, double until)
{
    if (recording_)
        return;
    recording_ = Recording{0, until, name, 0};
    host_.begin(name);
}

void ClipRecorder::tick()
{
    if (!recording_)
        return;
    const double now = host_.now();
    if (now < recording_->until && recording_->pictures < HighlightClips::maxPictures) {
        if (now < recording_->next)
            return;
        recording_->next = now + HighlightClips::pictureInterval;
        host_.capture([this, owner = std::weak_ptr<char>(alive_)](bool added) {
            // Heard of after its clip ended: the clip is closed without it.
            if (owner.expired() || !recording_ || !added)
                return;
            ++recording_->pictures;
        });
        return;
    }
    Recording done = std::move(*recording_);
    recording_.reset();
    host_.end(done.pictures, done.name);
}

// The pictures and the writing, on a worker with an X connection of its own.
struct X11ClipSense::Worker {
    explicit Worker(std::function<void(std::function<void()>)> toMain) : toMain(std::move(toMain)) {}
    ~Worker()
    {
        thread.stop();
        if (connection)
            xcb_disconnect(connection);
    }

    void post(std::function<void()> job) { thread.post(std::move(job)); }

    // The rectangle of the root window as a picture 720 wide; none when it
    // cannot be read (another pixel format than 32 bits a pixel included).
    std::optional<GIFMaker::Frame> capture(const XRect& area)
    {
        if (!connection) {
            connection = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(connection)) {
                xcb_disconnect(connection);
                connection = nullptr;
                return std::nullopt;
            }
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const auto w = static_cast<std::uint16_t>(std::clamp(area.w, 1.0, 65535.0));
        const auto h = static_cast<std::uint16_t>(std::clamp(area.h, 1.0, 65535.0));
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<std::int16_t>(area.x),
                          static_cast<std::int16_t>(area.y), w, h, ~0u),
            nullptr);
        if (!reply)
            return std::nullopt;
        std::optional<GIFMaker::Frame> out;
        const auto bytes = static_cast<std::size_t>(xcb_get_image_data_length(reply));
        if (bytes == static_cast<std::size_t>(w) * h * 4) {
            GIFMaker::Frame full;
            full.width = w;
            full.height = h;
            full.pixels.resize(static_cast<std::size_t>(w) * h);
            const std::uint8_t* data = xcb_get_image_data(reply);
            for (std::size_t i = 0; i < full.pixels.size(); ++i)
                full.pixels[i] = 0xff000000u | (std::uint32_t(data[4 * i + 2]) << 16) |
                                 (std::uint32_t(data[4 * i + 1]) << 8) | data[4 * i];
            const auto [pw, ph] = HighlightClips::pictureSize(w, h);
            out = HighlightClips::shrink(full, pw, std::max(ph, 1));
        }
        free(reply);
        return out;
    }

    std::function<void(std::function<void()>)> toMain;
    // Worker only.
    xcb_connection_t* connection = nullptr;
    std::optional<HighlightClips::ClipFile> clip;
    SerialWorker thread;
};

X11ClipSense::X11ClipSense(Host host)
    : host_(std::move(host)),
      worker_(std::make_unique<Worker>(host_.toMain)),
      recorder_(ClipRecorder::Host{
          host_.now,
          [this](const std::string& name) {
              if (!folder_)
                  return;
              Worker* worker = worker_.get();
              worker->post([worker, folder = *folder_, part = "." + name + ".part-" + std::to_string(::getpid())] {
                  worker->clip.reset();
                  worker->clip.emplace(folder, part);
              });
          },
          [this](std::function<void(bool)> done) {
              Worker* worker = worker_.get();
              worker->post([worker, area = host_.primary(), done = std::move(done)]() mutable {
                  bool added = false;
                  if (worker->clip && !worker->clip->full())
                      if (const auto picture = worker->capture(area))
                          added = worker->clip->add(*picture);
                  worker->toMain([done = std::move(done), added] { done(added); });
              });
          },
          [this](std::size_t, const std::string& name) {
              Worker* worker = worker_.get();
              worker->post([worker, folder = folder_, file = HighlightClips::fileName(name, host_.localTime())] {
                  if (!worker->clip)
                      return;
                  // The clip's own count decides: it holds every picture the
                  // worker took, also one the main thread heard of too late.
                  if (folder && worker->clip->finish(file))
                      HighlightClips::keepUnder(*folder, HighlightClips::folderBytes);
                  worker->clip.reset();
                  // The full-screen captures the pictures were shrunk from
                  // are freed, but the allocator keeps their pages: give them
                  // back, or a busy day's clips stay resident for the run.
                  ::malloc_trim(0);
              });
          }})
{
}

X11ClipSense::~X11ClipSense() = default;

void X11ClipSense::startClip(const std::string& name, double until)
{
    if (!folder_)
        folder_ = host_.folder();
    if (recorder_.recording() || HighlightClips::madeOn(*folder_, host_.localTime()) >= HighlightClips::clipsPerDay)
        return;
    recorder_.start(name, until);
}
