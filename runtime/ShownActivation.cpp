#include "runtime/ShownActivation.h"

#include "runtime/GuiTasks.h"

#include <QPointer>
#include <QWidget>

#include <utility>

namespace rt {

namespace {

QPointer<QWidget> pending; // the newest window shown while work was waiting
bool scheduled = false;

void activatePending() {
    scheduled = false;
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
    if (!scheduled) {
        scheduled = true;
        detail::whenGuiTasksDone(&activatePending);
    }
}

} // namespace rt
