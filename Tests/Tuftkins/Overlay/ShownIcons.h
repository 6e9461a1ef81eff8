#pragma once
// Desktop icons for the overlay tests: the ones shown are whatever the test
// puts in `shown`, every icon draws as `picture` and the wallpaper under any
// icon is `patch`.

#include "Sensing/Sensing.h"

#include "Effects.h"

#include <memory>
#include <vector>

struct ShownIcons : DesktopIcons {
    using ImageRef = std::shared_ptr<const Image>;
    std::vector<Icon> shown;
    ImageRef picture = Effects::heart();
    ImageRef patch = Effects::dust();
    std::vector<Icon> visible() const override { return shown; }
    ImageRef image(const Icon&) override { return picture; }
    ImageRef wallpaperPatch(Rect) override { return patch; }
};
