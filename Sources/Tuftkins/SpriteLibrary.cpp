#include "SpriteLibrary.h"

#include <QBuffer>
#include <QByteArray>
#include <QChar>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace SpriteLibrary {
namespace {

// Pack files are small; anything larger is refused rather than read into memory.
constexpr off_t largestFile = off_t{512} << 20;
// Deeper JSON than this is refused before it can exhaust the stack of code that walks it.
constexpr int deepestNesting = 256;
// 8192 × 8192 pixels, 256 MB as ARGB32.
constexpr std::int64_t largestSheetPixels = std::int64_t{1} << 26;
// Faint edge pixels (alpha up to 24) are not part of a creature's hit area.
constexpr std::uint8_t opaqueAlpha = 25;

std::string errnoText(int code) { return std::generic_category().message(code); }

// Reads a whole regular file; on failure `error` says why.
bool readWholeFile(const fs::path& path, std::string& bytes, std::string& error)
{
    // Non-blocking, so a FIFO standing where a pack file should be cannot stall the launch.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errnoText(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = errnoText(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = errnoText(EISDIR);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    if (info.st_size > largestFile) {
        error = errnoText(EFBIG);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errnoText(errno);
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

struct NestedTooDeeply {};

// Parses JSON, refusing documents nested deeper than `deepestNesting`.
// Throws json::exception for malformed text and NestedTooDeeply.
json parseJSON(const std::string& text)
{
    return json::parse(text, [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= deepestNesting)
            throw NestedTooDeeply{};
        return true;
    });
}

// A JSON number with an integral value that fits; 3.0 counts, 3.5 and true do not.
std::optional<std::int64_t> integerValue(const json& value)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 is exact in a double; the range is [-2^63, 2^63).
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(d) || std::trunc(d) != d || d < -limit || d >= limit)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::int64_t> integerMember(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    return integerValue(*it);
}

const std::string* textMember(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

QString fromUTF8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string lowercased(const std::string& text) { return fromUTF8(text).toLower().toStdString(); }

// "moss cat" → "Moss Cat", "fireFox" → "Firefox": each white-space-separated
// word starts upper case, every other letter is lower case.
std::string capitalisedWords(const std::string& text)
{
    QString result;
    bool wordStart = true;
    for (const auto code : fromUTF8(text).toUcs4()) {
        const auto c = static_cast<char32_t>(code);
        const QString one = QString::fromUcs4(&c, 1);
        if (QChar::isSpace(c)) {
            result += one;
            wordStart = true;
        } else {
            result += wordStart ? one.toUpper() : one.toLower();
            wordStart = false;
        }
    }
    return result.toStdString();
}

// The last path component of a name given inside a pack, so a pack can only
// name files in its own folder.
std::string lastComponent(std::string name)
{
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The folder's own name as the species id; bytes that are not UTF-8 become U+FFFD.
std::string folderName(const fs::path& folder)
{
    const fs::path name = folder.has_filename() ? folder.filename() : folder.parent_path().filename();
    return fromUTF8(name.native()).toStdString();
}

// A sheet cut into sprites is small; a larger one would cost gigabytes as ARGB32.
bool sheetSizeIsSane(const QSize& size)
{
    return static_cast<std::int64_t>(size.width()) * size.height() <= largestSheetPixels;
}

QImage decodeFirstImage(const std::string& bytes)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // Refuse a huge sheet from its header, before anything is decoded.
    const QSize size = reader.size();
    if (size.isValid() && !sheetSizeIsSane(size))
        return {};
    QImage image = reader.read();
    if (image.isNull() || !sheetSizeIsSane(image.size()))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The part of [start, start + length) inside [0, limit); empty when nothing is left.
struct Run {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
};

Run clipRun(std::int64_t start, std::int64_t length, std::int64_t limit)
{
    if (length <= 0 || start >= limit)
        return {};
    std::int64_t hi = 0;
    if (start < 0)
        hi = std::min(start + length, limit);  // negative plus positive cannot overflow
    else
        hi = length >= limit - start ? limit : start + length;
    const std::int64_t lo = std::max<std::int64_t>(start, 0);
    return hi > lo ? Run{lo, hi} : Run{};
}

// Cuts (x, y, w, h) out of a premultiplied ARGB32 sheet, clipped to the
// sheet; null when nothing is left.
std::shared_ptr<const Image> cutFrame(const QImage& sheet, std::int64_t x, std::int64_t y, std::int64_t w,
                                      std::int64_t h)
{
    const Run columns = clipRun(x, w, sheet.width());
    const Run rows = clipRun(y, h, sheet.height());
    if (columns.hi == columns.lo || rows.hi == rows.lo)
        return nullptr;
    const auto width = static_cast<int>(columns.hi - columns.lo);
    const auto height = static_cast<int>(rows.hi - rows.lo);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (auto row = rows.lo; row < rows.hi; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(sheet.constScanLine(static_cast<int>(row)));
        pixels.insert(pixels.end(), line + columns.lo, line + columns.hi);
    }
    return Image::make(width, height, std::move(pixels));
}

// The frame objects in sheet order; empty when "frames" is missing or has any other shape.
std::vector<const json*> frameObjects(const json& sheet)
{
    std::vector<const json*> result;
    const auto frames = sheet.find("frames");
    if (frames == sheet.end())
        return result;
    if (frames->is_array()) {
        for (const json& frame : *frames) {
            if (!frame.is_object())
                return {};
            result.push_back(&frame);
        }
    } else if (frames->is_object()) {
        std::vector<std::pair<std::int64_t, const json*>> numbered;
        for (const auto& [name, frame] : frames->items()) {
            if (!frame.is_object())
                return {};
            numbered.emplace_back(num(name), &frame);
        }
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : numbered)
            result.push_back(entry.second);
    }
    return result;
}

struct SpeciesValues {
    std::string name;
    std::string element;
    double scale = 0.9 * 3;
    double walkSpeed = 70;
    double jumpPower = 1;
    double sleepiness = 1;
    std::string blurb;
    std::string family;
    bool flies = false;
    std::string special = "sparkle";
};

// "species.json" over the defaults; nothing here fails, a wrong value keeps its default.
SpeciesValues readSpeciesValues(const fs::path& folder, const std::string& id)
{
    SpeciesValues values;
    values.name = capitalisedWords(id);

    std::string text;
    std::string error;
    if (!readWholeFile(folder / "species.json", text, error))
        return values;
    json object;
    try {
        object = parseJSON(text);
    } catch (...) {
        return values;
    }
    if (!object.is_object())
        return values;

    const auto copyText = [&](const char* key, std::string& field) {
        if (const std::string* value = textMember(object, key))
            field = *value;
    };
    const auto number = [&](const char* key, double& field) {
        const auto it = object.find(key);
        if (it != object.end() && it->is_number())
            field = it->get<double>();
    };
    copyText("name", values.name);
    copyText("element", values.element);
    double scale = 3;
    number("scale", scale);
    values.scale = 0.9 * scale;
    number("walkSpeed", values.walkSpeed);
    number("jumpPower", values.jumpPower);
    number("sleepiness", values.sleepiness);
    copyText("description", values.blurb);
    copyText("family", values.family);
    if (const auto it = object.find("flies"); it != object.end() && it->is_boolean())
        values.flies = it->get<bool>();
    copyText("special", values.special);
    return values;
}

void addTags(const json& meta, std::size_t frameCount, const std::vector<double>& durations,
             SpeciesInfo::Animations& animations)
{
    const auto tags = meta.find("frameTags");
    if (tags == meta.end() || !tags->is_array())
        return;
    // A list holding anything but tag objects has the wrong shape: no tags at all.
    if (!std::all_of(tags->begin(), tags->end(), [](const json& tag) { return tag.is_object(); }))
        return;
    const auto count = static_cast<std::int64_t>(frameCount);
    for (const json& tag : *tags) {
        const std::string* name = textMember(tag, "name");
        const auto from = integerMember(tag, "from");
        const auto to = integerMember(tag, "to");
        if (!name || !from || !to || *from < 0 || *to < *from || *to >= count)
            continue;
        std::vector<std::int64_t> frames;
        for (auto i = *from; i <= *to; ++i)
            frames.push_back(i);
        const std::string* direction = textMember(tag, "direction");
        if (direction && *direction == "reverse") {
            std::reverse(frames.begin(), frames.end());
        } else if (direction && *direction == "pingpong") {
            for (auto i = *to - 1; i > *from; --i)
                frames.push_back(i);
        }
        SpeciesInfo::Animation animation;
        animation.frames = frames;
        for (const auto index : frames)
            animation.durations.push_back(durations[static_cast<std::size_t>(index)]);
        animations.insert_or_assign(lowercased(*name), std::move(animation));
    }
}

bool isDirectory(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool isRepositoryRoot(const fs::path& folder)
{
    std::error_code error;
    return isDirectory(folder / "Species") && fs::is_regular_file(folder / "CMakeLists.txt", error);
}

// The source folder a CMake build folder was configured from, when `folder` is one.
std::optional<fs::path> cmakeSourceFolder(const fs::path& folder)
{
    std::string cache;
    std::string error;
    if (!readWholeFile(folder / "CMakeCache.txt", cache, error))
        return std::nullopt;
    const std::string key = "CMAKE_HOME_DIRECTORY:";
    std::size_t start = 0;
    while (start < cache.size()) {
        std::size_t end = cache.find('\n', start);
        if (end == std::string::npos)
            end = cache.size();
        const std::string_view line(cache.data() + start, end - start);
        if (line.substr(0, key.size()) == key) {
            const std::size_t equals = line.find('=');
            if (equals != std::string_view::npos)
                return fs::path(std::string(line.substr(equals + 1)));
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<fs::path> executablePath()
{
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return path;
}

void logToStandardError(const std::string& line) { std::cerr << line << '\n'; }

// The folder's entries, or nothing when it is missing or cannot be listed.
std::optional<std::vector<fs::path>> listEntries(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return std::nullopt;
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(error))
        entries.push_back(it->path());
    if (error)
        return std::nullopt;
    return entries;
}

}  // namespace

std::int64_t num(std::string_view frameName)
{
    const QString name = QString::fromUtf8(frameName.data(), static_cast<qsizetype>(frameName.size()));
    std::vector<char32_t> lastRun;
    bool inRun = false;
    for (const auto code : name.toUcs4()) {
        const auto c = static_cast<char32_t>(code);
        if (QChar::isNumber(c)) {
            if (!inRun)
                lastRun.clear();
            lastRun.push_back(c);
            inRun = true;
        } else {
            inRun = false;
        }
    }
    if (lastRun.empty())
        return 0;
    std::int64_t value = 0;
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    for (const char32_t c : lastRun) {
        if (c < U'0' || c > U'9')
            return 0;
        const int digit = static_cast<int>(c - U'0');
        if (value > (largest - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

SpeciesInfo::Mask alphaMask(const Image& image)
{
    SpeciesInfo::Mask mask;
    mask.reserve(image.pixels().size());
    for (const std::uint32_t pixel : image.pixels())
        mask.push_back(Image::alphaOf(pixel) >= opaqueAlpha);
    return mask;
}

std::optional<LoadedSpecies> load(const fs::path& folder)
{
    const fs::path sheetPath = folder / "sheet.json";
    std::error_code existsError;
    if (!fs::exists(sheetPath, existsError))
        return std::nullopt;

    std::string text;
    std::string readError;
    if (!readWholeFile(sheetPath, text, readError))
        throw LoadError{"sheet.json: " + readError};
    json sheet;
    try {
        sheet = parseJSON(text);
    } catch (const json::exception& error) {
        throw LoadError{error.what()};
    } catch (const NestedTooDeeply&) {
        throw LoadError{"sheet.json is nested too deeply"};
    }
    if (!sheet.is_object())
        throw LoadError{"sheet.json is not an object"};

    static const json noMeta = json::object();
    const auto metaIt = sheet.find("meta");
    const json& meta = metaIt != sheet.end() && metaIt->is_object() ? *metaIt : noMeta;
    const std::string* imageKey = textMember(meta, "image");
    const std::string imageName = lastComponent(imageKey ? *imageKey : std::string("sheet.png"));

    std::string imageBytes;
    std::string imageError;
    QImage image;
    if (readWholeFile(folder / imageName, imageBytes, imageError))
        image = decodeFirstImage(imageBytes);
    if (image.isNull())
        throw LoadError{"can't read " + imageName};
    imageBytes = {};

    const std::vector<const json*> frames = frameObjects(sheet);
    if (frames.empty())
        throw LoadError{"no frames"};

    std::vector<std::shared_ptr<const Image>> frameImages;
    std::vector<SpeciesInfo::Mask> masks;
    std::vector<double> durations;
    std::int64_t frameWidth = 0;
    std::int64_t frameHeight = 0;
    for (const json* frame : frames) {
        const auto rectIt = frame->find("frame");
        if (rectIt == frame->end() || !rectIt->is_object())
            throw LoadError{"bad frame rect"};
        const auto x = integerMember(*rectIt, "x");
        const auto y = integerMember(*rectIt, "y");
        const auto w = integerMember(*rectIt, "w");
        const auto h = integerMember(*rectIt, "h");
        if (!x || !y || !w || !h)
            throw LoadError{"bad frame rect"};
        auto cut = cutFrame(image, *x, *y, *w, *h);
        if (!cut)
            throw LoadError{"bad frame rect"};
        masks.push_back(alphaMask(*cut));
        frameImages.push_back(std::move(cut));
        frameWidth = std::max(frameWidth, *w);
        frameHeight = std::max(frameHeight, *h);
        const auto milliseconds = integerMember(*frame, "duration");
        durations.push_back(milliseconds ? static_cast<double>(*milliseconds) / 1000 : 0.1);
    }

    SpeciesInfo::Animations animations;
    addTags(meta, frames.size(), durations, animations);
    if (!animations.contains("idle")) {
        SpeciesInfo::Animation idle;
        for (std::size_t i = 0; i < frames.size(); ++i)
            idle.frames.push_back(static_cast<std::int64_t>(i));
        idle.durations = durations;
        animations.emplace("idle", std::move(idle));
    }

    const std::string id = folderName(folder);
    SpeciesValues values = readSpeciesValues(folder, id);
    LoadedSpecies species;
    species.info = SpeciesInfo(id, std::move(values.name), std::move(values.element), frameWidth, frameHeight,
                               values.scale, std::move(animations), std::move(masks), values.walkSpeed,
                               values.jumpPower, values.sleepiness, std::move(values.blurb),
                               std::move(values.family), values.flies, std::move(values.special));
    species.frames = std::move(frameImages);
    return species;
}

SpeciesByID loadAll(const SearchFolders& folders, const LogSink& log)
{
    SpeciesByID result;
    for (const auto& folder : {folders.builtIn, folders.user}) {
        if (!folder)
            continue;
        auto entries = listEntries(*folder);
        if (!entries)
            continue;
        // Byte order of the names: case-sensitive, independent of the locale.
        std::sort(entries->begin(), entries->end(), [](const fs::path& a, const fs::path& b) {
            return a.filename().native() < b.filename().native();
        });
        for (const fs::path& entry : *entries) {
            const auto skip = [&](const std::string& description) {
                log("Tuftkins: skipping species at " + entry.string() + ": " + description);
            };
            try {
                if (auto species = load(entry)) {
                    std::string id = species->info.id;
                    result.insert_or_assign(std::move(id), std::move(*species));
                }
            } catch (const LoadError& error) {
                skip(error.description);
            } catch (const std::exception& error) {
                skip(error.what());
            }
        }
    }
    return result;
}

SpeciesByID loadAll() { return loadAll(defaultSearchFolders(), logToStandardError); }

SearchFolders defaultSearchFolders() { return {builtInFolder(), userFolder()}; }

std::optional<fs::path> builtInFolder()
{
    const auto executable = executablePath();
    return executable ? builtInFolder(*executable) : std::nullopt;
}

std::optional<fs::path> builtInFolder(const fs::path& executable)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(executable, error);
    if (error)
        return std::nullopt;
    const fs::path binFolder = absolute.parent_path();

    const fs::path installed = (binFolder / ".." / "share" / "tuftkins" / "Species").lexically_normal();
    if (isDirectory(installed))
        return installed;

    for (fs::path folder = binFolder;; folder = folder.parent_path()) {
        if (isRepositoryRoot(folder))
            return folder / "Species";
        if (const auto source = cmakeSourceFolder(folder); source && isRepositoryRoot(*source))
            return *source / "Species";
        if (!folder.has_relative_path())
            break;
    }
    return std::nullopt;
}

std::optional<fs::path> userFolder()
{
    return userFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::optional<fs::path> userFolder(const char* xdgDataHome, const char* home)
{
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (xdgDataHome && *xdgDataHome == '/')
        return fs::path(xdgDataHome) / "Tuftkins" / "Species";
    if (home && *home)
        return fs::path(home) / ".local" / "share" / "Tuftkins" / "Species";
    return std::nullopt;
}

}  // namespace SpriteLibrary
