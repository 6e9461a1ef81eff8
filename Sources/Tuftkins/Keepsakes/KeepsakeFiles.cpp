#include "Keepsakes/KeepsakeFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSaveFile>
#include <QUrl>

#include <system_error>

namespace KeepsakeFiles {

std::filesystem::path folder(const std::filesystem::path& home) { return home / "Pictures" / "Tuftkins"; }

std::string minuteStamp(double wall)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(wall * 1000.0))
        .toString(QStringLiteral("yyyy-MM-dd HH.mm"))
        .toStdString();
}

bool writePNG(const QImage& picture, const std::filesystem::path& file)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "PNG") || png.isEmpty())
        return false;
    // Written whole or not at all, so a failed save never leaves half a picture
    // in place of the one taken a moment ago.
    QSaveFile out(QString::fromStdString(file.string()));
    return out.open(QIODevice::WriteOnly) && out.write(png) == png.size() && out.commit();
}

std::optional<std::filesystem::path> save(const std::optional<QImage>& picture, const Shelf& shelf,
                                          const std::string& fileName)
{
    if (!picture || picture->isNull())
        return std::nullopt;
    const std::filesystem::path dir = folder(shelf.home);
    std::error_code ignored;
    // An existing folder is the usual case; a real failure shows as a failed write.
    std::filesystem::create_directories(dir, ignored);
    const std::filesystem::path file = dir / fileName;

    if (!writePNG(*picture, file))
        return std::nullopt;
    if (shelf.copy)
        shelf.copy(*picture);
    return file;
}

void copyToClipboard(const QImage& picture)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(picture);
}

void revealInFileManager(const std::filesystem::path& file)
{
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string()));
    QDBusMessage show = QDBusMessage::createMethodCall(
        "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems");
    show << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()} << QString();
    // Asked without waiting: a file manager that starts slowly never holds
    // up the frames. Without one on the bus the folder opens instead.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(show));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* call) {
        if (call->isError())
            QDesktopServices::openUrl(folder);
        call->deleteLater();
    });
}

}  // namespace KeepsakeFiles
