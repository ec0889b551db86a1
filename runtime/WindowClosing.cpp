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

#include <functional>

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

void WindowHost::askToClose() {
    {
        std::lock_guard lock(core_->closingMutex);
        core_->closingPlacement = std::pair{placement(), core_->placementChanges.load()};
    }
    report(Event::CloseDown);
}

bool WindowHost::closeRequestGranted() {
    return isFrame() ? closeOwnedWindows() : true;
}

bool WindowHost::closeOwnedWindows() {
    Desktop& desktop = Desktop::instance();
    QEventLoop changes; // woken by every window opened or gone, box, and thread ended
    const FrameClosing closing(changes);
    QObject asking;             // holds the connections to the windows asked; they end with it
    QPointer<WindowHost> asked; // asked to close and not gone yet
    bool refused = false;
    // The next window is asked as soon as the one before has gone, in the same turn: its
    // procedure then saves while the GUI thread tears down the widgets of the one before.
    std::function<void()> askNewest = [&] {
        asked = desktop.newestUnblocked();
        if (!asked)
            return;
        WindowHost* target = asked;
        connect(target, &WindowHost::discarded, &asking, [&, target] {
            if (asked == target)
                askNewest();
            desktop.changed();
        });
        connect(target, &WindowHost::closeRefused, &asking, [&] {
            refused = true;
            desktop.changed();
        });
        target->askToClose();
    };
    for (;;) {
        if (refused)
            return false;
        // One blocked by a box of its own meanwhile is skipped.
        if (asked && (!asked->isOpen() || asked->core().blocked))
            asked = nullptr;
        // A procedure started just before the close may not have opened its window yet, and
        // one whose window has gone may still be saving: the frame waits for every one.
        const int open = desktop.ownedCount();
        const int running = runningProcedures();
        if (open == 0 && running == 0)
            return true;
        if (!asked) {
            askNewest();
            if (!asked && running <= open) {
                QApplication::beep(); // every window left waits for its box
                return false;
            }
        }
        detail::runLoop(changes);
    }
}

} // namespace rt
