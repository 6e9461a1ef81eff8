// The desktop-icon sensor as the running program makes it: readings on the
// application's thread pool handed back through the event loop, pictures
// from the desktop's icon theme, the wallpaper from the root window.

#include "Sensing/DesktopIconsSensor.h"
#include "Sensing/RootWallpaper.h"

#include "Defaults.h"
#include "Screens.h"
#include "Store/StoredKeys.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QMetaObject>
#include <QPixmap>
#include <QThreadPool>

namespace {

std::shared_ptr<const Image> filePicture(const std::filesystem::path& path, int side)
{
    const QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(QString::fromStdString(path.string())));
    if (icon.isNull())
        return nullptr;
    QImage picture = icon.pixmap(side, side).toImage();
    if (picture.isNull())
        return nullptr;
    if (picture.width() != side || picture.height() != side)
        picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(picture.width()) *
                                      static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        std::copy(row, row + picture.width(), pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width());
    }
    return Image::make(picture.width(), picture.height(), std::move(pixels));
}

std::optional<double> primaryHeightOf(ScreenSource& screens)
{
    const auto list = screens.screens();
    if (list.empty())
        return std::nullopt;
    return list.front().frame.h;
}

}  // namespace

std::unique_ptr<DesktopIconsSensor> DesktopIconsSensor::make(Defaults& defaults, ScreenSource& screens,
                                                             const std::filesystem::path& home,
                                                             const std::filesystem::path& config)
{
    Hooks hooks;
    hooks.enabled = [&defaults] { return defaults.boolean(StoredKeys::iconsEnabled).value_or(false); };
    hooks.read = [home, config](double screenHeight) {
        return DesktopFolderIcons::readDesktop({home, config, "/proc", screenHeight});
    };
    hooks.inBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
    hooks.onMain = [](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    };
    hooks.primaryHeight = [&screens] { return primaryHeightOf(screens); };
    hooks.picture = filePicture;
    hooks.wallpaper = [patches = std::make_shared<WallpaperPatches>(), &screens](Rect rect) {
        const auto height = primaryHeightOf(screens);
        return height ? patches->patch(rect, *height) : nullptr;
    };
    return std::make_unique<DesktopIconsSensor>(std::move(hooks));
}
