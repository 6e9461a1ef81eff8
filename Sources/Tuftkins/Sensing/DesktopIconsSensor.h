#pragma once
// The desktop's icons for the World and the overlay: read from the desktop
// folder off the main thread (one reading in flight at a time), kept as
// squares in global points, filtered by the windows that cover them, and
// offered as walkable surfaces, with each icon's picture and the piece of
// wallpaper under it. Nothing on the desktop is moved or changed.

#include "Sensing/DesktopFolderIcons.h"
#include "Sensing/Sensing.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Defaults;
class ScreenSource;

class DesktopIconsSensor final : public DesktopIcons {
public:
    struct Hooks {
        // The "icons.enabled" setting as stored now.
        std::function<bool()> enabled = [] { return false; };
        // One whole reading of the desktop for a primary screen that many
        // points high; it blocks, and runs off the main thread.
        std::function<DesktopFolderIcons::Reading(double screenHeight)> read = [](double) {
            return DesktopFolderIcons::Reading{};
        };
        // Runs work on a worker thread; hands work back to the main thread.
        std::function<void(std::function<void()>)> inBackground = [](std::function<void()> work) { work(); };
        std::function<void(std::function<void()>)> onMain = [](std::function<void()> work) { work(); };
        // The primary screen's height in points; none without screens.
        std::function<std::optional<double>()> primaryHeight = [] { return std::optional<double>(); };
        // The picture of a file at that many pixels a side; nothing when there is none.
        std::function<std::shared_ptr<const Image>(const std::filesystem::path&, int side)> picture =
            [](const std::filesystem::path&, int) { return std::shared_ptr<const Image>(); };
        // The wallpaper under a global rectangle; nothing when it cannot be had.
        std::function<std::shared_ptr<const Image>(Rect)> wallpaper = [](Rect) {
            return std::shared_ptr<const Image>();
        };
    };

    explicit DesktopIconsSensor(Hooks hooks);
    ~DesktopIconsSensor() override;
    DesktopIconsSensor(const DesktopIconsSensor&) = delete;
    DesktopIconsSensor& operator=(const DesktopIconsSensor&) = delete;

    void refresh() override;
    void setEnabled(bool on) override;
    void updateVisibility(const std::vector<WindowInfo>& windows) override;
    std::vector<Surface> surfaces(const std::set<std::int64_t>& excluding) override;
    std::vector<Icon> visible() const override { return visible_; }
    std::shared_ptr<const Image> image(const Icon& icon) override;
    std::shared_ptr<const Image> wallpaperPatch(Rect rect) override;
    std::optional<std::string> lastError() const override { return lastError_; }

    // The whole desktop from the desktop folder and the running desktop
    // program, on a worker of the application's thread pool.
    static std::unique_ptr<DesktopIconsSensor> make(Defaults& defaults, ScreenSource& screens,
                                                    const std::filesystem::path& home,
                                                    const std::filesystem::path& config);

    const std::vector<Icon>& icons() const { return icons_; }
    bool fetching() const { return fetching_; }
    // Takes a finished reading in (main thread).
    void apply(const DesktopFolderIcons::Reading& reading);

private:
    Hooks hooks_;
    std::vector<Icon> icons_;
    std::vector<Icon> visible_;
    std::optional<std::string> lastError_;
    bool fetching_ = false;
    std::filesystem::path desktop_;
    std::map<std::string, std::shared_ptr<const Image>> imageCache_;
    // A reading that ends after this object is gone is dropped.
    std::shared_ptr<DesktopIconsSensor*> alive_;
};
