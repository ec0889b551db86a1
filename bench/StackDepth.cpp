#include "Figures.h"
#include "Harness.h"

#include "runtime/Runtime.h"
#include "windows/CallingProcedures.h"
#include "windows/ChangeTabs.h"
#include "windows/Prettier.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <memory>

namespace bench {

namespace {

// How a procedure thread's stack is found and measured: the probe procedure paints the unused
// part of its own stack below its frame with a pattern, runs the real window procedure, and
// afterwards looks for the deepest byte that no longer holds the pattern.
constexpr unsigned char Pattern = 0xA5;
constexpr std::size_t Budget = 25000;

struct StackUse {
    void (*procedure)() = nullptr;
    std::size_t blockBytes = 0; // the thread's stack as the system reports it
    std::size_t guardBytes = 0;
    std::size_t aboveProbe = 0; // thread start, runtime wrapper and TLS above the probe
    std::size_t usedBytes = 0;  // used by the window procedure below the probe's frame
    std::size_t paintedBytes = 0;
    bool reachedPaintEdge = false;
    std::atomic<bool> done{false};
};

StackUse* measuring = nullptr;

// Paints [from, own frame - margin): nothing below this function's own frame is in use.
__attribute__((noinline)) unsigned char* paintBelowHere(unsigned char* from) {
    auto* here = static_cast<unsigned char*>(__builtin_frame_address(0));
    unsigned char* to = here - 512; // this frame, its calls and the red zone stay clear
    for (volatile unsigned char* p = from; p < to; ++p)
        *p = Pattern;
    return to;
}

void probe() {
    StackUse& use = *measuring;
    pthread_attr_t attributes;
    void* address = nullptr;
    std::size_t size = 0;
    std::size_t guard = 0;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstack(&attributes, &address, &size);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
    auto* low = static_cast<unsigned char*>(address);
    unsigned char* high = low + size;
    auto* frame = static_cast<unsigned char*>(__builtin_frame_address(0));
    // Keep off the lowest page whether or not the reported range includes the guard.
    unsigned char* from = low + guard;
    unsigned char* to = paintBelowHere(from);

    use.procedure();

    unsigned char* deepest = from;
    while (deepest < to && *deepest == Pattern)
        ++deepest;
    use.blockBytes = size;
    use.guardBytes = guard;
    use.aboveProbe = static_cast<std::size_t>(high - frame);
    use.usedBytes = static_cast<std::size_t>(frame - deepest);
    use.paintedBytes = static_cast<std::size_t>(to - from);
    use.reachedPaintEdge = deepest == from;
    use.done = true;
}

QWidget* windowTitled(const QString& title) {
    const std::vector<QWidget*> found = visibleTopLevels(title);
    return found.empty() ? nullptr : found.front();
}

QMessageBox* messageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

void press(QWidget* widget, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

QListWidget* list(const QString& title, int index) {
    QWidget* window = windowTitled(title);
    const QList<QListWidget*> lists =
        window ? window->findChildren<QListWidget*>() : QList<QListWidget*>();
    return index < lists.size() ? lists[index] : nullptr;
}

QPushButton* closeButton(const QString& title) {
    QWidget* window = windowTitled(title);
    return window ? window->findChild<QPushButton*>() : nullptr;
}

// A step does something to the window, then waits for its condition (and a little more, so
// that the procedure thread has reacted before the next one).
struct Step {
    std::function<void()> act;
    std::function<bool()> until;
};

void runSteps(std::shared_ptr<std::vector<Step>> steps, std::size_t i, std::function<void()> then) {
    if (i == steps->size()) {
        then();
        return;
    }
    (*steps)[i].act();
    whenTrue((*steps)[i].until,
             [steps, i, then] { after(30, [steps, i, then] { runSteps(steps, i + 1, then); }); });
}

std::vector<Step> exercise(const QString& title, bool actions) {
    auto always = [] { return true; };
    auto noBox = [] { return messageBox() == nullptr; };
    std::vector<Step> steps;
    steps.push_back({[] {},
                     [title] {
                         QListWidget* first = list(title, 0);
                         return first && qobject_cast<QListWidget*>(first->window()->focusWidget());
                     }});
    for (int i = 0; i < 3; ++i)
        steps.push_back({[title] { press(list(title, 0), Qt::Key_Down); }, always});
    if (!actions) {
        steps.push_back(
            {[title] { windowTitled(title)->findChild<QCheckBox*>()->click(); }, always});
    } else {
        // Each action of the second list announces itself in a box; OK hands the focus back.
        for (int i = 0; i < 5; ++i) {
            steps.push_back({[title] { press(list(title, 1), Qt::Key_Down); },
                             [] { return messageBox() != nullptr; }});
            steps.push_back({[] { messageBox()->defaultButton()->click(); }, noBox});
        }
    }
    steps.push_back({[title] { closeButton(title)->click(); },
                     [title] { return windowTitled(title) == nullptr; }});
    return steps;
}

struct Subject {
    const char* name;
    void (*procedure)();
    QString title;
    bool actions;
};

} // namespace

int stackDepth() {
    static const Subject subjects[] = {
        {"ChangeTabs", &windows::ChangeTabs, QStringLiteral("Tabs ..."), false},
        {"CallingProcedures", &windows::CallingProcedures, QStringLiteral("Call procedures"), true},
        {"Prettier", &windows::Prettier, QStringLiteral("Aesthetics"), true},
    };
    auto results = std::make_shared<std::vector<std::unique_ptr<StackUse>>>();
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [results, next](std::size_t i) {
        if (i == std::size(subjects)) {
            frameWindow()->close();
            return;
        }
        results->push_back(std::make_unique<StackUse>());
        measuring = results->back().get();
        measuring->procedure = subjects[i].procedure;
        if (!rt::startProcedure(&probe, Budget))
            fail("could not start a procedure thread");
        auto steps =
            std::make_shared<std::vector<Step>>(exercise(subjects[i].title, subjects[i].actions));
        runSteps(steps, 0, [results, next, i] {
            whenTrue([results] { return results->back()->done.load(); },
                     [next, i] { (*next)(i + 1); });
        });
    };
    const int result = runProgram([next](QMainWindow&) { (*next)(0); });
    for (std::size_t i = 0; i < results->size(); ++i) {
        const StackUse& use = *(*results)[i];
        Report report;
        report.text("figure", "stack");
        report.text("procedure", subjects[i].name);
        report.number("budget", Budget);
        report.number("used", static_cast<double>(use.usedBytes));
        report.number("above_probe", static_cast<double>(use.aboveProbe));
        report.number("block", static_cast<double>(use.blockBytes));
        report.number("guard", static_cast<double>(use.guardBytes));
        report.number("painted", static_cast<double>(use.paintedBytes));
        report.number("reached_paint_edge", use.reachedPaintEdge ? 1 : 0);
        report.write();
    }
    *next = nullptr; // breaks the cycle
    return result;
}

} // namespace bench
