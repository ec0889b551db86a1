#include "runtime/Runtime.h"

#ifndef _WIN32
#include "platform/Display.h"
#endif
#include "platform/LogoffGuard.h"
#include "platform/ProfileFile.h"
#include "runtime/CloseSignals.h"
#include "runtime/Desktop.h"
#include "runtime/GuiCall.h"
#include "runtime/GuiTasks.h"
#include "runtime/LogoffWarning.h"
#include "runtime/MessageBox.h"
#include "runtime/ProcedureThreads.h"
#include "runtime/ProgramIcon.h"
#include "runtime/QuietStart.h"
#include "runtime/ScreenReaderKeys.h"
#include "runtime/ScreenReaders.h"
#ifndef _WIN32
#include "runtime/SessionBusChoice.h"
#endif
#include "runtime/WindowHost.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace rt {

namespace {

std::unique_ptr<QApplication> application;
QPointer<QObject> context;

bool onWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qgetenv("XDG_SESSION_TYPE") == "wayland";
}

// The Qt platform to ask for, empty for Qt's own choice. Native Wayland clients can neither
// read nor set their global position, so remembered placement and centring need X: on a
// Wayland session with an X server (XWayland) the program takes xcb, unless the user chose a
// platform in QT_QPA_PLATFORM.
QByteArray platformChoice() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    if (onWaylandSession() && !qEnvironmentVariableIsEmpty("DISPLAY"))
        return "xcb";
    return {};
}

// What is wrong with the X display that Qt could not start on, in words of the program's own;
// empty when the display can be used (or is another platform's, which Qt checks itself).
std::string displayProblem(const QByteArray& choice) {
    const QByteArray platform = choice.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : choice;
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {};
    if (platform.isEmpty() && onWaylandSession())
        return {};
#ifdef _WIN32
    return {};
#else
    return platform::xDisplayProblem();
#endif
}

// For a failure of Qt's start: say so in one line and end, with the exit code of a program
// whose window system could not start. An X display is looked at only then (a connection of
// its own would cost every start a round trip): what is wrong with it says most. Otherwise the
// first thing Qt said before giving up names the cause best ("Could not find the Qt platform
// plugin ..."); its final message only says that no platform could start.
QtMessageHandler previousHandler = nullptr;
QString firstStartMessage;
QByteArray platformChosen;
void startupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (firstStartMessage.isEmpty() && type != QtDebugMsg && type != QtInfoMsg)
            firstStartMessage = message.section(QLatin1Char('\n'), 0, 0);
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    if (const std::string problem = displayProblem(platformChosen); !problem.empty())
        detail::failStart("quorvane: " + problem);
    const QString why =
        firstStartMessage.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0) : firstStartMessage;
    detail::failStart(
        ("quorvane: the window system could not start: " + why).toLocal8Bit().toStdString());
}

// Qt (and Xlib under it) reports a broken X connection in this warning and then calls exit(),
// from inside event processing while procedure threads still run: the static destructors then
// tear the application down under its own event loop and crash. With the display gone no window
// can close or save any more, so the program ends right there instead, once the hook has put
// back what it must.
constexpr char DisplayLostWarning[] = "The X11 connection broke";
void (*displayLostHook)() = nullptr;

// A second thread that notices meanwhile waits for the hook before it ends the process.
[[noreturn]] void endOnDisplayLoss() {
    static std::once_flag hookRun;
    std::call_once(hookRun, [] {
        if (displayLostHook)
            displayLostHook();
    });
    std::_Exit(DisplayLostExit);
}

void runningMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousHandler)
        previousHandler(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String(DisplayLostWarning)))
        endOnDisplayLoss();
}

// Owned windows are plain widgets; screen readers should meet them as dialogs.
QAccessibleInterface* accessibleOwnedWindow(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object ||
        !object->property(OwnedWindowProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
}

// Qt's own dialogs (Print Setup) speak the user's language, as the system's dialogs do; the
// program's texts are its own and never translated. The windows keep their left-to-right
// layout whatever language Qt's texts are in (a right-to-left one would mirror them).
void loadQtTranslations() {
    auto* qt = new QTranslator(application.get());
    if (qt->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace

namespace detail {

bool onGuiThread() {
    // By the runtime's own thread number: asking Qt would give every procedure thread a Qt
    // thread object of its own.
    return currentThread() == 1 && QCoreApplication::instance();
}

namespace {
constexpr int Woken = 1; // what our own wake-ups make a loop return
} // namespace

void closeEverything() {
    Desktop& desktop = Desktop::instance();
    if (desktop.closing())
        return;
    desktop.setClosing();
    MessageBox::closeAll();
    closeLogoffWarning();
    // The frame closes its windows newest first, as on E&xit; without a frame they just go.
    if (WindowHost* frame = desktop.frame()) {
        frame->report(Event::CloseWindow);
        return;
    }
    for (WindowHost* host : desktop.ownedNewestFirst())
        host->report(Event::CloseDown);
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

void initialize(const char* programPath) {
    if (application)
        return;
#ifndef _WIN32
    detail::catchCloseSignals(); // a signal while the window system starts closes it then
#endif
    const QByteArray choice = platformChoice();
    platformChosen = choice;
    // Qt sees only the program's path, and the platform chosen above: none of the program's
    // arguments may choose a platform, a geometry or a layout direction.
    static char path[4096];
    std::snprintf(path, sizeof path, "%s", programPath && *programPath ? programPath : "quorvane");
    static char platformOption[] = "-platform";
    static char platform[16];
    std::snprintf(platform, sizeof platform, "%s", choice.constData());
    static char* qtArgv[] = {path, platformOption, platform, nullptr};
    static int qtArgc = 1;
    if (!choice.isEmpty())
        qtArgc = 3;
    previousHandler = qInstallMessageHandler(&startupMessage);
    detail::holdStderr();
    detail::joinAccessibilityBus();
    // The frame's menu bar is always its own (it shows the status texts): said before the
    // QApplication, no menu bar asks the session bus whether a global one could take it.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    application = std::make_unique<QApplication>(qtArgc, qtArgv);
    detail::releaseStderr();
    qInstallMessageHandler(&runningMessage);
    application->setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quorvane.Quorvane"));
    giveProgramIconAfterFirstPaint();
    QAccessible::installFactory(&accessibleOwnedWindow);
    loadQtTranslations();
    ScreenReaderKeys::install(application.get());
    detail::installAccessibleControls();
#ifndef _WIN32
    detail::settleSessionBus();
#endif
    context = new QObject(application.get());
    detail::openGuiTasks(context);
    detail::markGuiThread();
    // Long enough for another copy's ordinary save, too short for anyone to see the frame stand
    // still while a stopped copy keeps the settings file's lock.
    platform::setProfileLockPatience(std::chrono::milliseconds(50));
    QObject::connect(application.get(), &QApplication::focusChanged, context,
                     [](QWidget*, QWidget* now) { Desktop::instance().noteFocus(now); });
#ifndef _WIN32
    detail::closeOnSignals(&detail::closeEverything);
#endif
    platform::installLogoffGuard([] {
        WindowHost* frame = Desktop::instance().frame();
        warnLogoffRefused(frame ? frame->widget() : nullptr);
    });
}

void shutdown() {
    if (!application)
        return;
    Desktop& desktop = Desktop::instance();
    detail::closeEverything();
    detail::finishProcedureThreads();
    desktop.release();
    detail::closeGuiTasks();
    delete context.data();
    application.reset();
    qInstallMessageHandler(previousHandler);
}

void setDisplayLostHook(void (*hook)()) {
    displayLostHook = hook;
}

bool closingDown() {
    return Desktop::instance().frameClosing();
}

void beep() {
    if (detail::onGuiThread()) {
        QApplication::beep();
        return;
    }
    // The bell is the window system's: a procedure thread rings it through the GUI thread.
    struct BeepTask final : detail::GuiTask {
        void run() override { QApplication::beep(); }
    };
    detail::postToGui(std::make_unique<BeepTask>());
}

} // namespace rt
