#include "runtime/WindowHost.h"

#include "runtime/Desktop.h"
#include "runtime/GuiCall.h"
#include "runtime/MessageBox.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QEventLoop>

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
    setBlocked(true);
    QPointer<WindowHost> self(this);
    auto* box = new MessageBox(text, top_, [self, closed = std::move(closed)] {
        if (self)
            self->setBlocked(false);
        closed();
    });
    box->show();
}

void WindowHost::setBlocked(bool on) {
    core_->blocked = on;
    emit blockedChanged();
    Desktop::instance().changed();
}

bool WindowHost::closeRequestGranted() {
    return isFrame() ? closeOwnedWindows() : true;
}

bool WindowHost::closeOwnedWindows() {
    Desktop& desktop = Desktop::instance();
    QEventLoop changes; // woken by every window opened or gone, box, and thread ended
    const FrameClosing closing(changes);
    for (;;) {
        const QList<WindowHost*> open = desktop.ownedNewestFirst();
        // A procedure started just before the close may not have opened its window yet, and
        // one whose window has gone may still be saving: the frame waits for every one.
        const int running = runningProcedures();
        if (open.isEmpty() && running == 0)
            return true;
        WindowHost* target = nullptr;
        for (WindowHost* host : open)
            if (!host->core().blocked) {
                target = host;
                break;
            }
        if (!target) {
            if (running <= open.size()) {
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
