#pragma once

// What every in-process figure shares: the real program body with a driver on the GUI thread,
// non-blocking waits (the frame's procedure runs on the GUI thread too, so a driver must never
// sit in a nested loop while the frame has work to do), and plain numbers out.

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QWidget;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double millisSince(Clock::time_point start, Clock::time_point end = Clock::now()) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Runs the program's real start-up, body and shutdown with `driver` called on the GUI thread
// once the frame is shown and active. The driver ends the run by closing the frame.
int runProgram(std::function<void(QMainWindow& frame)> driver);

QMainWindow* frameWindow();
QAction* menuCommand(QMainWindow& frame, const QString& text);
QAction* menuItem(QMainWindow& frame, const QString& menu, const QString& text);
std::vector<QWidget*> visibleTopLevels(const QString& title);

// Calls `then` on the GUI thread once `done` holds, checking every `intervalMs` between events;
// gives up with a message and exit code 3 after `timeoutMs`.
void whenTrue(std::function<bool()> done, std::function<void()> then, int timeoutMs = 20000,
              int intervalMs = 1);
void after(int ms, std::function<void()> then);
[[noreturn]] void fail(const std::string& why);

// Resident set size of this process, from /proc/self/statm.
std::int64_t residentBytes();

// Order statistics of a sample (sorted copy); q in [0, 1].
double quantile(std::vector<double> values, double q);

// A flat JSON object, written as one line to the file named by $QV_BENCH_OUT (else stdout).
class Report {
public:
    void number(const std::string& key, double value);
    void series(const std::string& key, const std::vector<double>& values);
    void text(const std::string& key, const std::string& value);
    void write() const;
    std::string line() const; // the JSON object, without a line break

private:
    std::vector<std::string> fields_;
};

// Runs `figure` in a child process and writes its report, to which this process adds
// "exit_ms": the time from the child's noteExitStart() to the end of the child process (its
// exit code collected). The child hands its report over with holdReport().
int timedToProcessEnd(const std::function<int()>& figure);
void holdReport(const Report& report);
void noteExitStart(Clock::time_point when);

} // namespace bench
