#include "runtime/ScreenReaderKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace rt {

namespace {

bool isAltOrMeta(const QEvent* event) {
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Alt || key == Qt::Key_Meta;
}

} // namespace

void ScreenReaderKeys::install(QObject* parent) {
    qApp->installEventFilter(new ScreenReaderKeys(parent));
}

bool ScreenReaderKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (!isAltOrMeta(event))
            break;
        // The original key's override comes straight from the window system; the bridge
        // holds back only presses and releases.
        if (event->spontaneous()) {
            altPressed_ = ++sequence_;
        } else if (copyOnItsWay_) {
            // Accepted, or it would still go on to the widget's window, the bar's toggle.
            copyOnItsWay_ = false;
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (!watched->isWindowType()) {
            copyOnItsWay_ = false; // the widget has its key: the override is behind us
            break;
        }
        // Only the bridge posts key presses to a window; the window system's are spontaneous.
        if (event->spontaneous() || !isAltOrMeta(event) || !QAccessible::isActive())
            break;
        if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) && menuShown_ > altPressed_)
            return true; // the Alt of a menu's access key, which opened this menu already
        copyOnItsWay_ = true;
        break;
    case QEvent::Show:
        if (qobject_cast<QMenu*>(watched))
            menuShown_ = ++sequence_;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace rt
