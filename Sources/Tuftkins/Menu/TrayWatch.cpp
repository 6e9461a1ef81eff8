#include "Menu/TrayWatch.h"

#include "QtX11.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace {

QString watcherService() { return QStringLiteral("org.kde.StatusNotifierWatcher"); }
QString watcherPath() { return QStringLiteral("/StatusNotifierWatcher"); }

// Whether the X screen Qt draws on has an XEmbed tray: its manager owns the
// screen's tray selection.
bool xembedTrayShows()
{
    xcb_connection_t* c = qtX11Connection();
    if (!c)
        return false;
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) != 0)
        std::free(host);
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    const xcb_atom_t selection = x11Atom(c, name.constData(), true);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

}  // namespace

TrayWatch::TrayWatch(std::string sessionBus, std::function<void()> changed) : changed_(std::move(changed))
{
    BusFlagWatch::Flag flag{watcherService(),
                            watcherPath(),
                            watcherService(),
                            QStringLiteral("IsStatusNotifierHostRegistered"),
                            {QStringLiteral("StatusNotifierHostRegistered"),
                             QStringLiteral("StatusNotifierHostUnregistered")}};
    hostRegistered_ = std::make_unique<BusFlagWatch>(sessionBus, "tray", std::move(flag), [this](std::optional<bool> registered) {
        const bool host = registered.value_or(false);
        if (host == host_)
            return;
        host_ = host;
        if (changed_)
            changed_();
    });
}

TrayWatch::~TrayWatch() = default;

bool TrayWatch::available() const
{
    const bool bus = host_ && (!firstIconMade_ || iconsOnTheBus_);
    return bus || xembedTrayShows();
}

void TrayWatch::iconMade()
{
    if (firstIconMade_)
        return;
    firstIconMade_ = true;
    iconsOnTheBus_ = host_;
}
