#include "SpriteLibrary.h"

#include "Engine/SpeciesPack.h"

#include <QBuffer>
#include <QByteArray>
#include <QChar>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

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
#include <variant>

namespace fs = std::filesystem;

namespace SpriteLibrary {
namespace {

// Pack files are small; anything larger is refused rather than read into memory.
constexpr off_t largestFile = off_t{512} << 20;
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

// Copies a rectangle that lies inside a premultiplied ARGB32 sheet.
std::shared_ptr<const Image> cutFrame(const QImage& sheet, const SpeciesPack::PixelRect& rect)
{
    const auto width = static_cast<int>(rect.w);
    const auto height = static_cast<int>(rect.h);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (auto row = rect.y; row < rect.y + rect.h; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(sheet.constScanLine(static_cast<int>(row)));
        pixels.insert(pixels.end(), line + rect.x, line + rect.x + rect.w);
    }
    return Image::make(width, height, std::move(pixels));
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
    mask.width = image.width();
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
    const SpeciesPack::TextRules rules{num, lowercased};
    auto parsed = SpeciesPack::parseSheet(text, rules);
    if (const auto* error = std::get_if<SpeciesPack::Error>(&parsed))
        throw LoadError{error->description};
    SpeciesPack::Sheet& sheet = std::get<SpeciesPack::Sheet>(parsed);
    text = {};

    std::string imageBytes;
    std::string imageError;
    QImage image;
    if (readWholeFile(folder / sheet.image, imageBytes, imageError))
        image = decodeFirstImage(imageBytes);
    if (image.isNull())
        throw LoadError{"can't read " + sheet.image};
    imageBytes = {};

    const auto cut = SpeciesPack::cut(sheet, image.width(), image.height());
    if (const auto* error = std::get_if<SpeciesPack::Error>(&cut))
        throw LoadError{error->description};
    const SpeciesPack::Cut& frames = std::get<SpeciesPack::Cut>(cut);

    std::vector<std::shared_ptr<const Image>> frameImages;
    std::vector<SpeciesInfo::Mask> masks;
    frameImages.reserve(frames.frames.size());
    masks.reserve(frames.frames.size());
    for (const SpeciesPack::PixelRect& rect : frames.frames) {
        auto frame = cutFrame(image, rect);
        masks.push_back(alphaMask(*frame));
        frameImages.push_back(std::move(frame));
    }

    const std::string id = folderName(folder);
    std::optional<std::string> speciesText(std::in_place);
    std::string speciesError;
    if (!readWholeFile(folder / "species.json", *speciesText, speciesError))
        speciesText.reset();
    SpeciesPack::Values values = SpeciesPack::parseSpecies(speciesText, capitalisedWords(id));
    LoadedSpecies species;
    species.info = SpeciesInfo(id, std::move(values.name), std::move(values.element), frames.frameWidth,
                               frames.frameHeight, values.scale, std::move(sheet.animations), std::move(masks),
                               values.walkSpeed, values.jumpPower, values.sleepiness, std::move(values.blurb),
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
