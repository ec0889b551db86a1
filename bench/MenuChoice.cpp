/*
 * Times how long a window takes to show when opened by its menu command, next to the same widgets
 * built directly, and reports both series and their ratio. The run is a chain of callbacks:
 * nextPair() starts a trial, the watcher's callback records its time, and closeAll() clears the
 * window away before the next trial begins.
 */
#include "BareWindow.h"
#include "Figures.h"
#include "Harness.h"
#include "ShownWatcher.h"

#include "runtime/Runtime.h"
#include "windows/ChangeTabs.h"

#include <QAction>
#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace bench {

namespace {

const QString TabsTitle = QStringLiteral("Tabs ...");

struct MenuChoiceRun {
    QMainWindow* frame = nullptr;
    ShownWatcher watcher;
    int warmups = 0;
    int runs = 0;
    int pair = 0;
    std::vector<double> program;
    std::vector<double> baseline;

    // One opening: the real menu command, or the same widgets built directly.
    void open(bool real, std::function<void(double)> done) {
        const Clock::time_point start = Clock::now();
        // Armed before the window is opened, because the watcher ignores events while it is not
        // armed.
        watcher.arm(TabsTitle,
                    [start, done](Clock::time_point shown) { done(millisSince(start, shown)); });
        if (real)
            menuCommand(*frame, QStringLiteral("Changing Tabs"))->trigger();
        else
            openBareWindow(windows::ChangeTabsDefinition(), frame);
    }

    // Closes the window again and waits until the frame is back to where it started.
    void closeAll(std::function<void()> then) {
        for (QWidget* window : visibleTopLevels(TabsTitle))
            window->close();
        whenTrue(
            [this] {
                return visibleTopLevels(TabsTitle).empty() && rt::runningProcedures() == 0 &&
                       frame->isActiveWindow();
            },
            [then] { after(50, then); }, 20000, 2);
    }

    void trial(bool real, std::function<void()> then) {
        open(real, [this, real, then](double ms) {
            // With warmups 2 and runs 3, pairs 0 and 1 are run but dropped, and pairs 2 to 4 are
            // kept.
            if (pair >= warmups)
                (real ? program : baseline).push_back(ms);
            closeAll(then);
        });
    }

    // A pair runs both kinds, the order swapped each time so that neither always goes first.
    void nextPair() {
        if (pair >= warmups + runs) {
            finish();
            return;
        }
        const bool realFirst = pair % 2 == 0;
        trial(realFirst, [this, realFirst] {
            trial(!realFirst, [this] {
                // Counted only after both trials, so the two kinds are recorded or dropped
                // together.
                ++pair;
                nextPair();
            });
        });
    }

    void finish() {
        std::vector<double> ratio;
        // Index i is the same pair in both vectors, whichever kind went first.
        for (std::size_t i = 0; i < program.size(); ++i)
            ratio.push_back(program[i] / baseline[i]);
        Report report;
        report.text("figure", "menu_choice");
        report.series("program_ms", program);
        report.series("baseline_ms", baseline);
        report.series("ratio", ratio);
        report.write();
        frame->close();
    }
};

} // namespace

int menuChoice(int warmups, int runs) {
    // The callbacks hold a bare `this`, so this pointer keeps the run alive until runProgram()
    // returns.
    auto run = std::make_shared<MenuChoiceRun>();
    run->warmups = warmups;
    run->runs = runs;
    const int result = runProgram([run](QMainWindow& frame) {
        run->frame = &frame;
        run->nextPair();
    });
    return result;
}

} // namespace bench
