#include "runtime/ShownActivation.h"

#include "runtime/GuiTasks.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace rt {

namespace {

// However long the work keeps coming, a window shown meanwhile waits no longer than this.
constexpr int LongestWaitMs = 500;

QPointer<QWidget> pending; // the newest window shown while work was waiting
bool whenDone = false;     // its activation waits for the work to be done
bool timed = false;        // and for the longest wait

void activatePending() {
    const QPointer<QWidget> window = std::exchange(pending, nullptr);
    if (window && window->isVisible())
        window->activateWindow();
}

} // namespace

void activateShown(QWidget* window) {
    if (!detail::guiTasksWaiting()) {
        pending = nullptr; // a window shown later goes before one still waiting
        window->activateWindow();
        return;
    }
    pending = window;
    if (!whenDone) {
        whenDone = true;
        detail::whenGuiTasksDone([] {
            whenDone = false;
            activatePending();
        });
    }
    if (!timed) {
        timed = true;
        QTimer::singleShot(LongestWaitMs, QCoreApplication::instance(), [] {
            timed = false;
            activatePending();
        });
    }
}

void forgetShownActivation() {
    pending = nullptr;
}

} // namespace rt
