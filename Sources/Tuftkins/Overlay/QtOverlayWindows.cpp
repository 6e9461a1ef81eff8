#include "Overlay/QtOverlayWindows.h"

#include "Damage.h"
#include "Overlay/KWinCompositingWatch.h"
#include "Overlay/PanelStacking.h"
#include "Overlay/ShownMask.h"
#include "QtCompositor.h"
#include "QtScreenOrder.h"
#include "QtX11.h"
#include "Stage.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <iterator>
#include <string>
#include <unordered_map>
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

class OverlayPanel final : public QWidget {
public:
    explicit OverlayPanel(QScreen* screen)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint |
                               Qt::X11BypassWindowManagerHint)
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
        shown = ShownMask(canvas.size());
    }

    OverlayPointer* pointer = nullptr;
    stage::QtCompositor compositor;
    QImage canvas;
    // Open for the panel's life: beginning a painter on a screen-sized image
    // every frame costs more than the frame's drawing.
    std::unique_ptr<QPainter> painter;
    double scale = 1;
    ShownMask shown;                // device pixels that show something
    std::vector<QRect> inputShape;  // what the X server was last told
    std::vector<Rect> clickable;    // the rectangles inputShape was cut from
    std::vector<QRect> clickRects;  // the same in device pixels
    std::vector<std::vector<QRect>> clickParts;  // what shows inside each
    // Frames drew inside the clickable rectangles since the parts were last
    // read: a panel that lets the pointer through reads them only when it
    // starts taking it.
    bool clickPartsStale = false;
    // With a compositor nothing is cut, so the frames leave `shown` behind
    // where they drew: read again only where the clickable area needs it.
    QRegion unreadMask;
    // Without a compositor: the outline kept by the X server as a bitmap
    // (0 when nothing is cut), and the contexts that set and clear its pixels.
    bool outlined = false;  // its outline follows what shows (no compositor)
    bool accepts = false;
    // Drawing straight to the X window: the context the pixels go through
    // (0 without X: then Qt's backing store shows the canvas).
    std::uint32_t gc = 0;
    std::uint8_t depth = 0;
    // The canvas's memory shared with the X server, which then copies the
    // pixels from it instead of reading them through the socket (0: not shared).
    std::uint32_t segment = 0;
    void* sharedPixels = nullptr;
    // A question sent right after the last request that sends pixels from
    // the shared canvas, until its answer is in: the server reads the pixels
    // whenever it comes to that request, and a frame painted into the canvas
    // before then would show torn, half the old frame and half the new. The
    // server answers in order, so the answer says it has read them.
    std::optional<unsigned int> readCheck;
    // The areas sent in the last two frames, with the sequence number of
    // the request that sent each: an exposure the server raised before such
    // a request needs nothing more there.
    struct Sent {
        QRect area;
        std::uint32_t sequence;
    };
    std::vector<Sent> sent, sentBefore;
    // The outline grown in the last two frames: the bounding box of what
    // each request added, with its sequence number. The server exposes what
    // a request adds while it runs it, and the same frame's pixels, sent
    // right after, already cover every added pixel. Any other exposure (a
    // window above went away) carries another sequence number and is answered.
    std::vector<Sent> grown, grownBefore;

    // Drawn straight to the X window: Qt keeps no backing store for it (a
    // second screen-sized image in memory) and sends it no paint events.
    void drawOnScreen()
    {
        setAttribute(Qt::WA_PaintOnScreen);
    }
    QPaintEngine* paintEngine() const override
    {
        return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (testAttribute(Qt::WA_PaintOnScreen))
            return;  // the exposures are answered from the canvas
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
        // A frame already due sooner stays: the frames running at a slow
        // animation's pace keep their beat through the ticks in between.
        if (timer_.isActive() && timer_.isSingleShot() && timer_.remainingTime() <= wanted)
            return;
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

// The X server's events about the panels, before Qt sees them: their
// exposures, answered from their canvases (the panels never go through Qt's
// backing store, whose clearing, copying and waiting for the server cost
// more than the drawing), and the other windows' stacking. The handler
// returns true for an event it consumed.
class PanelEvents final : public QAbstractNativeEventFilter {
public:
    explicit PanelEvents(std::function<bool(const xcb_generic_event_t&)> onEvent) : onEvent_(std::move(onEvent)) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        return onEvent_(*static_cast<const xcb_generic_event_t*>(message));
    }

private:
    std::function<bool(const xcb_generic_event_t&)> onEvent_;
};

// The events a window's SubstructureNotify brings, all laid out alike: the
// window that selected them, then the window they are about.
struct SubstructureEvent {
    std::uint8_t responseType;
    std::uint8_t pad;
    std::uint16_t sequence;
    xcb_window_t event;
    xcb_window_t window;
};
static_assert(offsetof(xcb_configure_notify_event_t, window) == offsetof(SubstructureEvent, window));
static_assert(offsetof(xcb_map_notify_event_t, window) == offsetof(SubstructureEvent, window));
static_assert(offsetof(xcb_create_notify_event_t, window) == offsetof(SubstructureEvent, window));

bool isSubstructureEvent(std::uint8_t type)
{
    switch (type) {
    case XCB_CREATE_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
        return true;
    default:
        return false;
    }
}

struct QtOverlayWindows::Impl {
    std::vector<std::unique_ptr<OverlayPanel>> panels;
    FrameSource frames;
    OverlayPointer* pointer = nullptr;
    bool closedHand = false;
    xcb_connection_t* x = qtX11Connection();
    bool hasShape = false;
    // Whether a compositing manager runs: followed as it starts and quits.
    bool composited = true;
    // Its selection, and the first event number of XFixes, which tells
    // when the selection's owner changes (0: nothing tells).
    xcb_atom_t compositorSelection = XCB_ATOM_NONE;
    std::uint8_t selectionEvents = 0;
    // The selection's owner, and KWin's word on whether it composites: it
    // keeps the selection while compositing is suspended. The word holds
    // until the selection changes hands (another compositor's is its own).
    xcb_window_t compositorOwner = XCB_NONE;
    std::optional<bool> kwinComposites;
    std::unique_ptr<KWinCompositingWatch> kwin;
    // Pixels go to the windows in requests no longer than this.
    std::size_t maxRequestBytes = 0;
    // One shape request's rectangles, reused.
    std::vector<xcb_rectangle_t> shapeRects;
    // One request's pixels, reused (and not cleared first: every byte is copied over).
    std::unique_ptr<std::uint8_t[]> rows;
    std::size_t rowsCapacity = 0;
    std::unique_ptr<PanelEvents> events;
    Counts counts;
    // Keeping the panels in their place: the root whose children's stacking
    // is watched, whether this process asked for that itself (then those
    // events are for no one else here), and when the panels were last
    // placed (a program that raises itself over them in turn is answered a
    // few times a second, not in a loop).
    xcb_window_t root = 0;
    xcb_atom_t kdeChangeState = XCB_ATOM_NONE;
    bool watchesStacking = false;
    QElapsedTimer lastPlaced;
    QTimer placeLater;
    // What tells a window that pops up over the panels: its type, and the
    // window manager (whose own windows are its menus and switchers, or
    // frames around other programs' windows), or for an unmanaged window,
    // whether it holds a program's window the manager manages (WM_STATE):
    // then it is a frame too. And what tells a dock or an always-on-top
    // window: its type, or its state.
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> popUpTypes;
    xcb_atom_t dockType = XCB_ATOM_NONE;
    xcb_atom_t windowState = XCB_ATOM_NONE;
    xcb_atom_t stateAbove = XCB_ATOM_NONE;
    xcb_atom_t stateFullScreen = XCB_ATOM_NONE;
    xcb_atom_t managerCheck = XCB_ATOM_NONE;
    // The window right below each top-level window, as the last placement
    // left the stacking or as its last configure said: a window dragged
    // about keeps it, and is no news for the stacking.
    std::unordered_map<xcb_window_t, xcb_window_t> stackedOn;
    // The pop-up the panels were last put under: as it goes, they may rise
    // over the docks and always-on-top windows that stood over it.
    xcb_window_t heldUnder = XCB_NONE;

    // Whether the server takes the canvas's bytes as they are: 32 bits a
    // pixel, least significant byte first, at the window's depth.
    bool takesCanvasBytes(std::uint8_t depth) const
    {
        const xcb_setup_t* setup = xcb_get_setup(x);
        if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32))
            return false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == depth)
                return f.data->bits_per_pixel == 32;
        return false;
    }

    // The panels' events, from now on; and the stacking of the root's
    // children, so the panels can go back on top when another program's
    // window is mapped or raised over them.
    void listen()
    {
        if (!x || events)
            return;
        events = std::make_unique<PanelEvents>([this](const xcb_generic_event_t& e) { return event(e); });
        QCoreApplication::instance()->installNativeEventFilter(events.get());
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        kdeChangeState = x11Atom(x, "_KDE_WM_CHANGE_STATE");
        windowType = x11Atom(x, "_NET_WM_WINDOW_TYPE");
        wmState = x11Atom(x, "WM_STATE");
        for (const char* type : {"_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                                 "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
                                 "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_DND"})
            popUpTypes.push_back(x11Atom(x, type));
        dockType = x11Atom(x, "_NET_WM_WINDOW_TYPE_DOCK");
        windowState = x11Atom(x, "_NET_WM_STATE");
        stateAbove = x11Atom(x, "_NET_WM_STATE_ABOVE");
        stateFullScreen = x11Atom(x, "_NET_WM_STATE_FULLSCREEN");
        managerCheck = x11Atom(x, "_NET_SUPPORTING_WM_CHECK");
        followCompositor();
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, root), nullptr);
        if (!a)
            return;
        const std::uint32_t mask = a->your_event_mask;
        std::free(a);
        if (mask & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)
            return;
        const std::uint32_t wanted = mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &wanted);
        watchesStacking = true;
        placeLater.setSingleShot(true);
        QObject::connect(&placeLater, &QTimer::timeout, &placeLater, [this] { placePanels(); });
    }

    // The compositing manager's selection changes hands as one starts or
    // quits: the server says so.
    void followCompositor()
    {
        compositorSelection = x11Atom(x, compositorSelectionName().c_str());
        readComposited();
        const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(x, &xcb_xfixes_id);
        if (!fixes || !fixes->present)
            return;
        std::free(xcb_xfixes_query_version_reply(x, xcb_xfixes_query_version(x, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(x, root, compositorSelection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        selectionEvents = fixes->first_event;
    }

    bool event(const xcb_generic_event_t& e)
    {
        const std::uint8_t type = e.response_type & 0x7f;
        if (type == XCB_EXPOSE)
            return exposed(reinterpret_cast<const xcb_expose_event_t&>(e));
        if (selectionEvents && type == selectionEvents + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(e);
            if (notify.selection != compositorSelection)
                return false;  // Qt's own, of the clipboard
            // The new owner is in the notice, none when the compositor
            // quit. Qt's own screen watches this selection too, for its
            // word on compositing: the notice goes on to it.
            if (notify.owner != compositorOwner) {
                compositorOwner = notify.owner;
                kwinComposites.reset();
            }
            showTheWayTheScreenCan(compositesNow());
            return false;
        }
        if (type == XCB_CLIENT_MESSAGE) {
            // Openbox's word about a window's state, sent to this program's
            // small menu window as the unmanaged panels map beside it: Qt
            // has no use for it and would only print that it did not.
            return reinterpret_cast<const xcb_client_message_event_t&>(e).type == kdeChangeState;
        }
        if (!watchesStacking || !isSubstructureEvent(type))
            return false;
        const auto& about = reinterpret_cast<const SubstructureEvent&>(e);
        if (about.event != root || about.window == root)
            return false;
        if (type == XCB_MAP_NOTIFY) {
            const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(e);
            if (!isPanel(map.window))
                stacked(map.window, map.override_redirect);
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
            if (isPanel(configure.window)) {
                checkStacking();
            } else {
                const auto [on, first] = stackedOn.try_emplace(configure.window, configure.above_sibling);
                if (first || on->second != configure.above_sibling) {
                    on->second = configure.above_sibling;
                    stacked(configure.window, configure.override_redirect);
                } else {
                    checkStacking();
                }
            }
        } else if (type == XCB_CIRCULATE_NOTIFY) {
            const auto& circulate = reinterpret_cast<const xcb_circulate_notify_event_t&>(e);
            if (circulate.place == XCB_PLACE_ON_TOP && !isPanel(circulate.window))
                keepPlaced();
        } else if (type == XCB_DESTROY_NOTIFY || type == XCB_REPARENT_NOTIFY) {
            stackedOn.erase(about.window);  // no longer one of the root's children
        }
        if ((type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) && about.window == heldUnder) {
            heldUnder = XCB_NONE;
            keepPlaced();
        }
        // Asked for by this process alone: Qt never wanted them (and would
        // take a root's configure as a change of the screens).
        return true;
    }

    bool isPanel(xcb_window_t window) const
    {
        return window && std::any_of(panels.begin(), panels.end(), [&](const auto& panel) {
                   return static_cast<xcb_window_t>(panel->winId()) == window;
               });
    }

    // A window was mapped or restacked among the root's children. An
    // unmanaged one is news only as a frame: icewm, fluxbox and i3 map and
    // raise their frames unmanaged, as menus and tooltips are, which open
    // over the panels already.
    void stacked(xcb_window_t window, bool unmanaged)
    {
        if (placeLater.isActive())
            return;  // placed soon all the same
        if (!unmanaged || holdsManaged(window))
            keepPlaced();
    }

    // Qt passes on only the last of the root's configure notices that come
    // together (it takes them for one window's resizes), so a manager that
    // restacks several windows at once may be heard as one notice about a
    // window that kept its place, or about a panel. Such a notice is checked
    // against the stacking itself: one trip to the server.
    void checkStacking()
    {
        if (placeLater.isActive())
            return;  // placed soon all the same
        const std::optional<std::vector<xcb_window_t>> children = rootChildren(xcb_query_tree(x, root));
        if (children && !isRememberedStacking(*children))
            keepPlaced();
    }

    // Whether each window but the panels stands right above the window it
    // stood on, as `stackedOn` has it.
    bool isRememberedStacking(const std::vector<xcb_window_t>& bottomFirst) const
    {
        xcb_window_t below = XCB_WINDOW_NONE;
        for (const xcb_window_t window : bottomFirst) {
            if (!isPanel(window)) {
                const auto on = stackedOn.find(window);
                if (on == stackedOn.end() || on->second != below)
                    return false;
            }
            below = window;
        }
        return true;
    }

    // Another program's window went over the panels, or a menu under them:
    // they go back to their place.
    void keepPlaced()
    {
        constexpr qint64 minimumGap = 250;  // ms
        if (lastPlaced.isValid() && lastPlaced.elapsed() < minimumGap) {
            if (!placeLater.isActive())
                placeLater.start(static_cast<int>(minimumGap - lastPlaced.elapsed()));
            return;
        }
        placePanels();
    }

    // The shown panels over the work, docks and always-on-top windows, and
    // under every menu, pop-up and notification over the work.
    void placePanels()
    {
        if (!x)
            return;
        lastPlaced.start();
        ++counts.placements;
        const xcb_query_tree_cookie_t treeAsked = xcb_query_tree(x, root);
        const xcb_get_property_cookie_t managerAsked =
            xcb_get_property(x, 0, root, managerCheck, XCB_ATOM_WINDOW, 0, 1);
        const std::optional<std::vector<xcb_window_t>> stacking = rootChildren(treeAsked);
        const std::optional<xcb_window_t> manager = windowProperty(managerAsked);
        if (!stacking)
            return;
        const std::vector<xcb_window_t>& children = *stacking;
        std::vector<bool> shownPanel(children.size());
        for (std::size_t i = 0; i < children.size(); ++i)
            shownPanel[i] = std::any_of(panels.begin(), panels.end(), [&](const auto& panel) {
                return panel->isVisible() && static_cast<xcb_window_t>(panel->winId()) == children[i];
            });
        const std::vector<StackKind> kinds = stackKinds(children, shownPanel, manager);
        const std::optional<std::size_t> popUp = lowestPopUpOverWork(kinds);
        heldUnder = popUp ? children[*popUp] : XCB_NONE;
        const auto place = panelPlace(kinds);
        if (!place) {
            rememberStacking(children);
            return;
        }
        const std::uint32_t values[] = {children[place->sibling],
                                        place->above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW};
        std::vector<xcb_void_cookie_t> moves;
        for (const auto& panel : panels)
            if (panel->isVisible())
                moves.push_back(xcb_configure_window_checked(x, static_cast<xcb_window_t>(panel->winId()),
                                                             XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                                                             values));
        // What lies right below the other windows now, read in the same
        // trip as the moves' outcome. The sibling may have gone meanwhile:
        // then the next change places them.
        const xcb_query_tree_cookie_t movedAsked = xcb_query_tree(x, root);
        for (const xcb_void_cookie_t move : moves)
            std::free(xcb_request_check(x, move));
        const std::optional<std::vector<xcb_window_t>> moved = rootChildren(movedAsked);
        if (!moved) {
            stackedOn.clear();
            return;
        }
        rememberStacking(*moved);
        // Another program restacked windows between the two reads: its
        // notices may come hidden behind the panels' own (see checkStacking),
        // and the panels were placed by what had been. They are placed again.
        if (!sameOrderButPanels(children, *moved))
            keepPlaced();
    }

    // Whether two stackings are the same but for where the panels stand.
    bool sameOrderButPanels(const std::vector<xcb_window_t>& a, const std::vector<xcb_window_t>& b) const
    {
        const auto others = [this](const std::vector<xcb_window_t>& stacking) {
            std::vector<xcb_window_t> out;
            std::copy_if(stacking.begin(), stacking.end(), std::back_inserter(out),
                         [this](xcb_window_t w) { return !isPanel(w); });
            return out;
        };
        return others(a) == others(b);
    }

    // The root's children, bottom first, from a query of its tree.
    std::optional<std::vector<xcb_window_t>> rootChildren(xcb_query_tree_cookie_t asked) const
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, asked, nullptr);
        if (!tree)
            return std::nullopt;
        std::vector<xcb_window_t> children(xcb_query_tree_children(tree),
                                           xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
        std::free(tree);
        return children;
    }

    // The window right below each of the other windows, as the stacking
    // `bottomFirst` has it: a configure that keeps it is no news, however
    // often a window is dragged about, even right above the panels.
    void rememberStacking(const std::vector<xcb_window_t>& bottomFirst)
    {
        stackedOn.clear();
        xcb_window_t below = XCB_WINDOW_NONE;
        for (const xcb_window_t window : bottomFirst) {
            if (!isPanel(window))
                stackedOn[window] = below;
            below = window;
        }
    }

    // The window a WINDOW property names, when it does.
    std::optional<xcb_window_t> windowProperty(xcb_get_property_cookie_t asked) const
    {
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* r = xcb_get_property_reply(x, asked, &error);
        std::free(error);
        std::optional<xcb_window_t> out;
        if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            out = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        std::free(r);
        return out;
    }

    // The atoms of an ATOM list property; none when it is unset or gone.
    std::vector<xcb_atom_t> atomsOf(xcb_get_property_cookie_t asked) const
    {
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* r = xcb_get_property_reply(x, asked, &error);
        std::free(error);
        std::vector<xcb_atom_t> atoms;
        if (r && r->type == XCB_ATOM_ATOM && r->format == 32) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            atoms.assign(values, values + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return atoms;
    }

    // What a program's window is to the panels, by its type and state.
    struct Described {
        xcb_get_property_cookie_t type, state;
    };
    Described askDescription(xcb_window_t window) const
    {
        return {xcb_get_property(x, 0, window, windowType, XCB_ATOM_ATOM, 0, 16),
                xcb_get_property(x, 0, window, windowState, XCB_ATOM_ATOM, 0, 16)};
    }
    StackKind kindOfDescribed(const Described& asked) const
    {
        const std::vector<xcb_atom_t> types = atomsOf(asked.type);
        const std::vector<xcb_atom_t> states = atomsOf(asked.state);
        const auto has = [](const std::vector<xcb_atom_t>& atoms, xcb_atom_t a) {
            return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
        };
        if (std::any_of(popUpTypes.begin(), popUpTypes.end(), [&](xcb_atom_t t) { return has(types, t); }))
            return StackKind::popsUp;
        // A full-screen window is the work, even where the manager keeps it
        // on top, over its own bar (fluxbox): the troupe's perches stand over it.
        if (has(states, stateFullScreen))
            return StackKind::ordinary;
        if (has(types, dockType) || has(states, stateAbove))
            return StackKind::keptAbove;
        return StackKind::ordinary;
    }

    // What each top-level window is to the panels. Menus and tooltips of
    // toolkits are unmanaged, or say what they are; the window manager's own
    // menus and switchers (openbox's) may do neither, but they are its own
    // windows with nothing of another program's inside, unlike its frames,
    // which are what the program inside says. Some managers' frames are
    // unmanaged (icewm's, fluxbox's, i3's): an unmanaged window that holds a
    // managed one is a frame as well. Every question of a round is sent
    // before any answer is read: a few trips to the X server in all, however
    // many windows there are.
    std::vector<StackKind> stackKinds(const std::vector<xcb_window_t>& windows, const std::vector<bool>& shownPanel,
                                      std::optional<xcb_window_t> manager) const
    {
        std::vector<StackKind> kinds(windows.size(), StackKind::unseen);
        std::vector<std::optional<xcb_get_window_attributes_cookie_t>> attributesAsked(windows.size());
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (!shownPanel[i])
                attributesAsked[i] = xcb_get_window_attributes(x, windows[i]);
        // The programs' windows, the manager's and the unmanaged ones, still
        // to be told apart.
        std::vector<std::size_t> programs, managers, unmanaged;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if (shownPanel[i]) {
                kinds[i] = StackKind::panel;
                continue;
            }
            xcb_generic_error_t* error = nullptr;
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(x, *attributesAsked[i], &error);
            std::free(error);
            if (!a)
                continue;  // gone
            const bool seen = a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
            const bool overrides = a->override_redirect;
            std::free(a);
            if (!seen)
                continue;
            if (overrides)
                unmanaged.push_back(i);
            else if (manager && sameClient(windows[i], *manager))
                managers.push_back(i);
            else
                programs.push_back(i);
        }
        std::vector<xcb_window_t> frames;
        for (const std::size_t i : managers)
            frames.push_back(windows[i]);
        const std::vector<std::optional<xcb_window_t>> inside =
            frames.empty() ? std::vector<std::optional<xcb_window_t>>{} : foreignInside(frames, *manager);
        std::vector<xcb_window_t> unmanagedWindows;
        for (const std::size_t i : unmanaged)
            unmanagedWindows.push_back(windows[i]);
        const std::vector<std::optional<xcb_window_t>> clients = clientsInside(unmanagedWindows);
        std::vector<std::pair<std::size_t, Described>> described;
        for (const std::size_t i : programs)
            described.emplace_back(i, askDescription(windows[i]));
        for (std::size_t u = 0; u < unmanaged.size(); ++u) {
            if (clients[u])
                described.emplace_back(unmanaged[u], askDescription(*clients[u]));
            else
                kinds[unmanaged[u]] = StackKind::popsUp;
        }
        for (std::size_t f = 0; f < managers.size(); ++f) {
            if (inside[f])
                described.emplace_back(managers[f], askDescription(*inside[f]));
            else
                kinds[managers[f]] = StackKind::popsUp;
        }
        for (const auto& [i, asked] : described)
            kinds[i] = kindOfDescribed(asked);
        return kinds;
    }

    bool sameClient(xcb_window_t a, xcb_window_t b) const
    {
        const std::uint32_t mask = xcb_get_setup(x)->resource_id_mask;
        return (a & ~mask) == (b & ~mask);
    }

    // For each of the manager's windows, a window of another program inside
    // it (a frame holds it as a child, or a grandchild).
    std::vector<std::optional<xcb_window_t>> foreignInside(const std::vector<xcb_window_t>& windows,
                                                           xcb_window_t manager) const
    {
        std::vector<std::optional<xcb_window_t>> found(windows.size());
        // Each window still looked into, with the windows to look at next.
        std::vector<std::pair<std::size_t, xcb_window_t>> level;
        for (std::size_t i = 0; i < windows.size(); ++i)
            level.emplace_back(i, windows[i]);
        for (int depth = 0; depth < 2 && !level.empty(); ++depth) {
            std::vector<xcb_query_tree_cookie_t> asked;
            for (const auto& [i, w] : level)
                asked.push_back(xcb_query_tree(x, w));
            std::vector<std::pair<std::size_t, xcb_window_t>> next;
            for (std::size_t k = 0; k < level.size(); ++k) {
                xcb_generic_error_t* error = nullptr;
                xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, asked[k], &error);
                std::free(error);
                if (!tree)
                    continue;
                const std::size_t i = level[k].first;
                const xcb_window_t* children = xcb_query_tree_children(tree);
                for (int c = 0; c < xcb_query_tree_children_length(tree); ++c) {
                    if (!found[i] && !sameClient(children[c], manager))
                        found[i] = children[c];
                    next.emplace_back(i, children[c]);
                }
                std::free(tree);
            }
            std::erase_if(next, [&](const auto& n) { return found[n.first].has_value(); });
            level = std::move(next);
        }
        return found;
    }

    bool holdsManaged(xcb_window_t window) const { return clientsInside({window}).front().has_value(); }

    // For each window, the managed window inside it, if any: a descendant
    // with WM_STATE, which a window manager sets on each window it manages.
    // icewm's frames hold it two levels down (in a container), fluxbox's and
    // i3's one. A menu or tooltip has no window inside: one trip tells.
    std::vector<std::optional<xcb_window_t>> clientsInside(const std::vector<xcb_window_t>& windows) const
    {
        constexpr int deepest = 3;
        std::vector<std::optional<xcb_window_t>> found(windows.size());
        // The windows looked at on this level, each with the window it is in.
        std::vector<std::pair<std::size_t, xcb_window_t>> level;
        for (std::size_t i = 0; i < windows.size(); ++i)
            level.emplace_back(i, windows[i]);
        for (int depth = 0; depth <= deepest && !level.empty(); ++depth) {
            // Whether each is managed (the top level never is), and what it
            // holds, asked together.
            std::vector<std::optional<xcb_get_property_cookie_t>> stateAsked(level.size());
            std::vector<std::optional<xcb_query_tree_cookie_t>> treeAsked(level.size());
            for (std::size_t k = 0; k < level.size(); ++k) {
                if (depth > 0)
                    stateAsked[k] = xcb_get_property(x, 0, level[k].second, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
                if (depth < deepest)
                    treeAsked[k] = xcb_query_tree(x, level[k].second);
            }
            std::vector<std::pair<std::size_t, xcb_window_t>> next;
            for (std::size_t k = 0; k < level.size(); ++k) {
                const std::size_t i = level[k].first;
                if (stateAsked[k]) {
                    xcb_generic_error_t* error = nullptr;
                    xcb_get_property_reply_t* r = xcb_get_property_reply(x, *stateAsked[k], &error);
                    std::free(error);
                    if (r && r->type != XCB_ATOM_NONE && !found[i])
                        found[i] = level[k].second;
                    std::free(r);
                }
                if (!treeAsked[k])
                    continue;
                xcb_generic_error_t* error = nullptr;
                xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, *treeAsked[k], &error);
                std::free(error);
                if (!tree)
                    continue;
                const xcb_window_t* children = xcb_query_tree_children(tree);
                for (int c = 0; c < xcb_query_tree_children_length(tree); ++c)
                    next.emplace_back(i, children[c]);
                std::free(tree);
            }
            std::erase_if(next, [&](const auto& n) { return found[n.first].has_value(); });
            level = std::move(next);
        }
        return found;
    }

    // Sets the panel up to be drawn straight to its X window.
    void drawDirectly(OverlayPanel& panel)
    {
        if (!x)
            return;
        const auto window = static_cast<xcb_window_t>(panel.winId());
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
        const std::uint8_t depth = g ? g->depth : 0;
        std::free(g);
        if (!takesCanvasBytes(depth))
            return;
        panel.depth = depth;
        panel.gc = xcb_generate_id(x);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(x, panel.gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        shareCanvas(panel);
        panel.drawOnScreen();
    }

    // Moves the panel's canvas into memory the X server maps too. Without
    // the extension (a remote display) or the memory, the pixels go through
    // the socket instead.
    void shareCanvas(OverlayPanel& panel)
    {
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x, &xcb_shm_id);
        if (!shm || !shm->present || panel.painter)
            return;
        const QSize size = panel.canvas.size();
        const auto bytes = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * 4;
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return;
        void* pixels = shmat(id, nullptr, 0);
        if (pixels == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return;
        }
        const std::uint32_t segment = xcb_generate_id(x);
        xcb_generic_error_t* error =
            xcb_request_check(x, xcb_shm_attach_checked(x, segment, static_cast<std::uint32_t>(id), 1));
        // Marked for removal now: it goes when both sides have let it go,
        // even if this process dies.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            shmdt(pixels);
            return;
        }
        std::memset(pixels, 0, bytes);
        panel.canvas = QImage(static_cast<uchar*>(pixels), size.width(), size.height(), size.width() * 4,
                              QImage::Format_ARGB32_Premultiplied);
        panel.segment = segment;
        panel.sharedPixels = pixels;
    }

    void dropPanels()
    {
        for (auto& panel : panels) {
            panel->hide();
            if (panel->gc)
                xcb_free_gc(x, panel->gc);
            dropOutline(*panel);
            if (panel->readCheck)
                xcb_discard_reply(x, *panel->readCheck);
            if (panel->segment) {
                panel->painter.reset();
                panel->canvas = QImage();
                xcb_shm_detach(x, panel->segment);
                shmdt(panel->sharedPixels);
            }
        }
        if (x && !panels.empty())
            xcb_flush(x);
        panels.clear();
    }

    // Before the canvas is painted again: the server has read what was put
    // from it. Its answer is in long before the next frame but on a busy
    // server; then this waits for it. An answer rather than a completion
    // event: the answer wakes no one, where every event is a turn of the
    // program's event loop, once a frame.
    void waitUntilRead(OverlayPanel& panel)
    {
        if (!panel.readCheck)
            return;
        void* answer = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(x, *panel.readCheck, &answer, &error))
            answer = xcb_get_input_focus_reply(x, xcb_get_input_focus_cookie_t{*panel.readCheck}, &error);
        std::free(answer);
        std::free(error);
        panel.readCheck.reset();
    }

    // After a batch of puts from the shared canvas: the question whose
    // answer says the server has read them (one for the batch, not a put).
    void askWhenRead(OverlayPanel& panel)
    {
        if (!panel.segment)
            return;
        if (panel.readCheck)
            xcb_discard_reply(x, *panel.readCheck);
        panel.readCheck = xcb_get_input_focus(x).sequence;
    }

    // The canvas's pixels inside `area` (device pixels) to the window; from
    // the shared canvas, askWhenRead() follows the batch.
    void putPixels(OverlayPanel& panel, const QRect& area)
    {
        const QRect r = area.intersected(panel.canvas.rect());
        if (r.isEmpty())
            return;
        counts.sentPixels += static_cast<std::int64_t>(r.width()) * r.height();
        const auto window = static_cast<xcb_window_t>(panel.winId());
        if (panel.segment) {
            const xcb_void_cookie_t put = xcb_shm_put_image(
                x, window, panel.gc, static_cast<std::uint16_t>(panel.canvas.width()),
                static_cast<std::uint16_t>(panel.canvas.height()), static_cast<std::uint16_t>(r.left()),
                static_cast<std::uint16_t>(r.top()), static_cast<std::uint16_t>(r.width()),
                static_cast<std::uint16_t>(r.height()), static_cast<std::int16_t>(r.left()),
                static_cast<std::int16_t>(r.top()), panel.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, panel.segment, 0);
            panel.sent.push_back({r, put.sequence});
            return;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(r.width()) * 4;
        const int perRequest = static_cast<int>(std::max<std::size_t>(1, maxRequestBytes / rowBytes));
        for (int y = r.top(); y <= r.bottom(); y += perRequest) {
            const int count = std::min(perRequest, r.bottom() + 1 - y);
            const std::size_t bytes = rowBytes * static_cast<std::size_t>(count);
            if (bytes > rowsCapacity) {
                rows = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
                rowsCapacity = bytes;
            }
            for (int k = 0; k < count; ++k)
                std::memcpy(rows.get() + rowBytes * static_cast<std::size_t>(k),
                            panel.canvas.constScanLine(y + k) + static_cast<std::size_t>(r.left()) * 4, rowBytes);
            const xcb_void_cookie_t put = xcb_put_image(
                x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, panel.gc, static_cast<std::uint16_t>(r.width()),
                static_cast<std::uint16_t>(count), static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(y),
                0, panel.depth, static_cast<std::uint32_t>(bytes), rows.get());
            panel.sent.push_back({QRect(r.left(), y, r.width(), count), put.sequence});
        }
    }

    // Reads what shows inside the clickable rectangles (only those the
    // damage touches, when given) into the panel's input shape; true when
    // that changed.
    bool readClickParts(OverlayPanel& panel, const QRegion* damage)
    {
        bool changed = false;
        for (std::size_t k = 0; k < panel.clickRects.size(); ++k) {
            if (damage && !damage->intersects(panel.clickRects[k]))
                continue;
            catchUpMask(panel, panel.clickRects[k]);
            auto part = panel.shown.shownIn(panel.clickRects[k]);
            if (part != panel.clickParts[k]) {
                panel.clickParts[k] = std::move(part);
                changed = true;
            }
        }
        panel.clickPartsStale = false;
        if (!changed && damage)
            return false;
        std::vector<QRect> area;
        for (const auto& part : panel.clickParts)
            area.insert(area.end(), part.begin(), part.end());
        if (area == panel.inputShape)
            return false;
        panel.inputShape = std::move(area);
        return true;
    }

    // Reads what shows inside `area` where frames drew since it was last read.
    static void catchUpMask(OverlayPanel& panel, const QRect& area)
    {
        if (panel.unreadMask.isEmpty() || !panel.unreadMask.intersects(area))
            return;
        ShownMask::Change ignored;
        for (const QRect& r : panel.unreadMask.intersected(area))
            panel.shown.update(panel.canvas, r, ignored);
        panel.unreadMask -= area;
    }

    // A new frame: what the one before last sent can no longer answer an
    // exposure still on its way.
    static void startFrame(OverlayPanel& panel)
    {
        std::swap(panel.sent, panel.sentBefore);
        panel.sent.clear();
        std::swap(panel.grown, panel.grownBefore);
        panel.grown.clear();
    }

    // An exposure of a panel: its pixels again, except where a later request
    // has sent them already (a grown outline is exposed, then drawn in the
    // same frame) and, on a shaped panel, outside what shows. The server
    // sends a many-piece exposure as its bounding box, so without this a
    // walking troupe would have whole strips of the screen sent twice.
    bool exposed(const xcb_expose_event_t& e)
    {
        for (auto& panel : panels) {
            if (!panel->gc || static_cast<xcb_window_t>(panel->winId()) != e.window)
                continue;
            const QRect area(e.x, e.y, e.width, e.height);
            // The panel's own grown outline: its pixels are on their way.
            for (const auto* list : {&panel->grownBefore, &panel->grown})
                for (const OverlayPanel::Sent& g : *list)
                    if (static_cast<std::uint16_t>(g.sequence) == e.sequence && g.area.contains(area)) {
                        if (e.count == 0)
                            xcb_flush(x);
                        return true;
                    }
            QRegion stale(area);
            for (const auto* list : {&panel->sentBefore, &panel->sent})
                for (const OverlayPanel::Sent& s : *list)
                    if (static_cast<std::int16_t>(static_cast<std::uint16_t>(s.sequence) - e.sequence) > 0)
                        stale -= s.area;
            // Through shared memory the server reads only the pixels it
            // draws, which the outline clips to what shows: one request for
            // the area. Through the socket every pixel travels, so a cut
            // panel sends only what shows.
            for (const QRect& r : stale) {
                if (!composited && !panel->segment) {
                    for (const QRect& part : panel->shown.shownIn(r))
                        putPixels(*panel, part);
                } else {
                    putPixels(*panel, r);
                }
            }
            if (!stale.isEmpty())
                askWhenRead(*panel);
            if (e.count == 0)
                xcb_flush(x);
            return true;
        }
        return false;
    }

    static std::string compositorSelectionName()
    {
        int screen = 0;
        if (const char* display = std::getenv("DISPLAY")) {
            const std::string d(display);
            if (const auto dot = d.rfind('.'); dot != std::string::npos && dot > d.rfind(':'))
                screen = std::atoi(d.c_str() + dot + 1);
        }
        return "_NET_WM_CM_S" + std::to_string(screen);
    }

    bool readComposited()
    {
        if (!x)
            return true;  // nothing to cut without X
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, compositorSelection), nullptr);
        const xcb_window_t owner = r ? r->owner : XCB_NONE;
        std::free(r);
        if (owner != compositorOwner) {
            compositorOwner = owner;
            kwinComposites.reset();
        }
        return compositesNow();
    }

    // A compositor owns the selection and, if it is KWin, composites.
    bool compositesNow() const { return compositorOwner != XCB_NONE && kwinComposites.value_or(true); }

    // Each panel shown the way the screen can show it now, at once: with a
    // compositor as it is, translucent; without one cut to what it draws
    // (left whole, it would cover the desk in black). The compositor draws
    // every panel anew for the next frame, which the outline then follows.
    void showTheWayTheScreenCan(bool nowComposited)
    {
        if (nowComposited == composited)
            return;
        composited = nowComposited;
        for (auto& panel : panels)
            showTheWay(*panel);
        if (x)
            xcb_flush(x);
        frames.request(0.0);
    }

    void showTheWay(OverlayPanel& panel)
    {
        // Without a compositor the outline keeps whole pixels only: soft
        // glows are drawn as stipples so they are not cut away.
        panel.compositor.setWholePixelsOnly(!composited);
        panel.shown = ShownMask(panel.canvas.size());
        panel.unreadMask = QRegion();
        panel.clickPartsStale = true;
        if (composited) {
            if (panel.outlined) {
                dropOutline(panel);
                showWhole(panel);
            }
        } else if (!panel.outlined) {
            startOutline(panel);
        }
    }

    void dropOutline(OverlayPanel& panel) { panel.outlined = false; }

    // No outline: the whole window shows (a compositor blends it).
    void showWhole(OverlayPanel& panel)
    {
        if (!x)
            return;
        ++counts.shapeRequests;
        xcb_shape_mask(x, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, static_cast<xcb_window_t>(panel.winId()), 0, 0,
                       XCB_PIXMAP_NONE);
    }

    // Sends a shape request; its sequence number, 0 without X. An outline
    // too long for one request goes in several, the first setting it.
    std::uint32_t setShape(OverlayPanel& panel, xcb_shape_kind_t kind, const std::vector<QRect>& area,
                           xcb_shape_op_t op = XCB_SHAPE_SO_SET, std::uint8_t ordering = XCB_CLIP_ORDERING_UNSORTED)
    {
        if (!x)
            return 0;
        auto& rects = shapeRects;
        rects.clear();
        rects.reserve(area.size());
        for (const QRect& r : area)
            rects.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                             static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
        const std::size_t perRequest = maxRequestBytes > 64 ? (maxRequestBytes - 16) / sizeof(xcb_rectangle_t)
                                                            : std::max<std::size_t>(rects.size(), 1);
        std::uint32_t sequence = 0;
        std::size_t from = 0;
        do {
            const std::size_t count = std::min(perRequest, rects.size() - from);
            ++counts.shapeRequests;
            sequence = xcb_shape_rectangles(x, op, kind, ordering, static_cast<xcb_window_t>(panel.winId()), 0, 0,
                                            static_cast<std::uint32_t>(count), rects.data() + from)
                           .sequence;
            from += count;
            op = XCB_SHAPE_SO_UNION;
        } while (from < rects.size());
        return sequence;
    }

    // Nothing shows yet: an empty outline.
    void startOutline(OverlayPanel& panel)
    {
        setShape(panel, XCB_SHAPE_SK_BOUNDING, {});
        panel.outlined = x != nullptr;
    }

    // The frame's change to what shows, to the window's outline. Each shape
    // request makes the X server work out again what every window below
    // shows: so one a frame, the whole outline as rectangles in the bands
    // the server keeps regions in. It costs the server less than a bitmap
    // of the screen, which it would scan whole into such bands, and costs
    // this process no more than the rows that changed.
    void reshape(OverlayPanel& panel, const ShownMask::Change& change)
    {
        if (!panel.outlined)
            return;
        const std::uint32_t sequence =
            setShape(panel, XCB_SHAPE_SK_BOUNDING, panel.shown.outline(), XCB_SHAPE_SO_SET, XCB_CLIP_ORDERING_YX_BANDED);
        QRect added;
        for (const QRect& r : change.grown)
            added |= r;
        if (!added.isEmpty())
            panel.grown.push_back({added, sequence});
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

    // The panel is not the window manager's: it would frame it, and copy its
    // outline to the frame at every change, which doubles the X server's work
    // for every frame that moves a creature. Unmanaged, it is on every
    // workspace and outside the taskbar and pager by itself, and goes back
    // to its place whenever another program's window is stacked over it.
    // These say the same to pagers and compositors that read them.
    void placeEverywhere(OverlayPanel& panel)
    {
        if (!x)
            return;
        const auto window = static_cast<xcb_window_t>(panel.winId());
        const xcb_atom_t desktop = x11Atom(x, "_NET_WM_DESKTOP");
        const xcb_atom_t state = x11Atom(x, "_NET_WM_STATE");
        const xcb_atom_t states[] = {x11Atom(x, "_NET_WM_STATE_STICKY"), x11Atom(x, "_NET_WM_STATE_SKIP_TASKBAR"),
                                     x11Atom(x, "_NET_WM_STATE_SKIP_PAGER"), x11Atom(x, "_NET_WM_STATE_ABOVE")};
        const std::uint32_t all = 0xFFFFFFFF;
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, 4, states);
    }

};

QtOverlayWindows::QtOverlayWindows(std::string sessionBus) : impl_(std::make_unique<Impl>())
{
    if (impl_->x) {
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(impl_->x, &xcb_shape_id);
        impl_->hasShape = shape && shape->present;
        if (!impl_->hasShape)
            impl_->x = nullptr;  // nothing can be shaped; the windows still show
    }
    if (impl_->x) {
        // A put request's header is 24 bytes; the rest of the largest one
        // the server takes is pixels.
        const std::size_t words = xcb_get_maximum_request_length(impl_->x);
        impl_->maxRequestBytes = std::min<std::size_t>(words * 4, 1u << 22) - 64;
        impl_->listen();
        const auto kwinSaid = [impl = impl_.get()](std::optional<bool> active) {
            impl->kwinComposites = active;
            impl->showTheWayTheScreenCan(impl->compositesNow());
        };
        impl_->kwin = std::make_unique<KWinCompositingWatch>(std::move(sessionBus), kwinSaid);
    }
}

QtOverlayWindows::~QtOverlayWindows()
{
    impl_->dropPanels();
    if (impl_->events)
        QCoreApplication::instance()->removeNativeEventFilter(impl_->events.get());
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
    impl_->dropPanels();
    impl_->composited = impl_->readComposited();
    const QList<QScreen*> screens = orderedQtScreens();
    for (std::size_t i = 0; i < displays.size() && i < static_cast<std::size_t>(screens.size()); ++i) {
        auto panel = std::make_unique<OverlayPanel>(screens[static_cast<qsizetype>(i)]);
        panel->pointer = impl_->pointer;
        impl_->placeEverywhere(*panel);
        impl_->keepPixelsUnfilled(*panel);
        impl_->drawDirectly(*panel);
        // Nothing drawn yet: no pixel shows and none takes the pointer.
        impl_->setShape(*panel, XCB_SHAPE_SK_INPUT, {});
        impl_->showTheWay(*panel);
        // Among the panels before it maps, so that the placing below moves
        // it too.
        OverlayPanel& added = *impl_->panels.emplace_back(std::move(panel));
        if (!hidden)
            added.show();
    }
    // Windows made since the panels were, menus among them, are above them:
    // they go to their place as they map, all in one move.
    if (!hidden)
        impl_->placePanels();
}

void QtOverlayWindows::setShown(bool shown)
{
    for (auto& panel : impl_->panels) {
        if (shown)
            panel->show();
        else
            panel->hide();
    }
    if (shown)
        impl_->placePanels();
}

void QtOverlayWindows::keepInside(std::size_t panel, std::optional<Rect> area)
{
    if (panel >= impl_->panels.size())
        return;
    OverlayPanel& p = *impl_->panels[panel];
    if (!area) {
        p.compositor.setClip(std::nullopt);
        return;
    }
    // The root's points, y up, to the canvas's device pixels, y down.
    const double height = static_cast<double>(p.canvas.height()) / p.scale;
    const auto px = [&](double v) { return static_cast<int>(std::lround(v * p.scale)); };
    const int left = px(area->x), right = px(area->x + area->w);
    const int top = px(height - area->y - area->h), bottom = px(height - area->y);
    p.compositor.setClip(stage::IRect{left, top, std::max(0, right - left), std::max(0, bottom - top)});
}

void QtOverlayWindows::setAcceptsMouse(std::size_t panel, bool accepts)
{
    if (panel >= impl_->panels.size())
        return;
    OverlayPanel& p = *impl_->panels[panel];
    p.accepts = accepts;
    if (accepts && p.clickPartsStale)
        impl_->readClickParts(p, nullptr);
    impl_->setShape(p, XCB_SHAPE_SK_INPUT, accepts ? p.inputShape : std::vector<QRect>());
    if (impl_->x)
        xcb_flush(impl_->x);
}

bool QtOverlayWindows::acceptsMouse(std::size_t panel) const
{
    return panel < impl_->panels.size() && impl_->panels[panel]->accepts;
}

double QtOverlayWindows::present(stage::Stage& stage, const std::vector<std::shared_ptr<stage::Layer>>& roots,
                               const std::vector<std::vector<Rect>>& clickable)
{
    const bool cut = !composited();
    double rate = 0;
    bool sent = false;  // anything for the X server to hear of at once
    for (std::size_t i = 0; i < impl_->panels.size() && i < roots.size(); ++i) {
        OverlayPanel& panel = *impl_->panels[i];
        Impl::startFrame(panel);
        const auto frame = panel.compositor.prepare(stage, roots[i], panel.scale);
        rate = std::max(rate, frame.frameRate);
        bool reshaped = false;
        QRegion damage;
        if (!frame.damage.isEmpty()) {
            for (const stage::IRect& r : frame.damage.rects())
                damage += QRect(r.x, r.y, r.width, r.height);
            ++impl_->counts.paints;
            for (const QRect& r : damage)
                impl_->counts.damagedPixels += static_cast<std::int64_t>(r.width()) * r.height();
            if (!panel.painter)
                panel.painter = std::make_unique<QPainter>(&panel.canvas);
            impl_->waitUntilRead(panel);
            panel.compositor.paint(*panel.painter);
            ShownMask::Change change;
            if (cut) {
                for (const QRect& r : damage)
                    panel.shown.update(panel.canvas, r, change);
                reshaped = !change.empty();
            } else {
                // Nothing is cut: what shows matters only to the clickable
                // area, which reads it when it needs it.
                panel.unreadMask += damage;
                // Many scattered pieces cost more to keep than to read.
                if (panel.unreadMask.rectCount() > 64)
                    panel.unreadMask = panel.unreadMask.boundingRect();
                reshaped = true;
            }
            // The outline first, then the pixels, in one go: a grown shape
            // never shows stale pixels for long, a shrunk one none at all.
            if (reshaped && cut)
                impl_->reshape(panel, change);
            const QRegion logical = damage.boundingRect().isEmpty()
                                        ? QRegion()
                                        : QRegion(QRect(damage.boundingRect().topLeft() / panel.scale,
                                                        damage.boundingRect().size() / panel.scale + QSize(1, 1)));
            // Straight to the window, which answers its exposures (a grown
            // outline) from the same canvas; through Qt's backing store only
            // where the server can't take the canvas as it is.
            if (panel.isVisible() && panel.gc) {
                for (const QRect& r : damage)
                    impl_->putPixels(panel, r);
                impl_->askWhenRead(panel);
            } else if (panel.isVisible()) {
                panel.repaint(panel.scale == 1 ? damage : logical);
            }
            sent = true;
        }
        // The clickable area: the drawn pixels inside the clickable
        // rectangles. Unchanged rectangles keep the last one unless the
        // outline changed inside them: most frames (a resting troupe, a
        // sleep puff drifting up) change neither.
        static const std::vector<Rect> none;
        const std::vector<Rect>& rects = i < clickable.size() ? clickable[i] : none;
        const bool sameRects = rects == panel.clickable;
        if (sameRects && !reshaped)
            continue;
        if (!sameRects) {
            panel.clickable = rects;
            panel.clickRects.clear();
            const double height = static_cast<double>(panel.canvas.height()) / panel.scale;
            for (const Rect& r : rects)
                panel.clickRects.push_back(QRectF(r.x * panel.scale, (height - r.y - r.h) * panel.scale,
                                                  r.w * panel.scale, r.h * panel.scale)
                                               .toAlignedRect());
            panel.clickParts.assign(panel.clickRects.size(), {});
        }
        if (!panel.accepts) {
            panel.clickPartsStale = true;
            continue;
        }
        if (impl_->readClickParts(panel, sameRects && !panel.clickPartsStale ? &damage : nullptr)) {
            impl_->setShape(panel, XCB_SHAPE_SK_INPUT, panel.inputShape);
            sent = true;
        }
    }
    if (impl_->x && sent)
        xcb_flush(impl_->x);
    return rate;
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

QtOverlayWindows::Counts QtOverlayWindows::counts() const
{
    return impl_->counts;
}

bool QtOverlayWindows::composited() const
{
    return impl_->composited;
}

std::vector<Rect> QtOverlayWindows::shownIn(const Rect& area) const
{
    std::vector<Rect> out;
    for (const auto& panel : impl_->panels) {
        if (!panel->isVisible())
            continue;
        const QPoint origin(static_cast<int>(std::lround(panel->geometry().x() * panel->scale)),
                            static_cast<int>(std::lround(panel->geometry().y() * panel->scale)));
        const int left = static_cast<int>(std::floor(area.x));
        const int top = static_cast<int>(std::floor(area.y));
        const QRect wanted(left - origin.x(), top - origin.y(), static_cast<int>(std::ceil(area.x + area.w)) - left,
                           static_cast<int>(std::ceil(area.y + area.h)) - top);
        const QRect inside = wanted & panel->canvas.rect();
        if (inside.isEmpty())
            continue;
        for (const QRect& r : panel->shown.shownIn(inside))
            out.push_back(Rect{static_cast<double>(r.x() + origin.x()), static_cast<double>(r.y() + origin.y()),
                               static_cast<double>(r.width()), static_cast<double>(r.height())});
    }
    return out;
}

unsigned long QtOverlayWindows::windowID(std::size_t panel) const
{
    return panel < impl_->panels.size() ? static_cast<unsigned long>(impl_->panels[panel]->winId()) : 0;
}
