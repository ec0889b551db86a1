// A minimal X session manager (XSMP over ICE) for driving a real client through log-off
// requests. It serves one client at a time and listens on the local socket only.
//
// stdout: one line per protocol event, flushed at once, e.g.
//   listening local/host:@/tmp/.ICE-unix/123
//   registered <client-id>
//   sent save-yourself local checkpoint none
//   interact-request normal
//   interact-done cancel-shutdown=1
//   save-yourself-done success=0
//   property RestartStyleHint 3
//   closed
// stdin: one command per line
//   save <local|global|both> <shutdown|checkpoint> <none|errors|any>
//   die
//   quit            (end of input quits too)

#include "xsmp_manager.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace xsmp;

namespace {

// The library's defaults exit the process; the manager must outlive a broken client.
void onIoError(IceConn) {}
void onIceError(IceConn, Bool, int minor, unsigned long, int errorClass, int severity, IcePointer) {
    report("error ice minor=%d class=%d severity=%d", minor, errorClass, severity);
}
void onSmsError(SmsConn, Bool, int minor, unsigned long, int errorClass, int severity, SmPointer) {
    report("error sm minor=%d class=%d severity=%d", minor, errorClass, severity);
}

void watchConnection(IceConn ice, IcePointer, Bool opening, IcePointer*) {
    auto& list = manager.connections;
    if (opening)
        list.push_back(ice);
    else
        std::erase(list, ice);
}

// --- commands from the driver --------------------------------------------------------------

bool parseSave(std::istringstream& in, int& type, Bool& shutdown, int& style) {
    std::string t, s, i;
    if (!(in >> t >> s >> i))
        return false;
    if (t == "local")
        type = SmSaveLocal;
    else if (t == "global")
        type = SmSaveGlobal;
    else if (t == "both")
        type = SmSaveBoth;
    else
        return false;
    if (s != "shutdown" && s != "checkpoint")
        return false;
    shutdown = s == "shutdown" ? True : False;
    if (i == "none")
        style = SmInteractStyleNone;
    else if (i == "errors")
        style = SmInteractStyleErrors;
    else if (i == "any")
        style = SmInteractStyleAny;
    else
        return false;
    return true;
}

void runCommand(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "quit") {
        manager.quit = true;
        return;
    }
    if (!manager.client) {
        report("error no client");
        return;
    }
    if (verb == "save") {
        int type = 0, style = 0;
        Bool shutdown = False;
        if (!parseSave(in, type, shutdown, style)) {
            report("error bad command: %s", line.c_str());
            return;
        }
        if (manager.saving) {
            report("error busy");
            return;
        }
        manager.saving = true;
        manager.shuttingDown = shutdown;
        manager.cancelled = false;
        SmsSaveYourself(manager.client, type, shutdown, style, False);
        report("sent save-yourself %s", line.substr(5).c_str());
    } else if (verb == "die") {
        SmsDie(manager.client);
        report("sent die");
    } else {
        report("error bad command: %s", line.c_str());
    }
}

bool readCommands(std::string& pending) {
    char buf[512];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0)
        return errno == EINTR;
    if (n == 0)
        return false;
    pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, eol);
        pending.erase(0, eol + 1);
        if (!line.empty())
            runCommand(line);
    }
    return true;
}

// --- set-up and loop -----------------------------------------------------------------------

bool listenLocally() {
    int& count = manager.transportCount;
    IceListenObj*& all = manager.transports;
    char error[256] = {};
    if (!IceListenForConnections(&count, &all, sizeof error, error)) {
        report("error listen: %s", error);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        CString where(IceGetListenConnectionString(all[i]));
        if (std::string_view(where.get()).starts_with("local/")) {
            IceSetHostBasedAuthProc(all[i], acceptHost);
            manager.listeners.push_back(all[i]);
        } else {
            // libICE opens every transport (TCP too) and offers no way to skip one;
            // shutting a listening socket down makes Linux stop accepting on it.
            ::shutdown(IceGetListenConnectionNumber(all[i]), SHUT_RDWR);
        }
    }
    if (manager.listeners.empty()) {
        report("error no local transport");
        return false;
    }
    CString ids(IceComposeNetworkIdList(static_cast<int>(manager.listeners.size()),
                                        manager.listeners.data()));
    report("listening %s", ids.get());
    return true;
}

void serviceConnection(IceConn ice) {
    const IceProcessMessagesStatus status = IceProcessMessages(ice, nullptr, nullptr);
    if (status == IceProcessMessagesConnectionClosed)
        return; // already freed by the library
    if (status == IceProcessMessagesIOError || IceConnectionStatus(ice) == IceConnectRejected) {
        if (manager.client && SmsGetIceConnection(manager.client) == ice) {
            dropClient();
            report("connection-lost");
        } else {
            closeIce(ice);
        }
    }
}

} // namespace

int main() {
    IceSetIOErrorHandler(onIoError);
    IceSetErrorHandler(onIceError);
    SmsSetErrorHandler(onSmsError);
    char error[256] = {};
    if (!SmsInitialize("Quorvane", "test", newClient, nullptr, acceptHost, sizeof error, error)) {
        report("error initialize: %s", error);
        return 1;
    }
    if (!IceAddConnectionWatch(watchConnection, nullptr))
        return 1;
    if (!listenLocally()) {
        if (manager.transports)
            IceFreeListenObjs(manager.transportCount, manager.transports);
        return 1;
    }

    // A terminating signal ends the loop like "quit", so the socket file is removed.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stopSignals, sig);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signals = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);

    std::string pending;
    bool input = true;
    while (!manager.quit && input) {
        std::vector<pollfd> fds;
        fds.push_back({signals, POLLIN, 0});
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (IceListenObj l : manager.listeners)
            fds.push_back({IceGetListenConnectionNumber(l), POLLIN, 0});
        const std::vector<IceConn> connections = manager.connections;
        for (IceConn c : connections)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        std::size_t at = 1;
        if (fds[at++].revents)
            input = readCommands(pending);
        for (IceListenObj l : manager.listeners) {
            if (fds[at++].revents & POLLIN) {
                IceAcceptStatus accepted;
                if (!IceAcceptConnection(l, &accepted))
                    report("error accept %d", static_cast<int>(accepted));
            }
        }
        for (IceConn c : connections) {
            // A callback may have closed a connection seen earlier in this round.
            if (fds[at++].revents &&
                std::ranges::find(manager.connections, c) != manager.connections.end())
                serviceConnection(c);
        }
    }
    dropClient();
    // Freeing the transports also removes the socket file.
    if (manager.transports)
        IceFreeListenObjs(manager.transportCount, manager.transports);
    return 0;
}
