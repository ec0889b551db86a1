#include "runtime/WindowHost.h"

#include "runtime/ControlBuilders.h"
#include "runtime/Desktop.h"
#include "runtime/ShownActivation.h"
#include "runtime/StandardActions.h"

#ifndef _WIN32
#include "platform/WindowManager.h"
#endif

#include <QApplication>

namespace rt {

namespace {

// Qt asks every widget of a window it shows to be repainted on a later turn, and the window's
// first exposure paints it whole; when the exposure comes first, as it does while other work
// waits, the window would be painted twice. The requests are dropped: the window is painted
// whole when it is exposed, and a part shown later asks anew.
void dropShowRepaints(QWidget* window) {
    QCoreApplication::removePostedEvents(window, QEvent::UpdateLater);
    for (QWidget* widget : window->findChildren<QWidget*>())
        QCoreApplication::removePostedEvents(widget, QEvent::UpdateLater);
}

} // namespace

WindowHost::WindowHost(std::shared_ptr<WindowCore> core)
    : core_(std::move(core)), def_(*core_->definition),
      units_(DialogUnits::forFont(QApplication::font())) {
    core_->host = this;
}

WindowHost::~WindowHost() {
    discard();
}

bool WindowHost::isFrame() const {
    return def_.kind == WindowKind::ApplicationFrame;
}

void WindowHost::build() {
    if (isFrame())
        buildFrame();
    else
        buildOwned();
    top_->setWindowTitle(uiText(def_.caption));
    top_->installEventFilter(this);
    core_->hasWidget = true;
    // Nothing given yet: the definition's default place, or the window manager's.
    given_ = GivenPlace{NoValue, NoValue, top_->pos()};
    connect(top_, &QObject::destroyed, this, [core = core_] { core->hasWidget = false; });
    if (def_.x != NoValue || def_.y != NoValue)
        setPosition(def_.x, def_.y);
}

void WindowHost::activate(int number, int standardAction) {
    if (standardAction != 0)
        runStandardAction(standardAction, *this);
    else
        report(Event::Accepted, number);
}

void WindowHost::open() {
    if (opened_)
        return;
    opened_ = true;
    if (isFrame()) {
        Desktop::instance().setFrame(this);
    } else {
        Desktop::instance().addOwned(this);
        if (!positioned_)
            placeDefault();
    }
    // A window opened while the program is closing goes straight away again.
    if (Desktop::instance().closing())
        report(Event::CloseDown);
}

void WindowHost::showNow() {
    if (shown_ || !top_)
        return;
    shown_ = true;
    awaitingPlace_ = managerPlaces();
    placeSettled_ = QGuiApplication::platformName() != QLatin1String("xcb");
#ifndef _WIN32
    // A demonstration window is fixed: no system menu, and nothing for the window manager to
    // offer but moving it (Qt would offer resizing too).
    if (!isFrame()) {
        top_->winId();
        platform::offerMoveOnly(top_->windowHandle(), false);
        centreForOwnDecoration();
    }
#endif
    // A window mapped maximised has no size of its own to come back to under some X window
    // managers (icewm restores it at the maximised size): there it is shown at its size and
    // maximised once mapped (maximizeMapped).
    maximizeWhenMapped_ = QGuiApplication::platformName() == QLatin1String("xcb") &&
                          (top_->windowState() & Qt::WindowMaximized) &&
                          !(top_->windowState() & Qt::WindowMinimized);
    if (maximizeWhenMapped_)
        top_->setWindowState(top_->windowState() & ~Qt::WindowMaximized);
    top_->show();
    dropShowRepaints(top_);
    activateShown(top_);
    report(Event::OpenWindow);
}

void WindowHost::discard() {
    if (opened_) {
        if (isFrame() && Desktop::instance().frame() == this)
            Desktop::instance().setFrame(nullptr);
        Desktop::instance().removeOwned(this);
        opened_ = false;
    }
    core_->hasWidget = false;
    if (top_) {
        top_->removeEventFilter(this);
        if (isFrame() || !shown_) {
            delete top_.data();
        } else {
            // Gone from the screen now, destroyed on a later turn: the procedure and the
            // frame's closing need not wait for the widgets' teardown.
            top_->hide();
            top_->deleteLater();
        }
    }
    core_->queue.close();
    emit discarded();
}

void WindowHost::report(Event event, int control, int value) {
    core_->queue.push({event, control, value});
}

} // namespace rt
