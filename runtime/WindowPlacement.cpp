#include "runtime/WindowHost.h"

#include "runtime/Desktop.h"

#ifndef _WIN32
#include "platform/WindowManager.h"
#endif

#include <QLayout>
#include <QWidget>

#include <QGuiApplication>
#include <QMdiArea>
#include <QPointF>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace rt {

namespace {

// More than any window manager's border and title bar.
constexpr int XDecorationRoom = 256;

// Qt's geometry is plain int arithmetic: a stored extreme (a hand-edited 2147483647, say) is
// brought within what a widget can hold before it gets there. X holds coordinates in 16 bits,
// the client's corner as well as its frame's: beyond them a place wraps round to the other
// side of the screen, so there it stays within them, with room for the decoration between the
// two corners.
int asCoordinate(int px) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::clamp(px, int{std::numeric_limits<std::int16_t>::min()},
                          std::numeric_limits<std::int16_t>::max() - XDecorationRoom);
    return std::clamp(px, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
int asLength(int px) {
    return std::clamp(px, 0, QWIDGETSIZE_MAX);
}

// X takes up to 32767 pixels a side, and a window that big is a backing store of gigabytes: a
// size from the file (a hand edit) is bounded by the desktop twice over, more than anyone could
// have sized the window to on it.
QSize largestWindow(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize unbounded(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!screen || screen->virtualGeometry().isEmpty())
        return unbounded;
    return (screen->virtualGeometry().size() * 2).boundedTo(unbounded);
}

} // namespace

void WindowHost::placeDefault() {
    WindowHost* frame = Desktop::instance().frame();
    if (!frame || !frame->widget())
        return;
    // Its own decoration is not known before it is shown, when it is asked of the window
    // manager. Meanwhile the frame's, drawn by the same manager, stands in, less the resize
    // handle along the bottom that a fixed-size window does not get.
    QMargins decoration = decorationOf(frame->widget());
    decoration.setBottom(decoration.left());
    centreOnFrame(decoration);
    centredByGuess_ = true;
}

// Before the first showing: the window manager says which decoration it will give the window,
// and the default place is centred for it. A manager that does not say leaves the guess, and
// the window is centred again once it is framed.
void WindowHost::centreForOwnDecoration() {
#ifndef _WIN32
    WindowHost* frame = Desktop::instance().frame();
    if (!centredByGuess_ || !frame || !frame->widget())
        return;
    if (const auto extents = platform::frameExtentsBeforeShowing(top_->windowHandle())) {
        centredByGuess_ = false;
        // The native window exists but is not framed yet: its client corner is placed.
        const QPoint outer = centreOnFrame(*extents);
        top_->setGeometry(QRect(outer + QPoint(extents->left(), extents->top()), top_->size()));
    }
#endif
}

// Centres the whole window, title bar included, on the frame, for this decoration, and says
// the outer corner it was given.
QPoint WindowHost::centreOnFrame(const QMargins& decoration) {
    const QWidget* frame = Desktop::instance().frame()->widget();
    const QSize outer = top_->size().grownBy(decoration);
    const QPoint centre = frame->frameGeometry().center();
    const QPoint outerTopLeft(centre.x() - outer.width() / 2, centre.y() - outer.height() / 2);
    // On a pixel that a position in dialog units names, so that saving the place and restoring
    // it lands on the same pixel; placed by its outer corner, as a restored place is, so that
    // the window manager puts the frame there whatever decoration it gives the window.
    const std::int32_t x = units_.toUnitsX(outerTopLeft.x());
    const std::int32_t y = units_.toUnitsY(outerTopLeft.y());
    const QPoint onUnits(asCoordinate(units_.toPixelsX(x)), asCoordinate(units_.toPixelsY(y)));
    top_->move(onUnits);
    given_ = GivenPlace{x, y, onUnits};
    placementMayChange();
    return onUnits;
}

// The window is on the screen, framed: a default place that guessed its decoration is set
// right by the real one, unless the window has been moved meanwhile.
void WindowHost::framed() {
    if (!centredByGuess_ || !placeSettled_)
        return;
    const QMargins decoration = decorationOf(top_);
    if (decoration == QMargins())
        return;
    centredByGuess_ = false;
    placementMayChange(); // the decoration is known now
    WindowHost* frame = Desktop::instance().frame();
    if (given_ && top_->pos() == given_->applied && frame && frame->widget())
        centreOnFrame(decoration);
}

QMargins decorationOf(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void refuseFullScreen(QWidget* window) {
    if (!window || !(window->windowState() & Qt::WindowFullScreen))
        return;
    // After the state change has been handled, not inside it.
    QMetaObject::invokeMethod(
        window, [window] { window->setWindowState(window->windowState() & ~Qt::WindowFullScreen); },
        Qt::QueuedConnection);
}

QSize WindowHost::clientPixels() const {
    if (!top_)
        return {};
    if (clientArea_) {
        // A hidden frame gets no resize events, so lay it out for its current size by hand.
        if (QLayout* layout = top_->layout(); layout && !top_->isVisible()) {
            layout->invalidate();
            layout->activate();
        }
        return clientArea_->size();
    }
    return top_->size();
}

// A coordinate left to the window manager has no value until the manager has chosen it; one
// that nothing chooses is where the window system put the window.
bool WindowHost::managerYetToPlace() const {
    return awaitingPlace_ || placeWhenRestored_ || (!shown_ && managerPlaces());
}

// The place given counts until the window manager has placed the window, while it is not
// framed (its corner is the client's then) and while the frame stands where it was asked to;
// framed elsewhere (its decoration is not the one the default place assumed, say), the window
// is where it is.
bool WindowHost::givenPlaceHolds() const {
    return given_ &&
           (!placeSettled_ || decorationOf(top_) == QMargins() || top_->pos() == given_->applied);
}

// A window manager frames a window in steps, and under load their reports arrive late: a
// window is reported at the screen's corner, where its frame stood before it was placed
// (openbox reports so while it works out a window's decoration, too). What is reported counts
// once the window is on the screen and stands where it was reported, or once it is iconified
// (its place then is taken when it is restored). Off X a window is placed when it is shown.
bool WindowHost::placeSettled() {
    if (placeSettled_ || !shown_ || !top_)
        return placeSettled_;
#ifndef _WIN32
    if (placeAskable())
        settleOn(platform::windowShowing(top_->windowHandle()));
#endif
    return placeSettled_;
}

#ifndef _WIN32
// Not mapped yet as far as Qt has heard, a window is not asked about: the paint that its
// exposure brings asks.
bool WindowHost::placeAskable() const {
    const QWindow* window = top_ ? top_->windowHandle() : nullptr;
    return window && (window->isExposed() || (top_->windowState() & Qt::WindowMinimized));
}

void WindowHost::settleOn(const platform::WindowShowing& now) {
    if (now.clientCorner)
        maximizeMapped();
    // Within a pixel on each axis: at a scale of 2 a corner at odd device pixels is half a
    // pixel off on both, and the two halves together would never count as there.
    const auto standsThere = [&](QPoint corner) {
        const QPointF off =
            QPointF(corner) / top_->devicePixelRatioF() - top_->geometry().topLeft();
        return std::abs(off.x()) < 1 && std::abs(off.y()) < 1;
    };
    placeSettled_ = now.iconic || (now.clientCorner && standsThere(*now.clientCorner));
}
#endif

// After a paint. The X server is asked where it has the window, and its answer is read on a
// later turn: neither this window nor those opening after it wait for the server, which has
// their paints to copy first.
void WindowHost::lookAtPlace() {
#ifndef _WIN32
    if (!placeSettled_ && shown_ && placeAskable()) {
        placeQuestion_ = std::make_unique<platform::WindowShowingQuestion>(top_->windowHandle());
        QTimer::singleShot(0, this, [this] { takeLookAtPlace(1); });
        return;
    }
#endif
    settleAfterPaint_ = false;
    framed();
}

#ifndef _WIN32
void WindowHost::takeLookAtPlace(int retryMs) {
    if (!placeQuestion_)
        return;
    const std::optional<platform::WindowShowing> now = placeQuestion_->answer();
    if (!now) {
        // A timer rather than the next turn, and a longer one each time up to a few frames: a
        // server that keeps the answer back (grabbed by another client, or stopped) does not
        // wake the loop a thousand times a second meanwhile.
        constexpr int LongestRetryMs = 16;
        const int next = std::min(retryMs * 2, LongestRetryMs);
        QTimer::singleShot(retryMs, this, [this, next] { takeLookAtPlace(next); });
        return;
    }
    placeQuestion_.reset();
    settleAfterPaint_ = false;
    if (!top_)
        return;
    // Shown where the window system had reported it before it was placed. Settled meanwhile
    // (a move asks at once), the older answer has nothing to add.
    if (!placeSettled_) {
        settleOn(*now);
        if (placeSettled_)
            placeReported();
    }
    framed();
}
#endif

// The window manager has mapped the window, and has taken it on: asked before, it would drop
// the request to maximise a window it does not know yet.
void WindowHost::maximizeMapped() {
    if (!maximizeWhenMapped_)
        return;
    // Not while the window is being painted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (maximizeWhenMapped_ && top_) {
                maximizeWhenMapped_ = false;
                top_->setWindowState(top_->windowState() | Qt::WindowMaximized);
            }
        },
        Qt::QueuedConnection);
}

// The window stands at a place the window system reported: the manager's choice, or a move.
void WindowHost::placeReported() {
    if (awaitingPlace_)
        placedByManager();
    else
        noteMove();
}

std::int32_t WindowHost::x() const {
    if (givenPlaceHolds() && (given_->x != NoValue || managerYetToPlace()))
        return given_->x;
    return top_ ? units_.toUnitsX(top_->pos().x()) : 0;
}
std::int32_t WindowHost::y() const {
    if (givenPlaceHolds() && (given_->y != NoValue || managerYetToPlace()))
        return given_->y;
    return top_ ? units_.toUnitsY(top_->pos().y()) : 0;
}
std::int32_t WindowHost::width() const {
    return units_.toUnitsX(clientPixels().width());
}
std::int32_t WindowHost::height() const {
    return units_.toUnitsY(clientPixels().height());
}

// Under X the frame without a place of its own is placed by the window manager when it is
// mapped; only then is its default known, and it arrives as a move. With no window manager
// the window stays where the program put it.
bool WindowHost::managerPlaces() const {
    return isFrame() && !positioned_ && def_.x == NoValue && def_.y == NoValue &&
           QGuiApplication::platformName() == QLatin1String("xcb")
#ifndef _WIN32
           && platform::windowManagerRunning()
#endif
        ;
}

// The window manager has mapped the window where it chose: the coordinate restored alone goes
// over its choice, and the place goes onto a pixel that dialog units name, so that saving it
// and restoring it lands on the same pixel.
void WindowHost::placedByManager() {
    placementMayChange();
    // openbox restores a minimised window that is moved: the place waits for the restoring.
    if (top_->windowState() & Qt::WindowMinimized) {
        placeWhenRestored_ = true;
        return;
    }
    awaitingPlace_ = false;
    placeWhenRestored_ = false;
    const QPoint now = top_->pos();
    given_.reset();
    moveTo(pendingX_.value_or(units_.toUnitsX(now.x())),
           pendingY_.value_or(units_.toUnitsY(now.y())));
    pendingX_.reset();
    pendingY_.reset();
}

// Applies a place in dialog units and keeps it as the given one.
void WindowHost::moveTo(std::int32_t x, std::int32_t y) {
    placementMayChange();
    GivenPlace given = given_.value_or(GivenPlace{units_.toUnitsX(top_->pos().x()),
                                                  units_.toUnitsY(top_->pos().y()), top_->pos()});
    if (x != NoValue) {
        given.x = x;
        given.applied.setX(asCoordinate(units_.toPixelsX(x)));
    }
    if (y != NoValue) {
        given.y = y;
        given.applied.setY(asCoordinate(units_.toPixelsY(y)));
    }
    top_->move(given.applied);
    given_ = given;
}

// A move that the window system reports: once the window manager has framed the window, a
// place other than the one asked for is the window's own from now on (the manager's choice, or
// the user's). Bringing a window asked to stand wholly off the screen onto it is the manager's
// placing, which no user could have dragged: the place given stays what is saved.
void WindowHost::noteMove() {
    placementMayChange();
    if (!given_ || awaitingPlace_ || placeWhenRestored_)
        return;
    const QPoint now = top_->pos();
    if (now == given_->applied)
        return;
    const QRect desktop = top_->screen() ? top_->screen()->virtualGeometry() : QRect();
    if (!desktop.intersects(QRect(given_->applied, top_->frameGeometry().size()))) {
        given_->applied = now;
        return;
    }
    if (decorationOf(top_) != QMargins())
        given_.reset();
}

void WindowHost::setPosition(std::int32_t x, std::int32_t y) {
    placementMayChange();
    if (!top_ || (x == NoValue && y == NoValue))
        return;
    if (!shown_ && (x == NoValue || y == NoValue) && managerPlaces()) {
        // The other coordinate's default is not known yet: keep this one for then.
        if (x != NoValue)
            pendingX_ = x;
        if (y != NoValue)
            pendingY_ = y;
        if (given_) {
            given_->x = pendingX_.value_or(NoValue);
            given_->y = pendingY_.value_or(NoValue);
        }
        return;
    }
    pendingX_.reset();
    pendingY_.reset();
    moveTo(x, y);
    positioned_ = true;
    centredByGuess_ = false;
}

void WindowHost::setSize(std::int32_t width, std::int32_t height) {
    placementMayChange();
    if (!top_ || (width == NoValue && height == NoValue))
        return;
    const QSize client = clientPixels();
    const QSize wanted(width == NoValue ? client.width() : asLength(units_.toPixelsX(width)),
                       height == NoValue ? client.height() : asLength(units_.toPixelsY(height)));
    const QSize largest = largestWindow(top_);
    if (!clientArea_) {
        top_->setFixedSize(wanted.boundedTo(largest));
        return;
    }
    // The frame's size is the client area's plus the menu bar and status bar.
    const QSize extra = top_->size() - client;
    top_->resize(wanted.boundedTo(largest - extra) + extra);
}

Window::Placement WindowHost::placement() const {
    return {isMaximized(), isMinimized(), x(), y(), width(), height()};
}

bool WindowHost::isMaximized() const {
    return top_ && (maximizeWhenMapped_ || (top_->windowState() & Qt::WindowMaximized));
}
bool WindowHost::isMinimized() const {
    if (!top_ || !(top_->windowState() & Qt::WindowMinimized))
        return false;
    // An owned window that the window manager iconified along with its frame is hidden with
    // it, not minimised: it is the normal window it was, and comes back with the frame.
    const WindowHost* frame = Desktop::instance().frame();
    return isFrame() || !frame || frame == this || !frame->isMinimized();
}

void WindowHost::setMaximized(bool on) {
    placementMayChange();
    maximizeWhenMapped_ = maximizeWhenMapped_ && on;
    if (top_)
        top_->setWindowState(on ? top_->windowState() | Qt::WindowMaximized
                                : top_->windowState() & ~Qt::WindowMaximized);
}

void WindowHost::setMinimized(bool on) {
    placementMayChange();
    if (top_)
        top_->setWindowState(on ? top_->windowState() | Qt::WindowMinimized
                                : top_->windowState() & ~Qt::WindowMinimized);
}

} // namespace rt
