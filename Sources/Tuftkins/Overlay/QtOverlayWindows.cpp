#include "Overlay/QtOverlayWindows.h"

#include "Damage.h"
#include "QtCompositor.h"
#include "QtScreenOrder.h"
#include "Stage.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double primaryBottom()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect g = primary->geometry();
    return static_cast<double>(g.y() + g.height());
}

Vec2 toModel(QPointF global)
{
    return {global.x(), primaryBottom() - global.y()};
}

xcb_connection_t* xcbConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::vector<xcb_rectangle_t> rectanglesOf(const QRegion& region)
{
    std::vector<xcb_rectangle_t> out;
    for (const QRect& r : region)
        out.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                       static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
    return out;
}

// The pixels of `canvas` inside `area` (disjoint rectangles) that are at
// least half opaque: the ones an X server without a compositor can show as
// they are. One run per row, sorted into the banded order QRegion keeps, so
// the region is made in one go instead of by a union per rectangle.
QRegion opaqueRuns(const QImage& canvas, const QRegion& area)
{
    std::vector<QRect> runs;
    for (const QRect& part : area) {
        const QRect r = part.intersected(canvas.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            int x = r.left();
            while (x <= r.right()) {
                while (x <= r.right() && qAlpha(line[x]) < 128)
                    ++x;
                const int start = x;
                while (x <= r.right() && qAlpha(line[x]) >= 128)
                    ++x;
                if (x > start)
                    runs.emplace_back(start, y, x - start, 1);
            }
        }
    }
    std::sort(runs.begin(), runs.end(),
              [](const QRect& a, const QRect& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    QRegion region;
    if (!runs.empty())
        region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

class OverlayPanel final : public QWidget {
public:
    explicit OverlayPanel(QScreen* screen)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        setWindowTitle(QStringLiteral("Tuftkins"));
        setGeometry(screen->geometry());
        winId();  // the native window now, so it can be set up before it maps
        if (QWindow* w = windowHandle())
            w->setScreen(screen);
        scale = screen->devicePixelRatio();
        canvas = QImage(screen->geometry().size() * scale, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
    }

    OverlayPointer* pointer = nullptr;
    stage::QtCompositor compositor;
    QImage canvas;
    // Open for the panel's life: beginning a painter on a screen-sized image
    // every frame costs more than the frame's drawing.
    std::unique_ptr<QPainter> painter;
    double scale = 1;
    QRegion drawn;       // device pixels that show something
    QRegion inputShape;  // what the X server was last told
    std::vector<Rect> clickable;  // the rectangles inputShape was cut from
    QRegion clickRegion;          // the same in device pixels
    bool shaped = false;  // the bounding shape was set at least once
    bool accepts = false;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : e->region()) {
            const QRect device(QPointF(r.topLeft()).toPoint() * scale, r.size() * scale);
            p.drawImage(QRectF(r), canvas, QRectF(device));
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!pointer)
            return;
        const Vec2 p = toModel(e->globalPosition());
        if (e->button() == Qt::RightButton)
            pointer->rightMouseDown(p);
        else if (e->button() == Qt::LeftButton)
            pointer->mouseDown(p, 1);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (pointer && e->button() == Qt::LeftButton)
            pointer->mouseDown(toModel(e->globalPosition()), 2);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!pointer)
            return;
        const Vec2 p = toModel(e->globalPosition());
        if (e->buttons() & Qt::LeftButton)
            pointer->mouseDragged(p, static_cast<double>(e->timestamp()) / 1000);
        else
            pointer->mouseMoved(p);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (pointer && e->button() == Qt::LeftButton)
            pointer->mouseUp(toModel(e->globalPosition()), static_cast<double>(e->timestamp()) / 1000);
    }
};

}  // namespace

// Runs the frame handler at the display's rate while frames are asked for,
// and keeps no timer running otherwise. A continuous run keeps one
// repeating timer, so the frames keep their beat instead of drifting by
// the time each frame takes.
class FrameSource {
public:
    FrameSource()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { fire(); });
    }
    std::function<void()> onFrame;

    static double displayRate()
    {
        double rate = 0;
        for (QScreen* s : QGuiApplication::screens())
            rate = std::max(rate, s->refreshRate());
        return rate >= 1 ? std::min(rate, 60.0) : 60.0;
    }

    void request(std::optional<double> delay)
    {
        if (!delay) {
            pending_ = false;
            timer_.stop();
            return;
        }
        pending_ = true;
        const int interval = std::max(1, static_cast<int>(std::lround(1000 / displayRate())));
        const double wanted = std::isfinite(*delay) ? std::clamp(*delay, 0.0, 86400.0) * 1000 : 86400e3;
        if (wanted <= interval) {
            if (timer_.isActive() && !timer_.isSingleShot())
                return;
            timer_.setSingleShot(false);
            timer_.start(interval);
            return;
        }
        timer_.setSingleShot(true);
        timer_.start(static_cast<int>(std::lround(wanted)));
    }

private:
    void fire()
    {
        if (!pending_) {
            timer_.stop();
            return;
        }
        pending_ = false;
        if (onFrame)
            onFrame();
        if (!pending_)
            timer_.stop();
    }

    QTimer timer_;
    bool pending_ = false;
};

struct QtOverlayWindows::Impl {
    std::vector<std::unique_ptr<OverlayPanel>> panels;
    FrameSource frames;
    OverlayPointer* pointer = nullptr;
    bool closedHand = false;
    xcb_connection_t* x = xcbConnection();
    bool hasShape = false;
    bool composited = true;  // read again at every rebuild

    bool readComposited() const
    {
        if (!x)
            return true;  // nothing to cut without X
        int screen = 0;
        if (const char* display = std::getenv("DISPLAY")) {
            const std::string d(display);
            if (const auto dot = d.rfind('.'); dot != std::string::npos && dot > d.rfind(':'))
                screen = std::atoi(d.c_str() + dot + 1);
        }
        const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, atom(x, name.c_str())), nullptr);
        const bool owned = r && r->owner != XCB_NONE;
        std::free(r);
        return owned;
    }

    void setShape(OverlayPanel& panel, xcb_shape_kind_t kind, const QRegion& region,
                  xcb_shape_op_t op = XCB_SHAPE_SO_SET)
    {
        if (!x)
            return;
        const auto rects = rectanglesOf(region);
        xcb_shape_rectangles(x, op, kind, XCB_CLIP_ORDERING_YX_BANDED,
                             static_cast<xcb_window_t>(panel.winId()), 0, 0,
                             static_cast<std::uint32_t>(rects.size()), rects.data());
    }

    // No background: where the shape grows the X server would otherwise
    // fill the new pixels, only for the panel to paint over them at once.
    void keepPixelsUnfilled(OverlayPanel& panel)
    {
        if (!x)
            return;
        const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(x, static_cast<xcb_window_t>(panel.winId()), XCB_CW_BACK_PIXMAP, &none);
    }

    // On every workspace, above other windows, not in the taskbar or pager:
    // set before the window maps, and asked of the window manager after.
    void placeEverywhere(OverlayPanel& panel, bool mapped)
    {
        if (!x)
            return;
        const auto window = static_cast<xcb_window_t>(panel.winId());
        const xcb_atom_t desktop = atom(x, "_NET_WM_DESKTOP");
        const xcb_atom_t state = atom(x, "_NET_WM_STATE");
        const xcb_atom_t states[] = {atom(x, "_NET_WM_STATE_STICKY"), atom(x, "_NET_WM_STATE_SKIP_TASKBAR"),
                                     atom(x, "_NET_WM_STATE_SKIP_PAGER"), atom(x, "_NET_WM_STATE_ABOVE")};
        const std::uint32_t all = 0xFFFFFFFF;
        if (!mapped) {
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, 4, states);
            return;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        auto send = [&](xcb_atom_t type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2) {
            xcb_client_message_event_t m{};
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = window;
            m.type = type;
            m.data.data32[0] = d0;
            m.data.data32[1] = d1;
            m.data.data32[2] = d2;
            m.data.data32[3] = 1;
            xcb_send_event(x, 0, screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&m));
        };
        send(desktop, all, 1, 0);
        send(state, 1, states[0], states[1]);
        send(state, 1, states[2], states[3]);
    }

    void show(OverlayPanel& panel)
    {
        panel.show();
        placeEverywhere(panel, true);
        if (x)
            xcb_flush(x);
    }
};

QtOverlayWindows::QtOverlayWindows() : impl_(std::make_unique<Impl>())
{
    if (impl_->x) {
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(impl_->x, &xcb_shape_id);
        impl_->hasShape = shape && shape->present;
        if (!impl_->hasShape)
            impl_->x = nullptr;  // nothing can be shaped; the windows still show
    }
}

QtOverlayWindows::~QtOverlayWindows()
{
    if (impl_->closedHand)
        QGuiApplication::restoreOverrideCursor();
}

std::vector<OverlayDisplay> QtOverlayWindows::displays() const
{
    std::vector<OverlayDisplay> out;
    const double bottom = primaryBottom();
    for (QScreen* s : orderedQtScreens()) {
        const QRect g = s->geometry();
        out.push_back({Rect{static_cast<double>(g.x()), bottom - g.y() - g.height(), static_cast<double>(g.width()),
                            static_cast<double>(g.height())},
                       s->devicePixelRatio()});
    }
    return out;
}

void QtOverlayWindows::rebuild(const std::vector<OverlayDisplay>& displays, bool hidden)
{
    for (auto& panel : impl_->panels)
        panel->hide();
    impl_->panels.clear();
    impl_->composited = impl_->readComposited();
    const QList<QScreen*> screens = orderedQtScreens();
    for (std::size_t i = 0; i < displays.size() && i < static_cast<std::size_t>(screens.size()); ++i) {
        auto panel = std::make_unique<OverlayPanel>(screens[static_cast<qsizetype>(i)]);
        panel->pointer = impl_->pointer;
        impl_->placeEverywhere(*panel, false);
        impl_->keepPixelsUnfilled(*panel);
        // Nothing drawn yet: no pixel shows and none takes the pointer.
        impl_->setShape(*panel, XCB_SHAPE_SK_INPUT, QRegion());
        if (!composited()) {
            impl_->setShape(*panel, XCB_SHAPE_SK_BOUNDING, QRegion());
            panel->shaped = true;
        }
        if (!hidden)
            impl_->show(*panel);
        impl_->panels.push_back(std::move(panel));
    }
}

void QtOverlayWindows::setShown(bool shown)
{
    for (auto& panel : impl_->panels) {
        if (shown)
            impl_->show(*panel);
        else
            panel->hide();
    }
}

void QtOverlayWindows::setAcceptsMouse(std::size_t panel, bool accepts)
{
    if (panel >= impl_->panels.size())
        return;
    OverlayPanel& p = *impl_->panels[panel];
    p.accepts = accepts;
    const QRegion wanted = accepts ? p.inputShape : QRegion();
    impl_->setShape(p, XCB_SHAPE_SK_INPUT, wanted);
    if (impl_->x)
        xcb_flush(impl_->x);
}

bool QtOverlayWindows::acceptsMouse(std::size_t panel) const
{
    return panel < impl_->panels.size() && impl_->panels[panel]->accepts;
}

bool QtOverlayWindows::present(stage::Stage& stage, const std::vector<std::shared_ptr<stage::Layer>>& roots,
                               const std::vector<std::vector<Rect>>& clickable)
{
    const bool cut = !composited();
    bool moving = false;
    bool sent = false;  // anything for the X server to hear of at once
    for (std::size_t i = 0; i < impl_->panels.size() && i < roots.size(); ++i) {
        OverlayPanel& panel = *impl_->panels[i];
        const auto frame = panel.compositor.prepare(stage, roots[i], panel.scale);
        moving = moving || frame.needsFrame;
        bool reshaped = false;
        QRegion damage;
        if (!frame.damage.isEmpty()) {
            for (const stage::IRect& r : frame.damage.rects())
                damage += QRect(r.x, r.y, r.width, r.height);
            if (!panel.painter)
                panel.painter = std::make_unique<QPainter>(&panel.canvas);
            panel.compositor.paint(*panel.painter);
            const QRegion fresh = opaqueRuns(panel.canvas, damage);
            // A creature's next frame often has the same outline: then
            // neither the screen-wide region nor the X shapes change.
            const QRegion was = panel.drawn.intersected(damage);
            reshaped = !fresh.xored(was).isEmpty();
            if (reshaped)
                panel.drawn = panel.drawn.subtracted(damage).united(fresh);
            // The outline first, then the pixels, in one go: a grown shape
            // never shows stale pixels for long, a shrunk one none at all.
            // Only what changed inside the damage is sent: the X server
            // keeps the rest of the outline, which a walking troupe would
            // otherwise have it parse and rebuild whole on every frame.
            if (reshaped && cut) {
                if (panel.shaped) {
                    if (const QRegion gone = was.subtracted(fresh); !gone.isEmpty())
                        impl_->setShape(panel, XCB_SHAPE_SK_BOUNDING, gone, XCB_SHAPE_SO_SUBTRACT);
                    if (const QRegion grown = fresh.subtracted(was); !grown.isEmpty())
                        impl_->setShape(panel, XCB_SHAPE_SK_BOUNDING, grown, XCB_SHAPE_SO_UNION);
                } else {
                    impl_->setShape(panel, XCB_SHAPE_SK_BOUNDING, panel.drawn);
                    panel.shaped = true;
                }
            }
            const QRegion logical = damage.boundingRect().isEmpty()
                                        ? QRegion()
                                        : QRegion(QRect(damage.boundingRect().topLeft() / panel.scale,
                                                        damage.boundingRect().size() / panel.scale + QSize(1, 1)));
            // Through Qt's backing store, which also answers the window's
            // exposures (a grown outline) from the same pixels; painted now
            // rather than on a later turn of the loop.
            if (panel.isVisible())
                panel.repaint(panel.scale == 1 ? damage : logical);
            sent = true;
        }
        // The clickable area: the drawn pixels inside the clickable
        // rectangles. Unchanged rectangles keep the last one unless the
        // outline changed inside them: most frames (a resting troupe, a
        // sleep puff drifting up) change neither.
        static const std::vector<Rect> none;
        const std::vector<Rect>& rects = i < clickable.size() ? clickable[i] : none;
        const bool sameRects = rects == panel.clickable;
        if (sameRects && (!reshaped || !panel.clickRegion.intersects(damage)))
            continue;
        if (!sameRects) {
            panel.clickable = rects;
            panel.clickRegion = QRegion();
            const double height = static_cast<double>(panel.canvas.height()) / panel.scale;
            for (const Rect& r : rects)
                panel.clickRegion += QRectF(r.x * panel.scale, (height - r.y - r.h) * panel.scale, r.w * panel.scale,
                                            r.h * panel.scale)
                                         .toAlignedRect();
        }
        const QRegion area = panel.clickRegion.intersected(panel.drawn);
        if (area != panel.inputShape) {
            panel.inputShape = area;
            if (panel.accepts) {
                impl_->setShape(panel, XCB_SHAPE_SK_INPUT, area);
                sent = true;
            }
        }
    }
    if (impl_->x && sent)
        xcb_flush(impl_->x);
    return moving;
}

void QtOverlayWindows::setFrameHandler(std::function<void()> onFrame)
{
    impl_->frames.onFrame = std::move(onFrame);
}

void QtOverlayWindows::requestFrame(std::optional<double> delay)
{
    impl_->frames.request(delay);
}

double QtOverlayWindows::frameRate() const
{
    return FrameSource::displayRate();
}

std::optional<Vec2> QtOverlayWindows::mouseLocation() const
{
    if (!qGuiApp || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return std::nullopt;
    return toModel(QPointF(QCursor::pos()));
}

void QtOverlayWindows::setClosedHandCursor(bool on)
{
    if (on == impl_->closedHand)
        return;
    impl_->closedHand = on;
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ClosedHandCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtOverlayWindows::setPointer(OverlayPointer* pointer)
{
    impl_->pointer = pointer;
    for (auto& panel : impl_->panels)
        panel->pointer = pointer;
}

bool QtOverlayWindows::composited() const
{
    return impl_->composited;
}

unsigned long QtOverlayWindows::windowID(std::size_t panel) const
{
    return panel < impl_->panels.size() ? static_cast<unsigned long>(impl_->panels[panel]->winId()) : 0;
}
