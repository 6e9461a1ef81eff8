#include "Menu/TrayWatch.h"

#include "Sensing/BusAt.h"
#include "QtX11.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace {

QString watcherService() { return QStringLiteral("org.kde.StatusNotifierWatcher"); }
QString watcherPath() { return QStringLiteral("/StatusNotifierWatcher"); }
// A watcher that hangs must not leave the question open for long.
constexpr int answerWithinMs = 2000;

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

TrayWatch::TrayWatch(std::string sessionBus, std::function<void()> changed)
    : sessionBus_(std::move(sessionBus)), changed_(std::move(changed))
{
    QDBusConnection bus = busAt(sessionBus_, QDBusConnection::SessionBus, "tray");
    if (!bus.isConnected())
        return;
    calls_ = std::make_unique<QObject>();
    auto* owner =
        new QDBusServiceWatcher(watcherService(), bus, QDBusServiceWatcher::WatchForOwnerChange, calls_.get());
    QObject::connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, calls_.get(),
                     [this](const QString&, const QString&, const QString& newOwner) {
                         if (newOwner.isEmpty()) {
                             ++asked_;
                             answered(false);
                         } else {
                             ask();
                         }
                     });
    // A D-Bus signal reaches only a slot; a zero-time timer's start() stands
    // in for one, and its timeout asks again.
    auto* hostNews = new QTimer(calls_.get());
    hostNews->setSingleShot(true);
    hostNews->setInterval(0);
    QObject::connect(hostNews, &QTimer::timeout, calls_.get(), [this] { ask(); });
    for (const char* news : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(watcherService(), watcherPath(), watcherService(), QString::fromLatin1(news), hostNews,
                    SLOT(start()));
    ask();
}

TrayWatch::~TrayWatch() = default;

void TrayWatch::ask()
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        watcherService(), watcherPath(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << watcherService() << QStringLiteral("IsStatusNotifierHostRegistered");
    // A watcher that is not running is none: nothing is started for it.
    question.setAutoStartService(false);
    const int asked = ++asked_;
    auto* pending =
        new QDBusPendingCallWatcher(busAt(sessionBus_, QDBusConnection::SessionBus, "tray").asyncCall(question, answerWithinMs), calls_.get());
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, calls_.get(),
                     [this, asked](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         if (asked != asked_)
                             return;
                         const QDBusMessage reply = call->reply();
                         answered(reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                                  reply.arguments().constFirst().value<QDBusVariant>().variant().toBool());
                     });
}

void TrayWatch::answered(bool host)
{
    if (host == host_)
        return;
    host_ = host;
    if (changed_)
        changed_();
}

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
