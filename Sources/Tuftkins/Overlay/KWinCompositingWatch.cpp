#include "Overlay/KWinCompositingWatch.h"

#include <utility>

KWinCompositingWatch::KWinCompositingWatch(std::string sessionBus, std::function<void(std::optional<bool>)> changed)
    : active_(sessionBus, "kwin-compositing",
              {QStringLiteral("org.kde.KWin"),
               QStringLiteral("/Compositor"),
               QStringLiteral("org.kde.kwin.Compositing"),
               QStringLiteral("active"),
               {QStringLiteral("compositingToggled")}},
              std::move(changed))
{
}

KWinCompositingWatch::~KWinCompositingWatch() = default;
