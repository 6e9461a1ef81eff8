// Known windows for the accessibility tests and for looking at the troupe
// on them: run with QT_ACCESSIBILITY=1 so Qt puts them on the bus.
//   access_fixture window X Y   a 640 x 400 window "Fixture" at X, Y with
//                               buttons and a search field
//   access_fixture dock         a Dock-type panel along the bottom of the
//                               screen with launchers, one showing a badge

#include "XAtom.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Marks the window as a dock along the bottom edge, with its room reserved.
void makeDock(QWidget& w)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto id = static_cast<xcb_window_t>(w.winId());
    const xcb_atom_t type = internAtom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, internAtom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &type);
    const auto bottom = static_cast<std::uint32_t>(w.height());
    const auto left = static_cast<std::uint32_t>(w.x());
    const auto right = static_cast<std::uint32_t>(w.x() + w.width() - 1);
    const std::uint32_t partial[12] = {0, 0, 0, bottom, 0, 0, 0, 0, 0, 0, left, right};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, internAtom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        partial);
    const std::uint32_t strut[4] = {0, 0, 0, bottom};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, internAtom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    // A round trip before leaving: the server may drop what a client that
    // hung up had sent but it had not read yet.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string mode = args.empty() ? "window" : args[0];
    QWidget window;
    if (mode == "dock") {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        window.setWindowTitle("Fixture Dock");
        window.setStyleSheet("background: #556; QPushButton { background: #99a; }");
        const int width = 520;
        window.setGeometry(screen.x() + (screen.width() - width) / 2, screen.bottom() + 1 - 64, width, 64);
        const char* launchers[] = {"Files", "Mail", "Music", "Notes", "Web", "Trash"};
        int x = 8;
        for (const char* name : launchers) {
            auto* b = new QPushButton(name, &window);
            b->setGeometry(x, 8, 80, 48);
            if (std::string(name) == "Mail")
                b->setAccessibleDescription("3");
            x += 86;
        }
        makeDock(window);
    } else {
        const int x = args.size() > 1 ? std::stoi(args[1]) : 300;
        const int y = args.size() > 2 ? std::stoi(args[2]) : 200;
        window.setWindowTitle("Fixture");
        window.setGeometry(x, y, 640, 400);
        auto* save = new QPushButton("Save", &window);
        save->setGeometry(20, 60, 120, 30);
        auto* open = new QPushButton("Open", &window);
        open->setGeometry(160, 60, 120, 30);
        auto* search = new QLineEdit(&window);
        search->setPlaceholderText("Search");
        search->setGeometry(320, 60, 260, 28);
        // Too small to stand on.
        auto* tiny = new QPushButton("x", &window);
        tiny->setGeometry(600, 60, 24, 24);
        auto* ok = new QPushButton("OK", &window);
        ok->setGeometry(480, 300, 120, 32);
    }
    window.show();
    if (mode != "dock")
        window.activateWindow();
    return app.exec();
}
