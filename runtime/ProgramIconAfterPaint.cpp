#include "runtime/ProgramIcon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace rt {

namespace {

// Long enough for a window that is mapped to be painted first; short enough that a window
// shown minimised, which is not painted, has its icon in the taskbar at once to the eye.
constexpr int LongestWaitMs = 250;

// A window manager reads a window's icon (all its pictures) before it maps the window, and
// redraws it whenever it changes. Given before the first window is shown, the icon is built,
// sent, read and drawn on the way to that window's first paint; given just after, it appears a
// moment later in the same places. Its pictures are read while the window manager maps that
// window, when the program has nothing else to do.
class IconGiver final : public QObject {
public:
    IconGiver() : QObject(QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(LongestWaitMs, this, &IconGiver::give);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !shown_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            shown_ = true;
            // On the next turn: the window is on its way to the screen by then.
            QTimer::singleShot(0, this, &IconGiver::read);
        } else if (event->type() == QEvent::Expose && watched->isWindowType() &&
                   static_cast<QWindow*>(watched)->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued: the exposure is painted first.
            QMetaObject::invokeMethod(this, &IconGiver::give, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void read() { readProgramIcon(); }

    void give() {
        if (given_)
            return;
        given_ = true;
        QCoreApplication::instance()->removeEventFilter(this);
        giveEveryWindowTheProgramIcon();
        deleteLater();
    }

    bool shown_ = false;
    bool given_ = false;
};

} // namespace

void giveProgramIconAfterFirstPaint() {
    new IconGiver; // owned by the application
}

} // namespace rt
