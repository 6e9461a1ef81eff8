#include "Keepsakes/KeepsakeFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace KeepsakeFiles {

std::filesystem::path folder(const std::filesystem::path& home)
{
    return userFolder(home, "PICTURES", "Pictures") / "Tuftkins";
}

std::filesystem::path videosFolder(const std::filesystem::path& home)
{
    return userFolder(home, "VIDEOS", "Videos") / "Tuftkins";
}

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

namespace {

// The PNG text that tells a keepsake the program made from the user's own pictures.
constexpr const char* markKey = "Software";
constexpr const char* mark = "Tuftkins keepsake";

bool markedKeepsake(const std::filesystem::path& file)
{
    QImageReader reader(QString::fromStdString(file.string()));
    return reader.format() == "png" && reader.text(QString::fromLatin1(markKey)) == QString::fromLatin1(mark);
}

}  // namespace

std::optional<std::filesystem::path> ourOrFreeName(const std::filesystem::path& wanted,
                                                   const std::function<bool(const std::filesystem::path&)>& isOurs)
{
    const std::string stem = wanted.stem().string();
    const std::string extension = wanted.extension().string();
    std::filesystem::path file = wanted;
    std::error_code ignored;
    for (int n = 2;; ++n) {
        const std::filesystem::file_status status = std::filesystem::symlink_status(file, ignored);
        if (status.type() == std::filesystem::file_type::not_found ||
            (std::filesystem::is_regular_file(status) && isOurs(file)))
            return file;
        if (n > 99)
            return std::nullopt;
        file = wanted.parent_path() / (stem + " (" + std::to_string(n) + ")" + extension);
    }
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
    const auto file = ourOrFreeName(dir / fileName, markedKeepsake);
    if (!file)
        return std::nullopt;

    QImage marked = *picture;
    marked.setText(QString::fromLatin1(markKey), QString::fromLatin1(mark));
    if (!writePNG(marked, *file))
        return std::nullopt;
    if (shelf.copy)
        shelf.copy(*picture);
    return *file;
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

std::optional<std::filesystem::path> userDirsEntry(std::string_view file, std::string_view kind,
                                                   const std::filesystem::path& home)
{
    const std::string key = "XDG_" + std::string(kind) + "_DIR";
    std::optional<std::filesystem::path> found;
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t end = std::min(file.find('\n', at), file.size());
        std::string_view line = file.substr(at, end - at);
        at = end + 1;
        const auto skipBlanks = [&line] {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
        };
        skipBlanks();
        if (!line.starts_with(key))
            continue;
        line.remove_prefix(key.size());
        skipBlanks();
        if (!line.starts_with('='))
            continue;
        line.remove_prefix(1);
        skipBlanks();
        // The value is written in double quotes, "\" escaping the next character.
        if (!line.starts_with('"'))
            continue;
        std::string value;
        bool closed = false;
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed)
            continue;
        // Only "$HOME/..." and absolute paths name a folder.
        if (value == "$HOME" || value.starts_with("$HOME/"))
            found = home / std::filesystem::path(value.substr(std::min<std::size_t>(value.size(), 6)));
        else if (value.starts_with('/'))
            found = std::filesystem::path(value);
        else
            continue;
        // Like the shell that reads this file, the last setting wins.
    }
    if (!found)
        return std::nullopt;
    const auto plain = [](const std::filesystem::path& path) {
        std::filesystem::path p = path.lexically_normal();
        return p.has_filename() || p == p.root_path() ? p : p.parent_path();
    };
    const std::filesystem::path folder = plain(*found);
    // The home folder itself means the user turned that folder off.
    if (folder == plain(home) || folder == folder.root_path())
        return std::nullopt;
    return folder;
}

std::filesystem::path userFolder(const std::filesystem::path& home, const std::filesystem::path& configHome,
                                 const std::string& kind, const std::string& fallback)
{
    // A settings file of a few lines; anything past this size is not one.
    constexpr qint64 readLimit = 64 * 1024;
    QFile file(QString::fromStdString((configHome / "user-dirs.dirs").string()));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.read(readLimit);
        if (const auto folder =
                userDirsEntry(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), kind, home))
            return *folder;
    }
    return home / fallback;
}

std::filesystem::path userFolder(const std::filesystem::path& home, const std::string& kind,
                                 const std::string& fallback)
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const bool given = configHome && std::filesystem::path(configHome).is_absolute();
    return userFolder(home, given ? std::filesystem::path(configHome) : home / ".config", kind, fallback);
}

}  // namespace KeepsakeFiles
