#include "runtime/MenuStatusText.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace rt {

MenuStatusText::MenuStatusText(QWidget* frame, QMenuBar* bar, QLabel* zone)
    : QObject(bar), frame_(frame), bar_(bar), zone_(zone) {
    frame->installEventFilter(this);
    bar->installEventFilter(this);
    for (QAction* action : bar->actions())
        if (action->menu())
            action->menu()->installEventFilter(this);
}

QString MenuStatusText::highlightedText() const {
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (!bar_->actions().contains(popup->menuAction()))
            return {}; // some other widget's menu
        if (QAction* item = popup->activeAction())
            return item->statusTip();
        // The pointer on no item of the open menu: its title stays highlighted.
        QAction* title = bar_->activeAction();
        return title ? title->statusTip() : QString();
    }
    // With no menu open the bar highlights a title only in its keyboard mode, when it has the
    // focus (which Qt's bar may keep after its keyboard mode has ended).
    QAction* active = bar_->activeAction();
    return active && barByKeys_ && bar_->hasFocus() ? active->statusTip() : QString();
}

void MenuStatusText::refreshSoon() {
    // Once Qt has finished the change in hand: a menu counts as open only after its show.
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPending_ = false;
            const QString text = highlightedText();
            if (zone_->text() != text)
                zone_->setText(text);
        },
        Qt::QueuedConnection);
}

bool MenuStatusText::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::StatusTip:
        if (watched != frame_)
            break;
        refreshSoon();
        return true; // not the status bar's own temporary message
    case QEvent::FocusIn:
    case QEvent::KeyPress:
    case QEvent::Hide: // Esc from a menu goes back to the bar's keyboard mode
        if (watched != frame_) {
            barByKeys_ = true;
            refreshSoon();
        }
        break;
    case QEvent::MouseMove:
        if (watched == bar_ && !QApplication::activePopupWidget())
            barByKeys_ = false;
        if (watched != frame_)
            refreshSoon();
        break;
    case QEvent::Show:
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (watched != frame_)
            refreshSoon();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace rt
