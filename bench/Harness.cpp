/*
 * Drives a real run of the program from inside and gets the figures out. runProgram parks the
 * driver in a file-level variable, and a polling timer hands it the main window once that is up;
 * from there drivers chain whenTrue and after callbacks instead of blocking. A Report collects
 * ready-formatted fields and either writes its line itself or, under timedToProcessEnd, goes
 * through a pipe to the parent process. There the order counts: holdReport first, noteExitStart
 * second, since the parent reads them as line one and line two.
 */
#include "Harness.h"

#include "app/Program.h"
#include "app/Services.h"
#include "app/ThreadValues.h"
#include "runtime/Runtime.h"
#include "windows/Main.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

std::function<void(QMainWindow&)> pendingDriver;
int reportPipe = -1; // in a child of timedToProcessEnd()

// A short write ends the run as failed, and so does a call outside a child, where reportPipe is
// still -1.
void sendLine(const std::string& text) {
    const std::string line = text + "\n";
    if (reportPipe < 0 ||
        ::write(reportPipe, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        fail("cannot hand the report over");
}

void startDriverWhenFrameIsUp() {
    whenTrue(
        [] {
            QMainWindow* frame = frameWindow();
            return frame && frame->isVisible() && frame->windowHandle() &&
                   frame->windowHandle()->isExposed() && frame->isActiveWindow();
        },
        [] {
            // Let the first paint and the window manager settle before anything is timed.
            after(200, [] {
                auto driver = std::move(pendingDriver);
                driver(*frameWindow());
            });
        },
        20000, 5);
}

} // namespace

int runProgram(std::function<void(QMainWindow&)> driver) {
    // The program's own steps (app::RunProgram), with a hook for the driver before the body.
    rt::initialize("quorvane");
    pendingDriver = std::move(driver);
    {
        app::ProcessServices services;
        app::CreateThreadValues();
        rt::setThreadHooks({&app::CreateThreadValues, &app::ReleaseThreadValues});
        // Only queued here: it runs once an event loop turns, so it has to be set up before
        // ProgramBody, which returns when the run is over.
        QTimer::singleShot(0, [] { startDriverWhenFrameIsUp(); });
        app::ProgramBody(&windows::Main);
        // The runtime stops first, then this thread's values go, and services is destroyed last,
        // at the closing brace.
        rt::shutdown();
        app::ReleaseThreadValues();
    }
    return 0;
}

// Null until the frame exists, which the start-up poll above relies on.
QMainWindow* frameWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(widget))
            if (frame->windowTitle() == QLatin1String("Orvella Demo APP"))
                return frame;
    return nullptr;
}

// Texts must match exactly, mnemonic ampersands included, as in "&File" and "E&xit".
QAction* menuItem(QMainWindow& frame, const QString& menu, const QString& text) {
    for (QAction* entry : frame.menuBar()->actions())
        if (entry->text() == menu && entry->menu())
            for (QAction* action : entry->menu()->actions())
                if (action->text() == text)
                    return action;
    fail("no menu item " + text.toStdString());
}

QAction* menuCommand(QMainWindow& frame, const QString& text) {
    for (QAction* action : frame.menuBar()->actions())
        if (action->text() == text)
            return action;
    fail("no menu command " + text.toStdString());
}

std::vector<QWidget*> visibleTopLevels(const QString& title) {
    std::vector<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == title)
            found.push_back(widget);
    return found;
}

void whenTrue(std::function<bool()> done, std::function<void()> then, int timeoutMs,
              int intervalMs) {
    // If the condition already holds, the callback runs inside this call, before whenTrue returns.
    if (done()) {
        then();
        return;
    }
    auto* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    const Clock::time_point start = Clock::now();
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, start, timeoutMs, done = std::move(done), then = std::move(then)] {
                         if (done()) {
                             // Stopped first, so no later tick can run the callback twice if it
                             // enters a nested event loop. deleteLater only queues the deletion,
                             // because this lambda and its captures belong to the timer's
                             // connection and must outlive the call below.
                             timer->stop();
                             timer->deleteLater();
                             then();
                         } else if (millisSince(start) > timeoutMs) {
                             fail("timed out waiting");
                         }
                     });
    timer->start(intervalMs);
}

void after(int ms, std::function<void()> then) {
    QTimer::singleShot(ms, Qt::PreciseTimer, qApp, std::move(then));
}

void fail(const std::string& why) {
    std::cerr << "bench: " << why << std::endl;
    // Skips destructors and exit handlers, so a stuck run cannot hang again in its tear-down.
    // Under timedToProcessEnd the parent sees the non-zero status and reports a failure.
    std::_Exit(3);
}

std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    // Both values count pages; the total size is read only to reach the resident count behind it.
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

double quantile(std::vector<double> values, double q) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    // Interpolates between neighbours: for 1, 2, 3, 10 and q 0.5 the position is 0.5 * 3 = 1.5,
    // halfway between 2 and 3, giving 2.5. At q 1 the upper index is capped to the last one.
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const auto above = std::min(below + 1, values.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * fraction;
}

void Report::number(const std::string& key, double value) {
    std::ostringstream out;
    // The default of six digits would turn a byte count like 123456789 into 1.23457e+08.
    out.precision(9);
    out << '"' << key << "\": " << value;
    fields_.push_back(out.str());
}

void Report::series(const std::string& key, const std::vector<double>& values) {
    std::ostringstream out;
    out.precision(9);
    out << '"' << key << "\": [";
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i ? ", " : "") << values[i];
    out << ']';
    fields_.push_back(out.str());
}

void Report::text(const std::string& key, const std::string& value) {
    fields_.push_back('"' + key + "\": \"" + value + '"');
}

std::string Report::line() const {
    std::ostringstream line;
    line << '{';
    for (std::size_t i = 0; i < fields_.size(); ++i)
        line << (i ? ", " : "") << fields_[i];
    line << '}';
    return line.str();
}

namespace {
void writeLine(const std::string& line) {
    if (const char* path = std::getenv("QV_BENCH_OUT"); path && *path) {
        std::ofstream(path, std::ios::app) << line << '\n';
    } else {
        std::cout << line << std::endl;
    }
}
} // namespace

void Report::write() const {
    writeLine(line());
}

int timedToProcessEnd(const std::function<int()>& figure) {
    int ends[2];
    // Close-on-exec keeps a program started by the child from holding the write end open and
    // delaying end of file here.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        fail("no pipe");
    const pid_t child = ::fork();
    if (child < 0)
        fail("no fork");
    if (child == 0) {
        ::close(ends[0]);
        reportPipe = ends[1];
        return figure(); // and on through the program's whole exit
    }
    ::close(ends[1]);
    std::string received;
    char buffer[4096];
    // Reads to end of file before waiting: with a report larger than the pipe's buffer, the child
    // would block in write while this process sat in waitpid.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const Clock::time_point ended = Clock::now();
    ::close(ends[0]);
    std::istringstream lines(received);
    std::string report;
    // Stays -1 when the child sent no second line, which the check below takes as a failure.
    long long exitStartNs = -1;
    std::getline(lines, report);
    lines >> exitStartNs;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.size() < 2 || exitStartNs < 0) {
        std::cerr << "bench: the measured process failed (status " << status << ")" << std::endl;
        return 1;
    }
    // The child's reading can be compared with ours because the steady clock on Linux is shared by
    // all processes.
    const Clock::time_point exitStart{std::chrono::nanoseconds(exitStartNs)};
    std::ostringstream exitMs;
    exitMs.precision(9);
    exitMs << millisSince(exitStart, ended);
    // Goes in before the closing brace: {"count": 5} becomes {"count": 5, "exit_ms": 12.5}.
    report.insert(report.size() - 1, ", \"exit_ms\": " + exitMs.str());
    writeLine(report);
    return 0;
}

void holdReport(const Report& report) {
    sendLine(report.line());
}

void noteExitStart(Clock::time_point when) {
    sendLine(std::to_string(
        std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count()));
}

} // namespace bench
