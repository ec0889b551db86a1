/*
 * Opens a trial connection to the X server, turns the outcome into one line of text and closes it
 * again.
 */
#include "platform/Display.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

std::string xDisplayProblem() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "no display: DISPLAY is not set";
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(name, &screen);
    std::string problem;
    if (const int error = xcb_connection_has_error(connection);
        error == XCB_CONN_CLOSED_INVALID_SCREEN) {
        problem = std::string("display \"") + name + "\" has no such screen";
    } else if (error) {
        problem = std::string("cannot open display \"") + name + "\"";
    } else {
        // Screens count from 0: on a server with one, a name ending in ".1" gives 1 >= 1 and is
        // refused.
        const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
        if (screen < 0 || screen >= screens)
            problem =
                std::string("display \"") + name + "\" has no screen " + std::to_string(screen);
    }
    // xcb_connect() never returns null, and a failed connection must be released too.
    xcb_disconnect(connection);
    return problem;
}

} // namespace platform
