/*
 * Runs the program's main procedure on the calling thread while a second thread, the driver,
 * carries out a test's steps against its widgets. The driver waits for the frame, runs the steps,
 * then posts the close that lets the main procedure return. frame(), windowsTitled(),
 * menuAction(), messageBox() and messageText() touch widgets directly and belong on the GUI
 * thread; waitUntil(), openWindow() and chooseMenu() make that hop themselves through gui().
 */
#include "Harness.h"

#include "platform/ProfileFile.h"
#include "runtime/Desktop.h"
#include "runtime/Event.h"
#include "runtime/MessageBox.h"
#include "runtime/WindowHost.h"
#include "windows/Main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>

#include <atomic>
#include <chrono>
#include <thread>

namespace harness {

namespace {
// Thrown on the driver thread to leave the steps after a failed check; never crosses Qt code.
struct StepsStopped {};
// One copy per thread, set only by the driver, so the exception cannot be thrown on a thread that
// lacks the catch in runInFrame().
thread_local bool onDriver = false;
} // namespace

void detail::stopStepsIfFailed() {
    // The failure flag covers the whole test function, so a QVERIFY that merely returned from a
    // lambda on the GUI thread still ends the steps here.
    if (onDriver && QTest::currentTestFailed())
        throw StepsStopped{};
}

bool runInFrame(const std::function<void()>& steps, void (*mainProcedure)()) {
    std::atomic<bool> done{false};
    std::thread driver([&steps, &done] {
        onDriver = true;
        try {
            if (waitUntil([] { return frame() && frame()->isVisible(); }))
                steps();
            else
                QTest::qFail("the frame did not open", __FILE__, __LINE__);
        } catch (const StepsStopped&) {
            // The failed check has been reported where it was made.
        }
        // Posted, not waited for: the steps may already have closed the frame.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                rt::MessageBox::closeAll();
                requestFrameClose();
            },
            Qt::QueuedConnection);
        // Set after the close is posted, so the close is already queued when the loop below sees
        // it.
        done = true;
    });
    (mainProcedure ? mainProcedure : &windows::Main)();
    // Steps still running after the frame closed may still ask the GUI thread for answers.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Joining any earlier could deadlock: a driver inside gui() waits for this thread to handle
    // its call.
    driver.join();
    // Handles a close still queued, so that it cannot reach the next test's frame.
    QCoreApplication::processEvents();
    return !QTest::currentTestFailed();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tried before the clock is read, so it runs at least once, even with a
    // timeout of 0.
    while (!gui(condition)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

QMainWindow* frame() {
    rt::WindowHost* host = rt::Desktop::instance().frame();
    return host ? qobject_cast<QMainWindow*>(host->widget()) : nullptr;
}

QList<QWidget*> windowsTitled(const QString& title) {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            found.append(w);
    return found;
}

QWidget* openWindow(const QString& menuText, const QString& title) {
    // A title may be shared by several windows; with one already open, only a window missing from
    // this list counts as the new one.
    const QList<QWidget*> before = gui([&] { return windowsTitled(title); });
    if (!chooseMenu(menuText))
        return nullptr;
    QWidget* window = nullptr;
    waitUntil([&] {
        for (QWidget* w : windowsTitled(title))
            if (!before.contains(w))
                window = w;
        return window && QApplication::activeWindow() == window && QApplication::focusWidget();
    });
    return window;
}

QAction* menuAction(const QString& text) {
    QMainWindow* f = frame();
    if (!f)
        return nullptr;
    // Looks at each bar entry and then at the entries of its menu, one level deep; the first match
    // wins.
    for (QAction* action : f->menuBar()->actions()) {
        if (action->text() == text)
            return action;
        if (QMenu* menu = action->menu())
            for (QAction* item : menu->actions())
                if (item->text() == text)
                    return item;
    }
    return nullptr;
}

bool chooseMenu(const QString& text) {
    return gui([&] {
        QAction* action = menuAction(text);
        if (action)
            action->trigger();
        return action != nullptr;
    });
}

QWidget* messageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMessageBox*>(w))
            return w;
    return nullptr;
}

QString messageText(QWidget* box) {
    // A null box or a widget of another class gives an empty string.
    auto* b = qobject_cast<QMessageBox*>(box);
    return b ? b->text() : QString();
}

void requestFrameClose() {
    // GUI thread only.
    if (rt::WindowHost* host = rt::Desktop::instance().frame())
        host->report(rt::Event::CloseWindow);
}

QString settingsPath() {
    return QString::fromStdString(platform::resolveProfilePath("Quorvane.INI"));
}

QString settingsText() {
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void removeSettings() {
    // A missing file only makes remove() return false, which is ignored, so the first run needs no
    // special case.
    QFile::remove(settingsPath());
}

} // namespace harness
