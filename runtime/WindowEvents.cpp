#include "runtime/WindowHost.h"

#include "runtime/Desktop.h"

#include <QEvent>

namespace rt {

bool WindowHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched != top_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        placementMayChange();
        // Owned windows read the frame's state: minimised along with it is not minimised.
        if (event->type() == QEvent::WindowStateChange && isFrame())
            for (WindowHost* owned : Desktop::instance().ownedNewestFirst())
                owned->placementMayChange();
        break;
    default:
        break;
    }
    switch (event->type()) {
    case QEvent::Close:
        // Every close request goes through the window's procedure; only it closes the window.
        // A window under its own message box takes no input, so a request meanwhile is dropped
        // rather than kept for when the box has gone.
        event->ignore();
        if (!core_->blocked)
            report(Event::CloseWindow);
        return true;
    case QEvent::WindowActivate:
        if (modal_)
            bringModalForward(); // as a platform's modal boxes do: the keys go to the box
        if (shown_)
            report(Event::GainFocus);
        break;
    case QEvent::WindowDeactivate:
        if (shown_)
            report(Event::LoseFocus);
        break;
    case QEvent::Move:
        if (event->spontaneous() && placeSettled())
            placeReported();
        if (shown_ && def_.immediateEvents)
            report(Event::Moved);
        break;
    case QEvent::Paint:
        // Once the paint is done: the look at the window's place need not hold up its paint.
        if ((!placeSettled_ || centredByGuess_) && !settleAfterPaint_) {
            settleAfterPaint_ = true;
            QMetaObject::invokeMethod(
                this, [this] { lookAtPlace(); }, Qt::QueuedConnection);
        }
        break;
    case QEvent::Resize:
        if (shown_ && def_.immediateEvents)
            report(Event::Sized);
        break;
    case QEvent::WindowStateChange:
        if (!isFrame())
            refuseFullScreen(top_);
        // Iconified where the window system had reported it before it was placed.
        if (!placeSettled_ && placeSettled())
            placeReported();
        if (placeWhenRestored_ && !(top_->windowState() & Qt::WindowMinimized))
            placedByManager();
        if (shown_ && def_.immediateEvents) {
            const Qt::WindowStates state = top_->windowState();
            if (state & Qt::WindowMinimized)
                report(Event::Iconized);
            else if (state & Qt::WindowMaximized)
                report(Event::Maximized);
            else
                report(Event::Restored);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace rt
