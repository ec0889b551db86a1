#pragma once

// Qt's own X connection, and what the platform's X calls over it share: atoms asked for once per
// connection, and the screen that $DISPLAY names. Only once the QApplication is made.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace platform::x11 {

// Qt's connection; null off X.
xcb_connection_t* connection();

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t* c, const std::string& name);

// The screen that $DISPLAY names, which is the one Qt opened: its number and root window.
struct Screen {
    int number = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
};
Screen displayScreen(xcb_connection_t* c);

} // namespace platform::x11
