#include "Sensing/DesktopIconsSensor.h"

#include "Engine/Surfaces.h"

#include <cmath>

DesktopIconsSensor::DesktopIconsSensor(Hooks hooks)
    : hooks_(std::move(hooks)), alive_(std::make_shared<DesktopIconsSensor*>(this))
{
}

DesktopIconsSensor::~DesktopIconsSensor() = default;

void DesktopIconsSensor::refresh()
{
    if (!hooks_.enabled() || fetching_)
        return;
    fetching_ = true;
    std::weak_ptr<DesktopIconsSensor*> owner = alive_;
    const double height = hooks_.primaryHeight().value_or(0);
    hooks_.inBackground([read = hooks_.read, onMain = hooks_.onMain, owner, height] {
        DesktopFolderIcons::Reading reading = read(height);
        onMain([owner, reading = std::move(reading)] {
            if (const auto self = owner.lock())
                (*self)->apply(reading);
        });
    });
}

void DesktopIconsSensor::apply(const DesktopFolderIcons::Reading& reading)
{
    fetching_ = false;
    if (reading.error) {
        lastError_ = reading.error;
        onChange();
        return;
    }
    lastError_.reset();
    const auto height = hooks_.primaryHeight();
    if (!height) {
        onChange();
        return;
    }
    icons_ = DesktopFolderIcons::parseListing(reading.listing, *height);
    if (desktop_ != reading.desktop) {
        // The names now stand for the files of another folder.
        imageCache_.clear();
        desktop_ = reading.desktop;
    }
    onChange();
}

void DesktopIconsSensor::setEnabled(bool on)
{
    if (on)
        return;
    icons_.clear();
    visible_.clear();
    onChange();
}

void DesktopIconsSensor::updateVisibility(const std::vector<WindowInfo>& windows)
{
    visible_.clear();
    for (const Icon& icon : icons_) {
        // Room for the name label under the icon, and a little to its sides.
        const Rect grown{icon.rect.x - 4, icon.rect.y - 24, icon.rect.w + 8, icon.rect.h + 48};
        const bool covered = std::any_of(windows.begin(), windows.end(), [&](const WindowInfo& w) {
            const Rect& f = w.frame;
            return std::max(grown.minX(), f.minX()) < std::min(grown.maxX(), f.maxX()) &&
                   std::max(grown.minY(), f.minY()) < std::min(grown.maxY(), f.maxY());
        });
        if (!covered)
            visible_.push_back(icon);
    }
}

std::vector<Surface> DesktopIconsSensor::surfaces(const std::set<std::int64_t>& excluding)
{
    std::vector<Surface> out;
    for (const Icon& icon : visible_) {
        if (excluding.count(icon.id))
            continue;
        const double middle = icon.rect.x + icon.rect.w / 2;
        out.push_back(Surface{OwnerRange::desktopIcon.owner(icon.id), Surface::Kind::icon,
                              icon.rect.maxY() - 0.08 * icon.rect.h, middle - 0.36 * icon.rect.w,
                              middle + 0.36 * icon.rect.w});
    }
    return out;
}

std::shared_ptr<const Image> DesktopIconsSensor::image(const Icon& icon)
{
    if (const auto cached = imageCache_.find(icon.name); cached != imageCache_.end())
        return cached->second;
    // The name came from outside: it only ever names an item inside the desktop folder.
    const auto path = DesktopFolderIcons::itemPath(desktop_, icon.name);
    std::error_code error;
    if (!path || !std::filesystem::exists(std::filesystem::symlink_status(*path, error)))
        return nullptr;
    const double side = std::floor(2 * icon.rect.w);
    if (!(side >= 1 && side <= 1024))
        return nullptr;
    auto picture = hooks_.picture(*path, static_cast<int>(side));
    if (!picture)
        return nullptr;
    imageCache_[icon.name] = picture;
    return picture;
}

std::shared_ptr<const Image> DesktopIconsSensor::wallpaperPatch(Rect rect)
{
    return hooks_.wallpaper(rect);
}
