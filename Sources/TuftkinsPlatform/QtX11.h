#pragma once
// The X connection Qt draws on, for the few requests Qt has no call for
// (window states before a map, stacking, trays), and atoms asked of it.

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Qt's own connection; null on another platform (offscreen in tests).
inline xcb_connection_t* qtX11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atom of `name`, made when it does not exist yet unless `onlyIfExists`
// (then XCB_ATOM_NONE for one nobody made).
inline xcb_atom_t x11Atom(xcb_connection_t* c, const char* name, bool onlyIfExists = false)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}
