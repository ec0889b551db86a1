// Starts a program, waits until its top-level window of the given title has been painted,
// then asks that window to close the way a window manager does (WM_DELETE_WINDOW) and waits
// for the process to end. So a program without options can be timed from exec to its first
// paint and on to its exit. "Painted" is the X DAMAGE extension's first report of drawing
// into the window itself, which the server sends only when the client has drawn there.
//
//   bench_launch_painted [--timeout SECONDS] [--report FILE] TITLE -- COMMAND [ARGS...]
//
// Exit status: the program's, 124 on timeout, 125 when the launcher itself could not start.
// With --report, appends "<ms to first paint> <ms to exit>" to FILE.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // windows come and go while we look at them
}

double millis(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string titleOf(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &rest, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

void askToClose(Display* display, Window window) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XFlush(display);
}

int usage() {
    std::fprintf(stderr, "usage: bench_launch_painted [--timeout S] [--report FILE] TITLE -- "
                         "COMMAND [ARGS...]\n");
    return 125;
}

} // namespace

int main(int argc, char** argv) {
    double timeout = 30;
    const char* reportPath = nullptr;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0 && argv[i][2]; i += 2) {
        if (i + 1 >= argc)
            return usage();
        if (std::strcmp(argv[i], "--timeout") == 0)
            timeout = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--report") == 0)
            reportPath = argv[i + 1];
        else
            return usage();
    }
    if (i + 2 >= argc || std::strcmp(argv[i + 1], "--") != 0)
        return usage();
    const std::string title = argv[i];
    char** command = argv + i + 2;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_launch_painted: cannot open the display\n");
        return 125;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "bench_launch_painted: the X server has no DAMAGE extension\n");
        return 125;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    // Every new top-level window is reported to us before it can be mapped, let alone drawn.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);

    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, nullptr);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0)
        return 125;
    if (child == 0) {
        sigprocmask(SIG_UNBLOCK, &childSignal, nullptr);
        execvp(command[0], command);
        std::fprintf(stderr, "bench_launch_painted: cannot run %s: %s\n", command[0],
                     std::strerror(errno));
        _exit(127);
    }

    const Clock::time_point deadline =
        start + std::chrono::milliseconds(static_cast<long>(timeout * 1000));
    Clock::time_point paintedAt{};
    bool painted = false;
    int status = 0;
    bool exited = false;
    while (!painted && !exited) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
                !event.xcreatewindow.override_redirect) {
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                if (titleOf(display, damage.drawable) == title) {
                    paintedAt = Clock::now();
                    painted = true;
                    askToClose(display, damage.drawable);
                    break;
                }
            }
        }
        if (painted)
            break;
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            std::fprintf(stderr, "bench_launch_painted: no paint of \"%s\" in time\n",
                         title.c_str());
            return 124;
        }
        pollfd x{ConnectionNumber(display), POLLIN, 0};
        poll(&x, 1, 5);
    }
    if (!exited) {
        // Wait for the end without polling: SIGCHLD is blocked, so it waits here for us.
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                std::fprintf(stderr, "bench_launch_painted: \"%s\" did not end in time\n",
                             title.c_str());
                return 124;
            }
            timespec wait{static_cast<time_t>(left.count() / 1000000000),
                          static_cast<long>(left.count() % 1000000000)};
            if (sigtimedwait(&childSignal, nullptr, &wait) == SIGCHLD &&
                waitpid(child, &status, WNOHANG) == child)
                break;
        }
    }
    const Clock::time_point end = Clock::now();
    XCloseDisplay(display);
    if (!painted) {
        std::fprintf(stderr, "bench_launch_painted: the program ended before it painted\n");
        return WIFEXITED(status) && WEXITSTATUS(status) ? WEXITSTATUS(status) : 1;
    }
    if (reportPath)
        if (FILE* report = std::fopen(reportPath, "a")) {
            std::fprintf(report, "%.3f %.3f\n", millis(start, paintedAt), millis(start, end));
            std::fclose(report);
        }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
