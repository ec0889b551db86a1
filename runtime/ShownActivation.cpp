#include "runtime/ShownActivation.h"

#include "runtime/GuiTasks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace rt {

namespace {

// However long the work keeps coming, a window shown meanwhile waits no longer than this.
constexpr int LongestWaitMs = 500;

QPointer<QWidget> pending; // the newest window shown while work was waiting
bool whenDone = false;     // its activation waits for the work to be done
bool timed = false;        // and for the longest wait

// Under X, Qt activates a window that is not mapped yet once the server reports it mapped, with
// a round trip to the server right then, ahead of the window's first exposure: the window
// manager, busy mapping it, holds up that first paint by about a millisecond. The program's
// first window (none of its windows is active yet) is activated once its first exposure has
// been painted instead. A window opened from another goes on being activated at once: the user
// may move on to another of the program's windows before a later activation.
class ActivationAfterExposure final : public QObject {
public:
    explicit ActivationAfterExposure(QWidget* window) : QObject(window), window_(window) {
        window->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // Queued: the exposure is painted first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (window_ && window_->isVisible())
                        window_->activateWindow();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

QPointer<ActivationAfterExposure> afterExposure; // a window's activation waiting for that

bool exposureFirst(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle && !handle->isExposed() && !(window->windowState() & Qt::WindowMinimized) &&
           !QGuiApplication::focusWindow() &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

// A window activated later goes before one whose activation still waits.
void activate(QWidget* window) {
    delete afterExposure.data();
    if (exposureFirst(window))
        afterExposure = new ActivationAfterExposure(window);
    else
        window->activateWindow();
}

void activatePending() {
    const QPointer<QWidget> window = std::exchange(pending, nullptr);
    if (window && window->isVisible())
        activate(window);
}

} // namespace

void activateShown(QWidget* window) {
    if (!detail::guiTasksWaiting()) {
        pending = nullptr; // a window shown later goes before one still waiting
        activate(window);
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
    delete afterExposure.data();
}

} // namespace rt
