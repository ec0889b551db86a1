/*
 * Hands out Qt's X connection, interns atoms over it and finds the root window of the screen in
 * use. A caller takes connection() first and stops on null, since atom() and displayScreen() use
 * the pointer unchecked. The atom cache is shared between threads under one mutex and holds the
 * atoms of one connection at a time.
 */
#include "platform/XConnection.h"

#include <QGuiApplication>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace platform::x11 {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// An atom names the same for as long as the X server runs: each is asked for once per
// connection, not once per window.
xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
    static std::mutex mutex;
    static xcb_connection_t* known = nullptr;
    static std::unordered_map<std::string, xcb_atom_t> atoms;
    const std::lock_guard lock(mutex);
    if (known != c) {
        atoms.clear();
        known = c;
    }
    if (const auto found = atoms.find(name); found != atoms.end())
        return found->second;
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
            nullptr),
        &std::free);
    // A failed request is not cached, so the next call for this name asks the server again.
    if (!reply)
        return xcb_atom_t{XCB_ATOM_NONE};
    atoms.emplace(name, reply->atom);
    return reply->atom;
}

Screen displayScreen(xcb_connection_t* c) {
    Screen screen;
    char* host = nullptr;
    int display = 0;
    if (const char* name = std::getenv("DISPLAY");
        !name || !xcb_parse_display(name, &host, &display, &screen.number))
        screen.number = 0;
    // On success xcb_parse_display allocates the host string for its caller to free; with DISPLAY
    // unset it is still null, which free accepts.
    std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stops at the last screen when the number is too high: with two screens, number 5 takes one
    // step and yields the second one's root.
    for (int i = 0; i < screen.number && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    screen.root = screens.data->root;
    return screen;
}

} // namespace platform::x11
