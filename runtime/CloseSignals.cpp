#include "runtime/CloseSignals.h"

#include "platform/ProfileFile.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace rt::detail {

namespace {

int pipeEnds[2] = {-1, -1};
bool watching = false;

void onSignal(int) {
    // Only async-signal-safe work here.
    const int saved = errno;
    // A thread waiting for another copy's lock on the settings file goes on now, so that the
    // close is not held up.
    platform::abandonProfileLockWaits();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

void catchCloseSignals() {
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // SIGHUP or SIGINT ignored by whoever started us (nohup, a background job of a
        // script) stays ignored; SIGTERM is always the way to close the program.
        struct sigaction inherited {};
        if (signal != SIGTERM && ::sigaction(signal, nullptr, &inherited) == 0 &&
            !(inherited.sa_flags & SA_SIGINFO) && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void closeOnSignals(void (*close)()) {
    catchCloseSignals();
    if (pipeEnds[0] < 0 || watching)
        return;
    watching = true;
    // A signal caught before is still in the pipe: it closes the program as soon as it runs.
    auto* notifier =
        new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close] {
        char bytes[64];
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        close();
    });
}

} // namespace rt::detail
