#include "runtime/WindowHost.h"

#include "runtime/Desktop.h"
#include "runtime/GuiCall.h"
#include "runtime/MessageBox.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

namespace rt {

namespace {

// Marks the frame's closing for as long as it runs, however it ends.
class FrameClosing {
public:
    explicit FrameClosing(QEventLoop& loop) {
        Desktop::instance().setFrameClosing(true);
        Desktop::instance().setChangeWaiter(&loop);
    }
    ~FrameClosing() {
        Desktop::instance().setChangeWaiter(nullptr);
        Desktop::instance().setFrameClosing(false);
    }
    FrameClosing(const FrameClosing&) = delete;
    FrameClosing& operator=(const FrameClosing&) = delete;
};

} // namespace

void WindowHost::showMessageBox(const QString& text, std::function<void()> closed) {
    // While the program is closing nobody would be there to answer: it counts as OK at once.
    if (Desktop::instance().frameClosing()) {
        closed();
        return;
    }
    QPointer<WindowHost> self(this);
    auto* box = new MessageBox(text, top_, [self, closed = std::move(closed)] {
        if (self)
            self->setModal(nullptr);
        closed();
    });
    setModal(box);
    box->show();
}

void WindowHost::setModal(QWidget* modal) {
    modal_ = modal;
    // An owned window is disabled by its box; the frame keeps its widget enabled, since that
    // would disable the owned windows too, and only its own contents take no input.
    if (auto* frame = qobject_cast<QMainWindow*>(top_.data()))
        for (QWidget* part : {static_cast<QWidget*>(frame->menuBar()), frame->centralWidget(),
                              static_cast<QWidget*>(frame->statusBar())})
            if (part)
                part->setEnabled(!modal);
    core_->blocked = modal != nullptr;
    emit blockedChanged();
    Desktop::instance().changed();
}

void WindowHost::bringModalForward() {
    // Queued: the window manager is still busy activating the window itself.
    QPointer<QWidget> modal = modal_;
    QMetaObject::invokeMethod(
        modal,
        [modal] {
            if (modal && modal->isVisible()) {
                modal->raise();
                modal->activateWindow();
            }
        },
        Qt::QueuedConnection);
}

bool WindowHost::closeRequestGranted() {
    return isFrame() ? closeOwnedWindows() : true;
}

bool WindowHost::closeOwnedWindows() {
    Desktop& desktop = Desktop::instance();
    QEventLoop changes; // woken by every window opened or gone, box, and thread ended
    const FrameClosing closing(changes);
    for (;;) {
        // A procedure started just before the close may not have opened its window yet, and
        // one whose window has gone may still be saving: the frame waits for every one.
        const int open = desktop.ownedCount();
        const int running = runningProcedures();
        if (open == 0 && running == 0)
            return true;
        WindowHost* target = desktop.newestUnblocked();
        if (!target) {
            if (running <= open) {
                QApplication::beep(); // every window left waits for its box
                return false;
            }
            detail::runLoop(changes);
            continue;
        }
        // Wait for the window to close on its own thread, running the GUI meanwhile.
        QPointer<WindowHost> guard(target);
        QEventLoop loop;
        bool refused = false;
        const auto wake = [&loop] { detail::wakeLoop(&loop); };
        const QMetaObject::Connection connections[] = {
            connect(target, &WindowHost::discarded, &loop, wake),
            connect(target, &WindowHost::blockedChanged, &loop, wake),
            connect(target, &QObject::destroyed, &loop, wake),
            connect(target, &WindowHost::closeRefused, &loop,
                    [&] {
                        refused = true;
                        wake();
                    }),
        };
        target->report(Event::CloseDown);
        while (guard && guard->isOpen() && !guard->core().blocked && !refused)
            detail::runLoop(loop);
        for (const QMetaObject::Connection& connection : connections)
            disconnect(connection);
        if (refused)
            return false;
    }
}

} // namespace rt
