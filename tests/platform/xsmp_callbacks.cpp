// The session manager's side of XSMP: what it does when a client's messages arrive.

#include "xsmp_manager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace xsmp {

// Answers one XSMP client's messages through libSM and prints the protocol events on stdout for a
// driver to read. newClient admits a client, stores its connection in the shared manager and fills
// in the callback table, after which libSM calls the handlers as messages arrive. A save marks
// manager as saving, with or without shutdown, and saveYourselfDone uses that to choose its answer
// before clearing it. dropClient releases the session connection and then the ICE connection under
// it, which makes room for another client.
void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

Manager manager;

void closeIce(IceConn ice) {
    // With negotiation left on, IceCloseConnection could first ask the peer whether it agrees and
    // leave the connection open meanwhile.
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
}

void dropClient() {
    if (!manager.client)
        return;
    // Fetched first, because SmsCleanUp frees the SmsConn it is read from. SmsCleanUp does not
    // close the ICE connection, so that is done separately at the end.
    IceConn ice = SmsGetIceConnection(manager.client);
    SmsCleanUp(manager.client);
    // From here a repeated call returns at once, and newClient accepts the next client.
    manager.client = nullptr;
    manager.saving = false;
    closeIce(ice);
}

namespace {

Status registerClient(SmsConn conn, SmPointer, char* previousId) {
    // Noted before the free below. A client that brings an earlier id gets no initial save.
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
        // Marks this save as a checkpoint, so saveYourselfDone will answer it with save-complete.
        // Until then the driver's save command is refused as busy.
        manager.shuttingDown = false;
        manager.cancelled = false;
        SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
        report("sent save-yourself local checkpoint none");
    }
    return 1;
}

void interactRequest(SmsConn conn, SmPointer, int dialogType) {
    report("interact-request %s", dialogType == SmDialogError ? "errors" : "normal");
    // Granted at once: with a single client nobody else can hold the right to interact.
    SmsInteract(conn);
    report("sent interact");
}

void interactDone(SmsConn conn, SmPointer, Bool cancelShutdown) {
    report("interact-done cancel-shutdown=%d", cancelShutdown ? 1 : 0);
    // A cancel during a checkpoint is only reported. shuttingDown stays set here, so the
    // save-yourself-done that follows a cancelled shutdown gets no save-complete.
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
    // Must be read before shuttingDown is reset below.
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
    // dropClient frees conn, so nothing may use it afterwards.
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
        // A CARD8 is a raw byte and is printed as a number, so a byte of 3 gives "3". Other types
        // are appended by length, as they need not end in a null. Several values are joined by
        // spaces.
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
        // The callback owns the properties and the array holding them, so both are freed here.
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
    // Properties are printed but not stored, so the reply is an empty list.
    SmsReturnProperties(conn, 0, nullptr);
}

} // namespace

Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char** failure) {
    if (manager.client) {
        *failure = ::strdup("this session manager serves one client");
        return 0;
    }
    manager.client = conn;
    *cb = {};
    // The handlers reach their state through the global manager, so manager_data stays null. The
    // mask below has to name each callback set here.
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

} // namespace xsmp
