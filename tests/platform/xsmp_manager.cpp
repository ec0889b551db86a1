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

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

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

Manager manager;

void closeIce(IceConn ice) {
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
}

void dropClient() {
    if (!manager.client)
        return;
    IceConn ice = SmsGetIceConnection(manager.client);
    SmsCleanUp(manager.client);
    manager.client = nullptr;
    manager.saving = false;
    closeIce(ice);
}

// --- callbacks from the client ------------------------------------------------------------

Status registerClient(SmsConn conn, SmPointer, char* previousId) {
    const bool fresh = previousId == nullptr;
    std::free(previousId);
    CString id(SmsGenerateClientID(conn));
    if (!id) {
        // Local connections may have no network address to build the id from.
        std::string fallback = "1Lquorvane-test-" + std::to_string(::getpid());
        id.reset(::strdup(fallback.c_str()));
    }
    if (!SmsRegisterClientReply(conn, id.get()))
        return 0;
    report("registered %s", id.get());
    if (fresh) {
        // A newly registered client gets its initial save at once.
        manager.saving = true;
        manager.shuttingDown = false;
        manager.cancelled = false;
        SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
        report("sent save-yourself local checkpoint none");
    }
    return 1;
}

void interactRequest(SmsConn conn, SmPointer, int dialogType) {
    report("interact-request %s", dialogType == SmDialogError ? "errors" : "normal");
    SmsInteract(conn);
    report("sent interact");
}

void interactDone(SmsConn conn, SmPointer, Bool cancelShutdown) {
    report("interact-done cancel-shutdown=%d", cancelShutdown ? 1 : 0);
    if (cancelShutdown && manager.shuttingDown) {
        manager.cancelled = true;
        SmsShutdownCancelled(conn);
        report("sent shutdown-cancelled");
    }
}

void saveYourselfRequest(SmsConn, SmPointer, int, Bool shutdown, int, Bool, Bool global) {
    report("save-yourself-request shutdown=%d global=%d", shutdown ? 1 : 0, global ? 1 : 0);
}

void phase2Request(SmsConn conn, SmPointer) {
    report("phase2-request");
    SmsSaveYourselfPhase2(conn);
    report("sent save-yourself-phase2");
}

void saveYourselfDone(SmsConn conn, SmPointer, Bool success) {
    report("save-yourself-done success=%d", success ? 1 : 0);
    const bool checkpoint = !manager.shuttingDown;
    manager.saving = false;
    manager.shuttingDown = false;
    if (checkpoint) {
        SmsSaveComplete(conn);
        report("sent save-complete");
    }
}

void closeConnection(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    if (conn == manager.client)
        dropClient();
    report("closed");
}

std::string propertyValues(const SmProp& prop) {
    std::string out;
    for (int i = 0; i < prop.num_vals; ++i) {
        const SmPropValue& v = prop.vals[i];
        if (i)
            out += ' ';
        if (std::strcmp(prop.type, SmCARD8) == 0 && v.length >= 1)
            out += std::to_string(*static_cast<const unsigned char*>(v.value));
        else
            out.append(static_cast<const char*>(v.value), static_cast<std::size_t>(v.length));
    }
    return out;
}

void setProperties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i) {
        report("property %s %s", props[i]->name, propertyValues(*props[i]).c_str());
        SmFreeProperty(props[i]);
    }
    std::free(props);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn conn, SmPointer) {
    SmsReturnProperties(conn, 0, nullptr);
}

Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char** failure) {
    if (manager.client) {
        *failure = ::strdup("this session manager serves one client");
        return 0;
    }
    manager.client = conn;
    *cb = {};
    cb->register_client.callback = registerClient;
    cb->interact_request.callback = interactRequest;
    cb->interact_done.callback = interactDone;
    cb->save_yourself_request.callback = saveYourselfRequest;
    cb->save_yourself_phase2_request.callback = phase2Request;
    cb->save_yourself_done.callback = saveYourselfDone;
    cb->close_connection.callback = closeConnection;
    cb->set_properties.callback = setProperties;
    cb->delete_properties.callback = deleteProperties;
    cb->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
}

// Only local-socket clients can reach us, so no authentication is asked for. (The library
// frees the name.)
Bool acceptHost(char*) {
    return True;
}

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
