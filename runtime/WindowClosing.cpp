#include "runtime/WindowHost.h"

#include "runtime/Desktop.h"
#include "runtime/GuiCall.h"
#include "runtime/MessageBox.h"

#include <QApplication>
#include <QEventLoop>

namespace rt {

void WindowHost::showMessageBox(const QString& text, std::function<void()> closed) {
    core_->blocked = true;
    emit blockedChanged();
    QPointer<WindowHost> self(this);
    auto* box = new MessageBox(text, top_, [self, closed = std::move(closed)] {
        if (self) {
            self->core_->blocked = false;
            emit self->blockedChanged();
        }
        closed();
    });
    box->show();
}

bool WindowHost::closeRequestGranted() {
    return isFrame() ? closeOwnedWindows() : true;
}

bool WindowHost::closeOwnedWindows() {
    for (;;) {
        const QList<WindowHost*> open = Desktop::instance().ownedNewestFirst();
        if (open.isEmpty())
            return true;
        WindowHost* target = nullptr;
        for (WindowHost* host : open)
            if (!host->core().blocked) {
                target = host;
                break;
            }
        if (!target) {
            QApplication::beep();
            return false;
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
