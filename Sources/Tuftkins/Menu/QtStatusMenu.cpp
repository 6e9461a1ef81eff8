#include "Menu/QtStatusMenu.h"

#include "Menu/TrayWatch.h"
#include "QtImage.h"
#include "QtX11.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr int handlePad = 4;
// Passes of the once-a-second housekeeping between two looks for a tray on
// the X screen (the bus tells of its own), and between two looks at whether
// the tray's copy of the menu is still what the menu would show (clocks such
// as the focus timer's change without telling).
constexpr int trayCheckPasses = 5;

QIcon iconOf(const std::shared_ptr<const Image>& image)
{
    if (!image || image->isEmpty())
        return {};
    // Menu pictures stand 22 points square; pixel art stays sharp.
    return QIcon(QPixmap::fromImage(
        toQImage(*image).scaled(22, 22, Qt::KeepAspectRatio, Qt::FastTransformation)));
}

// Tells the window manager, before the window maps, to leave it out of the
// taskbar, the pager and the window switcher, and to show it on every
// desktop: the sticky state for managers that keep one (icewm, fluxbox,
// xfwm4, i3), the desktop number that stands for all desktops for those that
// read only that (openbox). Qt keeps the states it finds there when it adds
// its own, and leaves the desktop alone.
void keepOutOfTheWayOnEveryDesktop(QWidget& window)
{
    xcb_connection_t* c = qtX11Connection();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t states[] = {x11Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), x11Atom(c, "_NET_WM_STATE_SKIP_PAGER"),
                                 x11Atom(c, "_NET_WM_STATE_STICKY")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, x11Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 3, states);
    const std::uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, x11Atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &everyDesktop);
}

// Some managers put the handle on the current desktop only, whatever it
// asked before the map: KWin reads no desktop of a window that Qt marks as a
// tool's (transient for the program's leader window) and leaves it where its
// main window would be. Once mapped, a handle the manager put on one desktop
// asks to be on every desktop, as a pager would ask.
void askForEveryDesktop(xcb_window_t id)
{
    xcb_connection_t* c = qtX11Connection();
    if (!c)
        return;
    const xcb_atom_t desktop = x11Atom(c, "_NET_WM_DESKTOP");
    constexpr std::uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_get_property_reply_t* now =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, desktop, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool onOne = now && now->format == 32 && xcb_get_property_value_length(now) == 4 &&
                       *static_cast<const std::uint32_t*>(xcb_get_property_value(now)) != everyDesktop;
    std::free(now);
    if (!onOne)
        return;
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = id;
    ask.type = desktop;
    ask.data.data32[0] = everyDesktop;
    ask.data.data32[1] = 1;  // asked by the program itself
    xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
}

// Where a window stands on the screen as the X server has it: its client
// area, and its outline (the frame the manager put it in, a child of the
// root; the window itself when it has none). Qt's own idea can be behind:
// fluxbox places a window without telling it where.
struct XPlace {
    QRect client;
    QRect outline;
};

std::optional<XPlace> xPlaceOf(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!size)
        return std::nullopt;
    const xcb_window_t root = size->root;
    XPlace place;
    place.client.setSize(QSize(size->width, size->height));
    std::free(size);
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    if (!at)
        return std::nullopt;
    place.client.moveTopLeft(QPoint(at->dst_x, at->dst_y));
    std::free(at);
    xcb_window_t top = window;
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_NONE)
            break;
        top = parent;
    }
    xcb_get_geometry_reply_t* outline = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
    if (!outline)
        return std::nullopt;
    const int border = outline->border_width;
    place.outline = QRect(outline->x, outline->y, outline->width + 2 * border, outline->height + 2 * border);
    std::free(outline);
    return place;
}

// The handle: the logo at two screen pixels per pixel and the title beside it.
// It stays under every other window: where a window covers its corner (a
// maximised one's title-bar buttons are there), the window's controls take
// the clicks, and wherever that corner is bare, the handle shows.
class StatusHandle final : public QWidget {
public:
    explicit StatusHandle(std::function<void()> clicked) : clicked_(std::move(clicked))
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle("Tuftkins");
        setCursor(Qt::PointingHandCursor);
        keepOutOfTheWayOnEveryDesktop(*this);
    }

    void setLook(QImage logo, QString title)
    {
        logo_ = std::move(logo);
        title_ = std::move(title);
        const int textWidth = title_.isEmpty() ? 0 : handlePad + fontMetrics().horizontalAdvance(title_);
        setFixedSize(handlePad + logo_.width() + textWidth + handlePad, handlePad + logo_.height() + handlePad);
        update();
    }

    // Puts the handle's outline, its frame's where the manager gave it one,
    // whole into the screen with its top right corner at `topRight`, and
    // keeps it there as the manager sizes and moves it.
    void placeAt(QPoint topRight)
    {
        corner_ = topRight;
        xcb_connection_t* c = qtX11Connection();
        const std::optional<XPlace> now =
            mapped_ && c ? xPlaceOf(c, static_cast<xcb_window_t>(winId())) : std::nullopt;
        if (!now) {
            // Before the manager took it on, Qt's place is the one asked for.
            move(topRight.x() + 1 - width(), topRight.y());
            return;
        }
        // A manager may give the handle another size than its own: i3 floats
        // it at 75 x 50 at least, placed where the smaller handle was asked
        // for, so most of it is off the screen. The handle asks for its own
        // size once after the map, and otherwise stands whole in the corner
        // at the size it was given.
        const bool askSize = !sizeAsked_ && now->client.size() != minimumSize();
        sizeAsked_ = sizeAsked_ || askSize;
        const QSize size = askSize ? minimumSize() : now->client.size();
        const QSize frame = now->outline.size() - now->client.size();
        const QPoint outlineAt(topRight.x() + 1 - size.width() - frame.width(), topRight.y());
        const QPoint clientAt = outlineAt + (now->client.topLeft() - now->outline.topLeft());
        if (clientAt == now->client.topLeft() && !askSize)
            return;
        // Straight to the server: Qt drops a move to where it believes the
        // window already is, and that belief can be wrong.
        const std::uint32_t values[] = {static_cast<std::uint32_t>(clientAt.x()),
                                        static_cast<std::uint32_t>(clientAt.y()),
                                        static_cast<std::uint32_t>(size.width()),
                                        static_cast<std::uint32_t>(size.height())};
        const std::uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                   (askSize ? XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT : 0);
        xcb_configure_window(c, static_cast<xcb_window_t>(winId()), mask, values);
        xcb_flush(c);
    }

protected:
    // Some managers place the handle elsewhere than asked when they map it
    // (fluxbox: the top left), or give it another size (i3): once mapped,
    // and whenever its size or place changes, it goes back to its corner.
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (eventType == "xcb_generic_event_t") {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == winId()) {
                mapped_ = true;
                askForEveryDesktop(static_cast<xcb_window_t>(winId()));
                placeAt(corner_);
            }
        }
        return QWidget::nativeEvent(eventType, message, result);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (mapped_)
            placeAt(corner_);
    }
    void moveEvent(QMoveEvent*) override
    {
        if (mapped_)
            placeAt(corner_);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF6, 0xF1, 0xE4));
        p.setPen(QColor(0x23, 0x33, 0x1F));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.drawImage(handlePad, handlePad, logo_);
        if (!title_.isEmpty())
            p.drawText(QRect(handlePad * 2 + logo_.width(), 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                       title_);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            clicked_();
    }

private:
    std::function<void()> clicked_;
    QImage logo_;
    QString title_;
    QPoint corner_;
    bool mapped_ = false;
    bool sizeAsked_ = false;
};

}  // namespace

QString menuTitleText(const std::string& title)
{
    return QString::fromStdString(title).replace('&', "&&");
}

QString plainToolTip(const std::string& tip)
{
    const QString text = QString::fromStdString(tip);
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void fillMenu(QMenu& menu, const std::vector<MenuNode>& nodes,
              const std::function<void(MenuAction, const MenuArgument&)>& run)
{
    menu.setToolTipsVisible(true);
    for (const MenuNode& node : nodes) {
        if (node.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (!node.children.empty()) {
            QMenu* sub = menu.addMenu(iconOf(node.icon), menuTitleText(node.title));
            fillMenu(*sub, node.children, run);
            action = sub->menuAction();
        } else {
            action = menu.addAction(iconOf(node.icon), menuTitleText(node.title));
            if (node.action != MenuAction::none)
                QObject::connect(action, &QAction::triggered, &menu,
                                 [run, kind = node.action, argument = node.argument] { run(kind, argument); });
        }
        // Only items with something to do are active; lines and items whose
        // work is not built yet stay grey.
        action->setEnabled(node.enabled && (node.action != MenuAction::none || !node.children.empty()));
        if (node.checked) {
            action->setCheckable(true);
            action->setChecked(*node.checked);
        }
        if (node.toolTip)
            action->setToolTip(plainToolTip(*node.toolTip));
        if (!node.shortcut.empty())
            action->setShortcut(QKeySequence(QString::fromStdString(node.shortcut)));
    }
}

namespace {

void emptyMenu(QMenu& menu)
{
    menu.clear();
    for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete sub;
}

// The enabled item anywhere in the menu whose shortcut is the keys pressed.
QAction* itemWithShortcut(const QMenu& menu, const QKeySequence& pressed)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = itemWithShortcut(*sub, pressed))
                return found;
        } else if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

// An open menu takes every key for itself, so Qt's shortcut handling never
// sees the shortcuts written beside its items: while the menu or one of its
// submenus is open, such keys close it and do what their item does.
class MenuShortcutKeys final : public QObject {
public:
    explicit MenuShortcutKeys(QMenu& root) : QObject(&root), root_(root) {}

    // Watches the menu and its submenus, which each filling makes anew.
    void watch()
    {
        root_.installEventFilter(this);
        for (QMenu* sub : root_.findChildren<QMenu*>())
            sub->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const QKeySequence pressed(static_cast<const QKeyEvent*>(event)->keyCombination());
        QAction* item = itemWithShortcut(root_, pressed);
        if (!item)
            return false;
        for (QMenu* sub : root_.findChildren<QMenu*>())
            if (sub->isVisible())
                sub->hide();
        root_.hide();
        item->trigger();
        return true;
    }

private:
    QMenu& root_;
};

QtStatusMenu::QtStatusMenu(MenuSource source, TrayCheck trayAvailable, std::string sessionBus)
    : source_(std::move(source)), trayAvailable_(std::move(trayAvailable)), sessionBus_(std::move(sessionBus))
{
}

QtStatusMenu::~QtStatusMenu()
{
    // The tray and the handle refer to the menu: they go first, and nothing
    // the bus says afterwards reaches them.
    trayWatch_.reset();
    tray_.reset();
    handle_.reset();
}

QWidget* QtStatusMenu::handle() const { return handle_.get(); }

void QtStatusMenu::setUp()
{
    menu_ = std::make_unique<QMenu>();
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { refill(); });
    menuKeys_ = new MenuShortcutKeys(*menu_);
    creatureMenu_ = std::make_unique<QMenu>();
    creatureKeys_ = new MenuShortcutKeys(*creatureMenu_);
    // Qt's own look for a tray opens a connection to the bus each time: the
    // watch keeps one, and tells when the bus's answer changed.
    if (!trayAvailable_) {
        trayWatch_ = std::make_unique<TrayWatch>(sessionBus_, [this] { followTray(); });
        trayAvailable_ = [this] { return trayWatch_->available(); };
    }
    useTray(trayAvailable_());
    refill();
}

void QtStatusMenu::followTray()
{
    const bool tray = trayAvailable_();
    if (tray != usesTray())
        useTray(tray);
}

void QtStatusMenu::useTray(bool tray)
{
    if (tray) {
        handle_.reset();
        if (trayWatch_)
            trayWatch_->iconMade();
        tray_ = std::make_unique<QSystemTrayIcon>();
        tray_->setContextMenu(menu_.get());
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated, tray_.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger)
                                 menu_->popup(QCursor::pos());
                         });
    } else {
        tray_.reset();
        handle_ = std::make_unique<StatusHandle>([this] {
            if (menu_->isVisible())
                return;
            menu_->popup(handle_->mapToGlobal(QPoint(0, handle_->height())));
        });
        followScreens();
    }
    // Shown once it has its picture: a tray icon shown without one is an
    // empty slot in the tray until the picture comes.
    showLogo(logo_);
    showTitle(title_);
    if (tray_)
        tray_->show();
    if (handle_)
        handle_->show();
}

// The handle keeps to the corner of the primary screen's usable area as the
// screens change size, the primary screen changes, or panels come and go.
void QtStatusMenu::followScreens()
{
    const auto follow = [this](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, handle_.get(), [this] { placeHandle(); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, handle_.get(), [this] { placeHandle(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        follow(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, handle_.get(), follow);
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, handle_.get(), [this] { placeHandle(); });
}

void QtStatusMenu::placeHandle()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!handle_ || !screen)
        return;
    const QRect usable = screen->availableGeometry();
    static_cast<StatusHandle*>(handle_.get())->placeAt(QPoint(usable.x() + usable.width() - 1, usable.y()));
}

void QtStatusMenu::refill()
{
    if (!menu_)
        return;
    emptyMenu(*menu_);
    shown_ = source_.mainList ? source_.mainList() : std::vector<MenuNode>{};
    fillMenu(*menu_, shown_, [this](MenuAction action, const MenuArgument& argument) {
        if (action == MenuAction::quit) {
            if (source_.quit)
                source_.quit();
        } else if (source_.run) {
            source_.run(action, argument);
        }
    });
    menuKeys_->watch();
}

void QtStatusMenu::rebuildMenu()
{
    // The menu is built each time it opens; only the tray's exported copy,
    // which some hosts show without asking, is renewed now: once for all the
    // changes of one pass of the event loop.
    if (!tray_ || !menu_ || refillQueued_)
        return;
    refillQueued_ = true;
    QTimer::singleShot(0, menu_.get(), [this] {
        refillQueued_ = false;
        // An open menu is not pulled from under the pointer.
        if (tray_ && !menu_->isVisible())
            refill();
    });
}

void QtStatusMenu::popUpCreatureMenu(std::int64_t creatureID)
{
    if (!creatureMenu_ || !source_.creatureMenu)
        return;
    const auto nodes = source_.creatureMenu(creatureID);
    if (!nodes)
        return;
    creatureMenu_->hide();
    emptyMenu(*creatureMenu_);
    fillMenu(*creatureMenu_, *nodes, [this](MenuAction action, const MenuArgument& argument) {
        if (source_.run)
            source_.run(action, argument);
    });
    creatureKeys_->watch();
    creatureMenu_->popup(QCursor::pos());
}

void QtStatusMenu::showLogo(MenuLogo::State state)
{
    logo_ = state;
    const QImage logo = toQImage(*logos_.image(state));
    if (tray_)
        tray_->setIcon(QIcon(QPixmap::fromImage(logo)));
    if (auto* h = static_cast<StatusHandle*>(handle_.get())) {
        h->setLook(logo, title_ ? QString::fromStdString(*title_) : QString());
        placeHandle();
    }
}

void QtStatusMenu::showTitle(const std::optional<std::string>& title)
{
    title_ = title;
    if (tray_)
        tray_->setToolTip(plainToolTip("Tuftkins" + (title ? " · " + *title : std::string())));
    if (handle_)
        showLogo(logo_);
}

void QtStatusMenu::housekeeping()
{
    if (!menu_)
        return;
    if (++passes_ < trayCheckPasses)
        return;
    passes_ = 0;
    followTray();
    // Some tray hosts show the exported menu without asking for it first:
    // their copy is renewed when what it shows changed.
    if (tray_ && !menu_->isVisible() && source_.mainList && source_.mainList() != shown_)
        refill();
}
