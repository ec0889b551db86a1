#include "runtime/ScreenReaderKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>

#include <memory>

namespace rt {

namespace {

// The menu whose window `window` is, while that menu is closed.
QMenu* closedMenu(QObject* window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window) {
            auto* menu = qobject_cast<QMenu*>(widget);
            return menu && !menu->isVisible() ? menu : nullptr;
        }
    return nullptr;
}

// Where the keys go now: the focus window, or, while the window system has not yet given the
// focus back after a menu closed, the window of the menu's owner.
QWindow* keysWindow(QMenu* closed) {
    if (QWindow* focus = QGuiApplication::focusWindow())
        return focus;
    QWidget* owner = closed->parentWidget();
    return owner ? owner->window()->windowHandle() : nullptr;
}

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
    case QEvent::KeyRelease:
    case QEvent::KeyPress:
        // A copy goes to the window its original went to. A menu that an earlier key closed
        // meanwhile would swallow it: it goes on to where the keys go now.
        if (QMenu* closed =
                watched->isWindowType() && !event->spontaneous() && QAccessible::isActive()
                    ? closedMenu(watched)
                    : nullptr) {
            if (QWindow* now = keysWindow(closed); now && now != watched) {
                const std::unique_ptr<QEvent> copy(event->clone());
                QCoreApplication::sendEvent(now, copy.get());
            }
            return true;
        }
        if (event->type() == QEvent::KeyRelease)
            break;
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
