#include "platform/SessionBus.h"

#include "platform/XConnection.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace platform {

using x11::atom;
using x11::connection;
using x11::Reply;

namespace {

// As libdbus looks for it: a socket of the user's own, not a symbolic link to one.
bool userBusSocket() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir)
        return false;
    const std::string path = std::string(dir) + "/bus";
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && status.st_uid == ::getuid() &&
           S_ISSOCK(status.st_mode);
}

// The machine's id, read where libdbus reads it; empty when neither file holds one.
std::string machineId() {
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        std::ifstream file(path);
        std::string id;
        if (file >> id && !id.empty())
            return id;
    }
    return {};
}

// dbus-launch announces the bus it autolaunched by owning this selection on the display, and
// an autolaunch finds it there again.
bool autolaunchedBusAnnounced(xcb_connection_t* c) {
    const passwd* user = ::getpwuid(::getuid());
    const std::string machine = machineId();
    if (!user || !user->pw_name || machine.empty())
        return false;
    const xcb_atom_t selection =
        atom(c, std::string("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + "_" + machine);
    if (selection == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

bool sessionBusOnlyByAutolaunch() {
    // An empty address counts as none, for libdbus too.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return false;
    if (userBusSocket())
        return false;
    xcb_connection_t* c = connection();
    return c && !autolaunchedBusAnnounced(c);
}

} // namespace platform
