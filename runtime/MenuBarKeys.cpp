#include "runtime/MenuBarKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

namespace rt {

MenuBarKeys::MenuBarKeys(QMenuBar* bar) : QObject(bar), bar_(bar) {
    bar->installEventFilter(this);
    bar->window()->installEventFilter(this);
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (watched == bar_ && key->key() == Qt::Key_Down && plain && bar_->hasFocus()) {
        // Qt opens a menu title on Down but does nothing for a command: choose it as Return does.
        if (QAction* active = bar_->activeAction(); active && !active->menu()) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(bar_, &enter);
            return true;
        }
    }
    // Keys the bar or another widget of the frame left unused come to the frame last.
    if (watched == bar_->window() && key->key() == Qt::Key_F10 && plain) {
        toggleKeyboardMode();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MenuBarKeys::toggleKeyboardMode() {
    // Qt's bar has no public way into its keyboard mode: it is given the Alt tap it watches for,
    // an Alt override that arms its toggle and the release that flips it. (A key event of Alt
    // made with no modifiers reports Alt held, as a real press does.)
    QWidget* frame = bar_->window();
    QKeyEvent arm(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &arm);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &release);
}

} // namespace rt
