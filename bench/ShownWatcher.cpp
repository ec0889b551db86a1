/*
 * Calls back once, with the time, when a window of the armed title has been exposed and one of its
 * lists has gained focus. eventFilter() notes the two events in either order and queues check(),
 * which fires only when both are there. After that, events are ignored until the next arm().
 */
#include "ShownWatcher.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QWindow>

namespace bench {

ShownWatcher::ShownWatcher() = default;

ShownWatcher::~ShownWatcher() {
    if (installed_ && qApp)
        qApp->removeEventFilter(this);
}

void ShownWatcher::arm(const QString& title, std::function<void(Clock::time_point)> shown) {
    if (!installed_) {
        qApp->installEventFilter(this);
        installed_ = true;
    }
    title_ = title;
    shown_ = std::move(shown);
    armed_ = true;
    exposed_ = false;
    focused_ = false;
}

bool ShownWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (!armed_)
        return false;
    bool noted = false;
    if (event->type() == QEvent::FocusIn) {
        auto* list = qobject_cast<QListWidget*>(watched);
        if (list && list->window()->windowTitle() == title_)
            noted = focused_ = true;
    } else if (event->type() == QEvent::Expose) {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && window->isExposed() && window->title() == title_)
            noted = exposed_ = true;
    }
    // Checked once the event has been delivered: an expose paints and flushes on delivery.
    if (noted && !checkQueued_) {
        // Events noted before the queued check runs share that one check.
        checkQueued_ = true;
        QTimer::singleShot(0, this, [this] { check(); });
    }
    return false;
}

void ShownWatcher::check() {
    checkQueued_ = false;
    if (!armed_ || !exposed_ || !focused_)
        return;
    const Clock::time_point now = Clock::now();
    // Disarmed and emptied before the call, so that the callback can arm the watcher again without
    // losing the new state.
    armed_ = false;
    auto shown = std::move(shown_);
    shown(now);
}

} // namespace bench
