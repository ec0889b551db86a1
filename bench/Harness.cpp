#include "Harness.h"

#include "app/Program.h"
#include "app/Services.h"
#include "app/ThreadValues.h"
#include "runtime/Runtime.h"
#include "windows/Main.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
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

#include <unistd.h>

namespace bench {

namespace {

std::function<void(QMainWindow&)> pendingDriver;
Clock::time_point bodyReturned;
Clock::time_point shutdownDone;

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
    std::string why;
    if (!rt::initialize("quorvane", why))
        fail(why.c_str());
    pendingDriver = std::move(driver);
    {
        app::ProcessServices services;
        app::CreateThreadValues();
        rt::setThreadHooks({&app::CreateThreadValues, &app::ReleaseThreadValues});
        QTimer::singleShot(0, [] { startDriverWhenFrameIsUp(); });
        app::ProgramBody(&windows::Main);
        bodyReturned = Clock::now();
        rt::shutdown();
        shutdownDone = Clock::now();
        app::ReleaseThreadValues();
    }
    return 0;
}

Clock::time_point bodyReturnedAt() {
    return bodyReturned;
}

Clock::time_point shutdownDoneAt() {
    return shutdownDone;
}

QMainWindow* frameWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(widget))
            if (frame->windowTitle() == QLatin1String("Orvella Demo APP"))
                return frame;
    return nullptr;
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
    std::_Exit(3);
}

std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

double quantile(std::vector<double> values, double q) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const auto above = std::min(below + 1, values.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * fraction;
}

void Report::number(const std::string& key, double value) {
    std::ostringstream out;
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

void Report::write() const {
    std::ostringstream line;
    line << '{';
    for (std::size_t i = 0; i < fields_.size(); ++i)
        line << (i ? ", " : "") << fields_[i];
    line << "}\n";
    if (const char* path = std::getenv("QV_BENCH_OUT"); path && *path) {
        std::ofstream(path, std::ios::app) << line.str();
    } else {
        std::cout << line.str() << std::flush;
    }
}

} // namespace bench
