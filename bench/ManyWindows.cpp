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
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <unordered_set>

namespace bench {

namespace {

const QString TabsTitle = QStringLiteral("Tabs ...");
constexpr int LatencySamples = 500;
constexpr int LatencyIntervalUs = 2000;

// Counts the windows of a title that have been exposed, which paints them, and how often one
// of them was activated.
class ExposeCounter final : public QObject {
public:
    ExposeCounter() { qApp->installEventFilter(this); }
    ~ExposeCounter() override { qApp->removeEventFilter(this); }
    std::size_t count() const { return painted_.size(); }
    int activations() const { return activations_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            if (auto* window = qobject_cast<QWindow*>(watched))
                if (window->isExposed() && window->title() == TabsTitle)
                    painted_.insert(window);
        } else if (event->type() == QEvent::WindowActivate) {
            if (auto* window = qobject_cast<QWidget*>(watched))
                if (window->isWindow() && window->windowTitle() == TabsTitle)
                    ++activations_;
        }
        return false;
    }

private:
    std::unordered_set<QObject*> painted_;
    int activations_ = 0;
};

struct ManyWindowsRun {
    std::unique_ptr<ExposeCounter> exposed;
    QMainWindow* frame = nullptr;
    std::unique_ptr<LatencyProbe> probe;
    int count = 0;
    Side side = Side::Program;
    bool bare = false;
    std::vector<QPointer<QWidget>> bareWindows; // oldest first
    std::int64_t rssBefore = 0;
    std::int64_t rssAfter = 0;
    Clock::time_point openStart;
    Clock::time_point closeStart;
    double openMs = 0;
    int activations = 0; // of the windows opened, until they all were
    std::vector<double> openingLatency;
    std::vector<double> idleLatency;

    // Open means painted on screen with its first field selected: the focus child of each
    // window is its list, and one of them is active with the keyboard focus in its list.
    bool allOpen() const {
        if (static_cast<int>(exposed->count()) < count)
            return false;
        const std::vector<QWidget*> open = visibleTopLevels(TabsTitle);
        if (static_cast<int>(open.size()) != count)
            return false;
        for (QWidget* window : open)
            if (!qobject_cast<QListWidget*>(window->focusWidget()))
                return false;
        const QWidget* active = QApplication::activeWindow();
        if (!active || active->windowTitle() != TabsTitle ||
            !qobject_cast<QListWidget*>(QApplication::focusWidget()))
            return false;
        return bare || rt::runningProcedures() == count;
    }

    void openBare(int i) {
        if (i == count)
            return;
        bareWindows.emplace_back(openBareWindow(windows::ChangeTabsDefinition(), frame));
        // One per turn of the event loop, as the real windows arrive.
        QTimer::singleShot(0, frame, [this, i] { openBare(i + 1); });
    }

    // Only the newest is activated: activating each in turn would end the same way, but
    // costs Qt a walk over all widgets and two windows' repaints every time.
    void openBareAtOnce() {
        for (int i = 0; i < count; ++i)
            bareWindows.emplace_back(
                openBareWindow(windows::ChangeTabsDefinition(), frame, i == count - 1));
    }

    void start() {
        probe = std::make_unique<LatencyProbe>(frame->menuBar());
        exposed = std::make_unique<ExposeCounter>();
        rssBefore = residentBytes();
        probe->start(0, LatencyIntervalUs);
        openStart = Clock::now();
        if (side == Side::BarePerTurn) {
            openBare(0);
        } else if (side == Side::BareAtOnce) {
            openBareAtOnce();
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
        activations = exposed->activations();
        probe->stop();
        exposed.reset();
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
                     exitProgram();
                 });
    }

    // File > Exit. The bare windows go first, newest first, as the program's own would.
    void exitProgram() {
        QAction* exit = menuItem(*frame, QStringLiteral("&File"), QStringLiteral("E&xit"));
        write();
        closeStart = Clock::now();
        noteExitStart(closeStart);
        for (auto it = bareWindows.rbegin(); it != bareWindows.rend(); ++it)
            delete it->data();
        bareWindows.clear();
        exit->trigger();
    }

    // Everything but the exit, which the process that started this one times to its end.
    void write() const {
        Report report;
        report.text("figure", side == Side::Program       ? "many_windows"
                              : side == Side::BarePerTurn ? "many_windows_bare"
                                                          : "many_windows_bare_all");
        report.number("count", count);
        report.number("open_ms", openMs);
        report.number("activations", activations);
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
        holdReport(report);
    }
};

} // namespace

int manyWindows(int count, Side side) {
    auto run = std::make_shared<ManyWindowsRun>();
    run->count = count;
    run->side = side;
    run->bare = side != Side::Program;
    return runProgram([run](QMainWindow& frame) {
        run->frame = &frame;
        run->start();
    });
}

} // namespace bench
