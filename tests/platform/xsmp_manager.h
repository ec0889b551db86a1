#pragma once

// The test session manager's state and what its two halves share: the callbacks in which a
// client's messages arrive (xsmp_callbacks.cpp), and the driver's commands with the connection
// loop (xsmp_manager.cpp).

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace xsmp {

// One line on stdout, flushed at once: the driver reads the protocol events from it.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using CString = std::unique_ptr<char, FreeDeleter>;

struct Manager {
    int transportCount = 0;
    IceListenObj* transports = nullptr;  // every transport libICE opened
    std::vector<IceListenObj> listeners; // the local ones among them
    std::vector<IceConn> connections;    // maintained by the ICE connection watch
    SmsConn client = nullptr;
    bool saving = false;
    bool shuttingDown = false;
    bool cancelled = false;
    bool quit = false;
};

extern Manager manager;

void closeIce(IceConn ice);
// Lets go of the one client: its session connection and its ICE connection.
void dropClient();

// Callbacks for SmsInitialize: a client connecting, and the host check.
Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char** failure);
Bool acceptHost(char*);

} // namespace xsmp
