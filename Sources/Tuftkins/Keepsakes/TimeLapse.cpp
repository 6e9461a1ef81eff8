#include "Keepsakes/TimeLapse.h"

#include "BonsaiArt.h"
#include "Engine/World.h"
#include "Keepsakes/GifMaker.h"
#include "Keepsakes/KeepsakeFiles.h"
#include "Keepsakes/PosterCanvas.h"
#include "Keepsakes/Snapshot.h"
#include "Renderers/Bonsai/BonsaiFX.h"
#include "Renderers/Bonsai/BonsaiText.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace TimeLapse {
namespace {

namespace fs = std::filesystem;

QImage readPicture(const fs::path& file) { return QImage(QString::fromStdString(file.string()), "PNG"); }

// Written beside the finished file and renamed over it only when complete,
// so a failed run keeps the earlier file.
fs::path partial(const fs::path& file) { return file.parent_path() / ("." + file.filename().string() + ".part"); }

bool commit(const fs::path& part, const fs::path& file)
{
    std::error_code error;
    fs::rename(part, file, error);
    if (error)
        fs::remove(part, error);
    return !error;
}

}  // namespace

fs::path dailyFolder(const fs::path& home)
{
    return KeepsakeFiles::folder(home) / "Daily";
}
fs::path moviesFolder(const fs::path& home)
{
    return KeepsakeFiles::videosFolder(home);
}

std::string dayText(double wall)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(wall * 1000.0))
        .toString(QStringLiteral("yyyy-MM-dd"))
        .toStdString();
}

void saveTreesToday(const World& world, const fs::path& home, const std::string& day, double now)
{
    const fs::path trees = dailyFolder(home) / "trees";
    for (const Bonsai& tree : world.bonsaiBook.trees) {
        const fs::path folder = trees / BonsaiText::safeFileName(tree.project);
        const fs::path file = folder / (day + ".png");
        std::error_code error;
        if (fs::exists(file, error))
            continue;
        fs::create_directories(folder, error);
        const BonsaiLayout layout = BonsaiGeometry::layout(tree);
        const BonsaiArt::Painted painted = BonsaiArt::image(BonsaiFX::artTree(tree), BonsaiFX::artLayout(layout), 1,
                                                            static_cast<int>(world.month), false, tree.ageDays(now));
        if (painted.image)
            KeepsakeFiles::writePNG(toQImage(*painted.image), file);
    }
}

bool saveToday(const World& world, const SpriteLibrary::SpeciesByID& species, const fs::path& home, double now)
{
    saveTreesToday(world, home, dayText(now), now);
    const fs::path file = dailyFolder(home) / (dayText(now) + ".png");
    std::error_code error;
    if (fs::exists(file, error))
        return false;
    const auto picture = VillageSnapshot::render(world, species);
    if (!picture)
        return false;
    fs::create_directories(dailyFolder(home), error);
    return KeepsakeFiles::writePNG(*picture, file);
}

std::vector<fs::path> pictures(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (entry->path().extension() == ".png")
            found.push_back(entry->path());
    std::sort(found.begin(), found.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return found;
}

int framesPerPicture(double secondsPerDay)
{
    return std::max(1, static_cast<int>(std::min(secondsPerDay * 30, 1e6)));
}

QSize movieSize(QSize firstPicture) { return QSize(firstPicture.width() / 2 * 2, firstPicture.height() / 2 * 2); }

std::optional<fs::path> build(const fs::path& home, double secondsPerDay, double now)
{
    const std::vector<fs::path> days = pictures(dailyFolder(home));
    if (days.empty())
        return std::nullopt;
    const QSize size = movieSize(readPicture(days.front()).size());
    if (size.width() < 2 || size.height() < 2)
        return std::nullopt;
    std::error_code error;
    fs::create_directories(moviesFolder(home), error);
    // A movie carries no mark of ours, so a file of the same name is never
    // taken for one of ours: the new movie takes the next free name.
    const auto named = KeepsakeFiles::ourOrFreeName(
        moviesFolder(home) / ("Village time-lapse " + KeepsakeFiles::minuteStamp(now) + ".mp4"),
        [](const fs::path&) { return false; });
    if (!named)
        return std::nullopt;
    const fs::path& file = *named;
    const fs::path part = partial(file);
    MovieWriter movie;
    if (!movie.open(part, size)) {
        fs::remove(part, error);
        return std::nullopt;
    }
    const int each = framesPerPicture(secondsPerDay);
    bool written = true;
    for (std::size_t i = 0; i < days.size() && written; ++i) {
        const QImage picture = readPicture(days[i]);
        if (picture.isNull())
            continue;
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(Qt::black);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(0, 0, size.width(), size.height()), picture);
        PosterCanvas::Canvas canvas{painter, static_cast<double>(size.height())};
        canvas.text(days[i].stem().string(), PosterCanvas::font(22, QFont::DemiBold),
                    PosterCanvas::faded(Qt::white, 0.85), 24, 20);
        painter.end();
        written = movie.add(frame, i + 1 == days.size() ? 4 * each : each);
    }
    if (!movie.finish() || !written) {
        fs::remove(part, error);
        return std::nullopt;
    }
    return commit(part, file) ? std::optional<fs::path>(file) : std::nullopt;
}

QSize gifCanvas(const std::vector<QImage>& pictures)
{
    int widest = 1;
    int tallest = 1;
    for (const QImage& picture : pictures) {
        widest = std::max(widest, picture.width());
        tallest = std::max(tallest, picture.height());
    }
    return QSize(4 * widest + 40, 4 * tallest + 40);
}

QImage gifFrame(const QImage& picture, QSize canvas)
{
    QImage frame(canvas, QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull())
        return frame;
    QColor background;
    background.setRgbF(0.16f, 0.18f, 0.24f);
    frame.fill(background);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int w = 4 * picture.width();
    const int h = 4 * picture.height();
    painter.drawImage(QRect((canvas.width() - w) / 2, canvas.height() - 20 - h, w, h), picture);
    painter.end();
    return frame;
}

std::optional<fs::path> treeGIF(const fs::path& home, const std::string& project)
{
    std::vector<QImage> read;
    for (const fs::path& file : pictures(dailyFolder(home) / "trees" / BonsaiText::safeFileName(project))) {
        QImage picture = readPicture(file);
        if (!picture.isNull())
            read.push_back(std::move(picture));
    }
    if (read.empty())
        return std::nullopt;
    const QSize canvas = gifCanvas(read);
    std::error_code error;
    fs::create_directories(moviesFolder(home), error);
    const auto named = KeepsakeFiles::ourOrFreeName(
        moviesFolder(home) / ("Tree " + BonsaiText::safeFileName(project) + " growing.gif"), GIFMaker::madeHere);
    if (!named)
        return std::nullopt;
    const fs::path& file = *named;
    const fs::path part = partial(file);
    bool written = true;
    {
        GIFMaker::Writer gif(part, 0.6);
        for (std::size_t i = 0; i < read.size() && written; ++i) {
            const QImage frame = gifFrame(read[i], canvas);
            if (frame.isNull())
                continue;
            GIFMaker::Frame pixels{frame.width(), frame.height(), {}};
            pixels.pixels.reserve(static_cast<std::size_t>(frame.width()) * static_cast<std::size_t>(frame.height()));
            for (int y = 0; y < frame.height(); ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(frame.constScanLine(y));
                pixels.pixels.insert(pixels.pixels.end(), row, row + frame.width());
            }
            written = gif.add(pixels, i + 1 == read.size() ? 2.0 : 0.6);
        }
        written = gif.finish() && written;
    }
    if (!written) {
        fs::remove(part, error);
        return std::nullopt;
    }
    return commit(part, file) ? std::optional<fs::path>(file) : std::nullopt;
}

}  // namespace TimeLapse
