#pragma once
// The atoms a test names on a connection of its own, as another program (a
// window manager, a panel, a desktop) names them.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

// The atom of `name`, made when it does not exist yet; XCB_ATOM_NONE when
// the server gave no reply.
inline xcb_atom_t internAtom(xcb_connection_t* c, std::string_view name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
