#include "runtime/MessageBox.h"

#include "runtime/Desktop.h"
#include "runtime/ShownActivation.h"
#include "runtime/WindowHost.h"

#include "platform/WindowActivation.h"
#ifndef _WIN32
#include "platform/WindowManager.h"
#endif

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <memory>
#include <vector>

namespace rt {

MessageBox::MessageBox(const QString& text, QWidget* window, std::function<void()> closed)
    : QMessageBox(nullptr), window_(window), closed_(std::move(closed)) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Qt never lets a window title be empty (it falls back to the program's name), so the
    // nearest to no title is a single blank.
    setWindowTitle(QStringLiteral(" "));
    setIcon(QMessageBox::NoIcon);
    setTextFormat(Qt::PlainText);
    setText(text);
    // Screen readers announce the alert by its name, which would be the blank title.
    setAccessibleName(text);
    QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    // Only OK closes the box; without this, a lone button would also be the escape button.
    setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose, false);

    if (window_) {
        focus_ = window_->focusWidget();
        winId();
        if (QWindow* handle = windowHandle(); handle && window_->windowHandle())
            handle->setTransientParent(window_->windowHandle());
        window_->setEnabled(false);
    }
    connect(this, &QDialog::finished, this, [this] {
        finish();
        deleteLater();
    });
    ok->setFocus();
}

MessageBox::~MessageBox() {
    finish();
}

void MessageBox::holdOthers() {
    // The window manager answers the box's hiding a moment later, by offering the focus to
    // the window it picks (the one focused before the box, often the frame or another box).
    std::vector<WId> others;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != this && widget != window_ && widget->isVisible() && widget->internalWinId())
            others.push_back(widget->internalWinId());
    // Wine takes that answer in while it hides the box; held any longer, the windows would
    // turn down the user's own activations too.
    auto hold = std::make_shared<platform::ActivationHold>(others);
    QMetaObject::invokeMethod(
        qApp, [hold]() mutable { hold.reset(); }, Qt::QueuedConnection);
}

void MessageBox::finish() {
    if (!closed_)
        return;
    if (window_) {
        window_->setEnabled(true);
        window_->activateWindow();
        if (focus_)
            focus_->setFocus(Qt::OtherFocusReason);
    }
    auto closed = std::move(closed_);
    closed_ = nullptr;
    closed();
}

void MessageBox::closeAll() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<MessageBox*>(widget))
            box->done(0);
}

bool MessageBox::event(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange)
        refuseFullScreen(this);
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Cancel)) {
            event->accept(); // claim it so no shortcut runs, then drop it in keyPressEvent
            return true;
        }
    }
    return QMessageBox::event(event);
}

void MessageBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
#ifndef Q_OS_WIN
    // Ctrl+C copies the box as a Windows box copies itself (Qt does that there already):
    // title, text and buttons between lines of dashes.
    if (event->matches(QKeySequence::Copy)) {
        const QString line = QStringLiteral("---------------------------\n");
        QString copied = line + windowTitle() + u'\n' + line + text() + u'\n' + line;
        for (const QAbstractButton* button : buttons())
            copied += button->text() + QStringLiteral("   ");
        QGuiApplication::clipboard()->setText(copied + u'\n' + line);
        event->accept();
        return;
    }
#endif
    QMessageBox::keyPressEvent(event);
}

void MessageBox::closeEvent(QCloseEvent* event) {
    // The user's close (title bar, Alt+F4) does nothing; the program's own close goes through.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QMessageBox::closeEvent(event);
}

void MessageBox::setVisible(bool visible) {
    // OK hides the box straight away, with no close event: this is the last moment before.
    if (!visible && isVisible() && closed_ && window_ && isActiveWindow() &&
        platform::ActivationHold::needed())
        holdOthers();
    QMessageBox::setVisible(visible);
}

void MessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event); // fixes the box's final size
    forgetShownActivation();
    // By now QMessageBox has put back a system menu and a close button, which a window manager
    // that honours the hints draws as a close box that does nothing. The native window takes
    // the flags before it is mapped; changing the widget's own flags would hide the box.
    if (QWindow* handle = windowHandle()) {
        handle->setFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
#ifndef _WIN32
        // The box belongs to its window: its system menu offers only Move (Qt would offer
        // resizing too), and it has no taskbar entry of its own.
        platform::offerMoveOnly(handle, true);
        platform::skipTaskbar(handle);
#endif
    }
    // Placed by its inner rectangle: the box's own decoration is not known yet at this point.
    const QMargins decoration = decorationOf(window_ ? window_.data() : this);
    setGeometry(QRect(placement(decoration) + QPoint(decoration.left(), decoration.top()), size()));
}

QPoint MessageBox::placement(const QMargins& decoration) const {
    QScreen* screen = window_ ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return pos();
    std::optional<QRect> frameRect;
    WindowHost* frame = Desktop::instance().frame();
    if (frame && frame->widget() && frame->widget()->isVisible())
        frameRect = frame->widget()->frameGeometry();
    return position(size().grownBy(decoration), frameRect,
                    window_ ? window_->frameGeometry() : QRect(), screen->availableGeometry());
}

QPoint MessageBox::position(QSize box, std::optional<QRect> frame, QRect window, QRect work) {
    QRect over = work;
    if (frame) {
        over = *frame;
    } else if (const QRect covered = window.intersected(work); !covered.isEmpty()) {
        over = covered;
    }
    QPoint topLeft(over.x() + (over.width() - box.width()) / 2,
                   over.y() + (over.height() - box.height()) / 2);
    // Keep the box inside the work area: right and bottom edges first, then left and top,
    // so that a box larger than the work area shows its top-left corner.
    topLeft.setX(qMin(topLeft.x(), work.right() + 1 - box.width()));
    topLeft.setY(qMin(topLeft.y(), work.bottom() + 1 - box.height()));
    topLeft.setX(qMax(topLeft.x(), 0));
    topLeft.setY(qMax(topLeft.y(), 0));
    return topLeft;
}

} // namespace rt
