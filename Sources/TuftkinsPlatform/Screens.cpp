#include "Screens.h"
#include "QtScreenOrder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <utility>
#include <vector>

ScreenRect toModel(const ScreenRect& r, double primaryBottom)
{
    return {r.x, primaryBottom - r.y - r.h, r.w, r.h};
}

namespace {

ScreenRect rectOf(const QRect& r)
{
    return {static_cast<double>(r.x()), static_cast<double>(r.y()), static_cast<double>(r.width()),
            static_cast<double>(r.height())};
}

}  // namespace

QList<QScreen*> orderedQtScreens()
{
    QList<QScreen*> all = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary && all.removeOne(primary))
        all.prepend(primary);
    return all;
}

// Qt reports one change of the screens as several signals (a monitor
// plugged in: a screen added, geometries changed, the primary moved), and
// two changes close together as a burst of them, some sent while its own
// list is still half updated. The burst is told once, after it settles; and
// once more a while later if Qt's screens are not what they were when it was
// told, whether or not a signal said so.
struct QtScreens::Watch {
    static constexpr int settleMs = 150;
    static constexpr int recheckMs = 1000;

    std::function<void()> onChange;
    QObject context;
    QTimer settle;
    QTimer recheck;
    std::vector<std::pair<QRect, QRect>> told;  // each screen's geometry and available geometry, in order

    Watch()
    {
        settle.setSingleShot(true);
        recheck.setSingleShot(true);
        QObject::connect(&settle, &QTimer::timeout, &context, [this] { tell(); });
        QObject::connect(&recheck, &QTimer::timeout, &context, [this] {
            if (now() != told)
                tell();
        });
    }
    void follow(QScreen* s)
    {
        QObject::connect(s, &QScreen::geometryChanged, &context, [this] { changed(); });
        QObject::connect(s, &QScreen::availableGeometryChanged, &context, [this] { changed(); });
    }
    void changed() { settle.start(settleMs); }
    static std::vector<std::pair<QRect, QRect>> now()
    {
        std::vector<std::pair<QRect, QRect>> out;
        for (QScreen* s : orderedQtScreens())
            out.emplace_back(s->geometry(), s->availableGeometry());
        return out;
    }
    void tell()
    {
        told = now();
        if (onChange)
            onChange();
        recheck.start(recheckMs);
    }
};

QtScreens::QtScreens(std::function<void()> onChange) : watch_(std::make_unique<Watch>())
{
    watch_->onChange = std::move(onChange);
    Watch* w = watch_.get();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::screenAdded, &w->context, [w](QScreen* s) {
            w->follow(s);
            w->changed();
        });
        QObject::connect(app, &QGuiApplication::screenRemoved, &w->context, [w](QScreen*) { w->changed(); });
        QObject::connect(app, &QGuiApplication::primaryScreenChanged, &w->context, [w](QScreen*) { w->changed(); });
        for (QScreen* s : QGuiApplication::screens())
            w->follow(s);
        w->told = Watch::now();
    }
}

QtScreens::~QtScreens() = default;

double QtScreens::primaryBottom() const
{
    if (!QCoreApplication::instance())
        return 0;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect g = primary->geometry();
    return static_cast<double>(g.y() + g.height());
}

std::vector<ScreenInfo> QtScreens::screens()
{
    std::vector<ScreenInfo> out;
    if (!QCoreApplication::instance())
        return out;
    const double bottom = primaryBottom();
    for (QScreen* s : orderedQtScreens()) {
        ScreenInfo info;
        info.frame = toModel(rectOf(s->geometry()), bottom);
        info.visible = toModel(rectOf(s->availableGeometry()), bottom);
        out.push_back(info);
    }
    return out;
}

void blockingAlert(const std::string& message, const std::string& informative)
{
    const QString platform = QGuiApplication::platformName();
    const bool canShow = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
                         platform != "offscreen" && platform != "minimal" && !QGuiApplication::screens().isEmpty();
    if (!canShow) {
        std::fprintf(stderr, "%s\n%s\n", message.c_str(), informative.c_str());
        std::fflush(stderr);
        return;
    }
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informative));
    box.exec();
}
