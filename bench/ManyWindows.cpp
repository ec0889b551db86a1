#include "BareWindow.h"
#include "Figures.h"
#include "Harness.h"
#include "LatencyProbe.h"

#include "runtime/Runtime.h"
#include "windows/ChangeTabs.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <memory>

namespace bench {

namespace {

const QString TabsTitle = QStringLiteral("Tabs ...");
constexpr int LatencySamples = 500;
constexpr int LatencyIntervalUs = 2000;

struct ManyWindowsRun {
    QMainWindow* frame = nullptr;
    std::unique_ptr<LatencyProbe> probe;
    int count = 0;
    bool bare = false;
    std::int64_t rssBefore = 0;
    std::int64_t rssAfter = 0;
    Clock::time_point openStart;
    Clock::time_point closeStart;
    double openMs = 0;
    std::vector<double> openingLatency;
    std::vector<double> idleLatency;

    // Open means on screen with its first field selected: the focus child of each window is
    // its list (only one of them can hold the keyboard focus itself).
    bool allOpen() const {
        const std::vector<QWidget*> open = visibleTopLevels(TabsTitle);
        if (static_cast<int>(open.size()) != count)
            return false;
        for (QWidget* window : open)
            if (!qobject_cast<QListWidget*>(window->focusWidget()))
                return false;
        return bare || rt::runningProcedures() == count;
    }

    void openBare(int i) {
        if (i == count)
            return;
        openBareWindow(windows::ChangeTabsDefinition(), frame);
        // One per turn of the event loop, as the real windows arrive.
        QTimer::singleShot(0, frame, [this, i] { openBare(i + 1); });
    }

    void start() {
        probe = std::make_unique<LatencyProbe>(frame->menuBar());
        rssBefore = residentBytes();
        probe->start(0, LatencyIntervalUs);
        openStart = Clock::now();
        if (bare) {
            openBare(0);
        } else {
            QAction* command = menuCommand(*frame, QStringLiteral("Changing Tabs"));
            for (int i = 0; i < count; ++i)
                command->trigger();
        }
        // Every look walks all widgets of the program: often enough to time the opening to
        // a few milliseconds, seldom enough not to load the GUI thread it measures.
        whenTrue([this] { return allOpen(); }, [this] { opened(); }, 120000, 10);
    }

    void opened() {
        openMs = millisSince(openStart);
        probe->stop();
        whenTrue([this] { return probe->finished(); },
                 [this] {
                     openingLatency = probe->latenciesMs();
                     after(500, [this] { measureIdle(); });
                 });
    }

    void measureIdle() {
        rssAfter = residentBytes();
        probe->start(LatencySamples, LatencyIntervalUs);
        whenTrue([this] { return probe->finished(); },
                 [this] {
                     idleLatency = probe->latenciesMs();
                     probe.reset();
                     closeStart = Clock::now();
                     frame->close();
                 });
    }

    void write() const {
        Report report;
        report.text("figure", bare ? "many_windows_bare" : "many_windows");
        report.number("count", count);
        report.number("open_ms", openMs);
        report.number("close_ms", millisSince(closeStart, bodyReturnedAt()));
        report.number("shutdown_ms", millisSince(closeStart, shutdownDoneAt()));
        report.number("rss_before", static_cast<double>(rssBefore));
        report.number("rss_after", static_cast<double>(rssAfter));
        report.number("bytes_per_window", static_cast<double>(rssAfter - rssBefore) / count);
        report.number("idle_latency_p50_ms", quantile(idleLatency, 0.5));
        report.number("idle_latency_p99_ms", quantile(idleLatency, 0.99));
        report.number("idle_latency_max_ms", quantile(idleLatency, 1.0));
        report.number("idle_latency_samples", static_cast<double>(idleLatency.size()));
        report.number("opening_latency_p50_ms", quantile(openingLatency, 0.5));
        report.number("opening_latency_p99_ms", quantile(openingLatency, 0.99));
        report.number("opening_latency_max_ms", quantile(openingLatency, 1.0));
        report.number("opening_latency_samples", static_cast<double>(openingLatency.size()));
        report.write();
    }
};

} // namespace

int manyWindows(int count, bool bare) {
    auto run = std::make_shared<ManyWindowsRun>();
    run->count = count;
    run->bare = bare;
    const int result = runProgram([run](QMainWindow& frame) {
        run->frame = &frame;
        run->start();
    });
    run->write();
    return result;
}

} // namespace bench
