#include "Screens.h"
#include "QtScreenOrder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QScreen>

#include <cstdio>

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

struct QtScreens::Watch {
    std::function<void()> onChange;
    QObject context;

    void follow(QScreen* s)
    {
        QObject::connect(s, &QScreen::geometryChanged, &context, [this] { changed(); });
        QObject::connect(s, &QScreen::availableGeometryChanged, &context, [this] { changed(); });
    }
    void changed()
    {
        if (onChange)
            onChange();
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
