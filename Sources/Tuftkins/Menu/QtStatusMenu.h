#pragma once
// The status menu on the desktop. With a system tray, a tray icon whose menu
// is built afresh each time it is about to show, and when what it shows
// changed (for hosts that show the exported menu unasked). Without one (plain GNOME,
// bare X), a small frameless handle at the top right of the primary screen's
// usable area shows the logo and the title, and a click opens the same menu.
// It stays under the other windows, so it never covers their controls (a
// maximised window's buttons are in that corner), out of the taskbar and
// the window switcher, and on every desktop. The handle is no overlay panel:
// it stays while the troupe is hidden.

#include "Menu/MenuNode.h"
#include "Menu/StatusMenu.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MenuShortcutKeys;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class TrayWatch;

// Where the menus come from and where their choices go.
struct MenuSource {
    std::function<std::vector<MenuNode>()> mainList;
    std::function<std::optional<std::vector<MenuNode>>(std::int64_t creatureID)> creatureMenu;
    std::function<void(MenuAction, const MenuArgument&)> run;
    std::function<void()> quit;
};

// Titles and tool tips as Qt must be given them so that outside text (species,
// project and sender names) shows as written: "&" doubled, so it is no
// shortcut mark, and a tool tip that looks like markup kept as plain text.
QString menuTitleText(const std::string& title);
QString plainToolTip(const std::string& tip);

// Fills `menu` with the nodes; choices go to `run`. Submenus are children of
// `menu` and go with it.
void fillMenu(QMenu& menu, const std::vector<MenuNode>& nodes,
              const std::function<void(MenuAction, const MenuArgument&)>& run);

class QtStatusMenu final : public StatusMenu {
public:
    // Whether a tray is there; replaced in tests. Without one, the tray is
    // looked for on the session bus at `sessionBus` (empty: the session's
    // own) and on the X screen.
    using TrayCheck = std::function<bool()>;
    explicit QtStatusMenu(MenuSource source, TrayCheck trayAvailable = nullptr, std::string sessionBus = {});
    ~QtStatusMenu() override;

    void setUp() override;
    void rebuildMenu() override;
    void popUpCreatureMenu(std::int64_t creatureID) override;
    void showLogo(MenuLogo::State state) override;
    void showTitle(const std::optional<std::string>& title) override;
    void housekeeping() override;

    // The handle window while there is no tray; null otherwise.
    QWidget* handle() const;
    QMenu* menu() const { return menu_.get(); }
    bool usesTray() const { return tray_ != nullptr; }

private:
    void followTray();
    void useTray(bool tray);
    void refill();
    void placeHandle();
    void followScreens();

    MenuSource source_;
    TrayCheck trayAvailable_;
    std::string sessionBus_;
    std::unique_ptr<TrayWatch> trayWatch_;
    MenuLogo::Cache logos_;
    MenuLogo::State logo_ = MenuLogo::State::idle;
    std::optional<std::string> title_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QMenu> creatureMenu_;
    // Owned by their menus: the items' shortcut keys while a menu is open.
    MenuShortcutKeys* menuKeys_ = nullptr;
    MenuShortcutKeys* creatureKeys_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QWidget> handle_;
    // What the tray's exported menu holds, for hosts that show it unasked.
    std::vector<MenuNode> shown_;
    bool refillQueued_ = false;
    int passes_ = 0;
};
