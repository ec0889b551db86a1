#include "runtime/WindowHost.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>

namespace rt {

namespace {

// A menu entry is highlighted while a menu is open or the bar is in keyboard mode (Alt); the
// pointer merely over a bar title highlights nothing, yet Qt sends that title's tip too.
bool menuEntryHighlighted() {
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        return true;
    return qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr;
}

} // namespace

bool WindowHost::eventFilter(QObject* watched, QEvent* event) {
    // Esc or a click elsewhere ends the bar's keyboard mode without a tip of its own.
    if (event->type() == QEvent::FocusOut && statusTip_ && qobject_cast<QMenuBar*>(watched) &&
        !menuEntryHighlighted())
        statusTip_->clear();
    if (watched != top_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        // Every close request goes through the window's procedure; only it closes the window.
        // A window under its own message box takes no input, so a request meanwhile is dropped
        // rather than kept for when the box has gone.
        event->ignore();
        if (!core_->blocked)
            report(Event::CloseWindow);
        return true;
    case QEvent::StatusTip:
        if (statusTip_)
            statusTip_->setText(menuEntryHighlighted() ? static_cast<QStatusTipEvent*>(event)->tip()
                                                       : QString());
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
        if (awaitingPlace_ && event->spontaneous())
            placedByManager();
        if (shown_ && def_.immediateEvents)
            report(Event::Moved);
        break;
    case QEvent::Resize:
        if (shown_ && def_.immediateEvents)
            report(Event::Sized);
        break;
    case QEvent::WindowStateChange:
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
