#include "runtime/Runtime.h"

#include "platform/LogoffGuard.h"
#include "runtime/Desktop.h"
#include "runtime/GuiCall.h"
#include "runtime/MessageBox.h"
#include "runtime/ProcedureThreads.h"
#include "runtime/WindowHost.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace rt {

namespace {

std::unique_ptr<QApplication> application;
QPointer<QObject> context;

// Qt ends the process when it cannot reach its display; the program instead ends quietly
// when its window system cannot start, so look before creating the application.
bool displayReachable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && platform.isEmpty())
        return true;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return false;
    if (display.startsWith(':')) {
        const QByteArray number = display.mid(1).split('.').front();
        return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number));
    }
    return true;
}

// Owned windows are plain widgets; screen readers should meet them as dialogs.
QAccessibleInterface* accessibleOwnedWindow(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object ||
        !object->property(OwnedWindowProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
}

} // namespace

namespace detail {

bool onGuiThread() {
    // By the runtime's own thread number: asking Qt would give every procedure thread a Qt
    // thread object of its own.
    return currentThread() == 1 && QCoreApplication::instance();
}

void postToGui(std::unique_ptr<GuiTask> task) {
    QObject* target = context;
    if (!target)
        return; // the task's destructor tells the caller it did not run
    QMetaObject::invokeMethod(
        target, [task = std::move(task)]() mutable { task->run(); }, Qt::QueuedConnection);
}

namespace {
constexpr int Woken = 1; // what our own wake-ups make a loop return
} // namespace

void closeEverything() {
    Desktop& desktop = Desktop::instance();
    if (desktop.closing())
        return;
    desktop.setClosing();
    for (WindowHost* host : desktop.ownedNewestFirst())
        host->report(Event::CloseDown);
    MessageBox::closeAll();
    if (WindowHost* frame = desktop.frame())
        frame->report(Event::CloseWindow);
}

void wakeLoop(QEventLoop* loop) {
    QMetaObject::invokeMethod(
        loop, [loop] { loop->exit(Woken); }, Qt::QueuedConnection);
}

void runLoop(QEventLoop& loop) {
    const int result = loop.exec();
    if (result == Woken)
        return;
    closeEverything();
    // Qt refuses to start loops while it is quitting: handle events here meanwhile.
    if (result < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace detail

bool initialize(int& argc, char** argv) {
    if (application)
        return true;
    if (!displayReachable())
        return false;
    application = std::make_unique<QApplication>(argc, argv);
    application->setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quorvane.Quorvane"));
    QAccessible::installFactory(&accessibleOwnedWindow);
    context = new QObject(application.get());
    detail::markGuiThread();
    QObject::connect(application.get(), &QApplication::focusChanged, context,
                     [](QWidget*, QWidget* now) { Desktop::instance().noteFocus(now); });
    platform::installLogoffGuard([]() -> QWidget* {
        WindowHost* frame = Desktop::instance().frame();
        return frame ? frame->widget() : nullptr;
    });
    return true;
}

void shutdown() {
    if (!application)
        return;
    Desktop& desktop = Desktop::instance();
    detail::closeEverything();
    detail::finishProcedureThreads();
    desktop.release();
    delete context.data();
    application.reset();
}

void beep() {
    QApplication::beep();
}

} // namespace rt
