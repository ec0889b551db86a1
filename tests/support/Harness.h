#pragma once

// Runs a test class inside the real program's set-up: the runtime on the offscreen platform,
// the process-wide services, thread 1's values and the thread hooks. A test that needs the
// frame runs its steps inside Main's event loop through runInFrame(); they drive the real
// widgets with real key and mouse events.

#include "app/Services.h"
#include "app/ThreadValues.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <QMetaObject>

#include <functional>
#include <string>
#include <type_traits>

namespace harness {

// Runs `steps` on a driver thread once Main's frame is up, then closes the frame (closing any
// message box left open), and returns when Main has returned. The frame's procedure runs on
// the GUI thread meanwhile, as in the program; the steps reach widgets only through gui().
// A check that fails in the steps, on either thread, ends them at the latest at their next
// gui() or waitUntil(); then the result is false and the test should end too (RUN_IN_FRAME).
[[nodiscard]] bool runInFrame(const std::function<void()>& steps,
                              void (*mainProcedure)() = nullptr);

namespace detail {
// On the driver thread: ends the steps once a check of the test has failed.
void stopStepsIfFailed();
} // namespace detail

// Runs `work` on the GUI thread and returns its result (directly when already there).
template <class F> auto gui(F work) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    QObject* context = QCoreApplication::instance();
    if (QThread::currentThread() == context->thread())
        return work();
    detail::stopStepsIfFailed();
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
        detail::stopStepsIfFailed();
    } else {
        R result{};
        QMetaObject::invokeMethod(
            context, [&] { result = work(); }, Qt::BlockingQueuedConnection);
        detail::stopStepsIfFailed();
        return result;
    }
}

// Polls `condition` on the GUI thread until it holds or `timeoutMs` passed.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

QMainWindow* frame();
// The visible top-level windows with this title, oldest first.
QList<QWidget*> windowsTitled(const QString& title);
// Chooses `menuText` in the frame and waits until one more window titled `title` is shown
// and active with the focus in it; null if none shows up.
QWidget* openWindow(const QString& menuText, const QString& title);
// Chooses a command of the frame's menu bar (by its text, ampersands included).
bool chooseMenu(const QString& text);
QAction* menuAction(const QString& text);
// The message box currently up, if any.
QWidget* messageBox();
QString messageText(QWidget* box);
// Asks the frame to close as its close box would.
void requestFrameClose();

// The settings file of this test run.
QString settingsPath();
QString settingsText();
void removeSettings();

template <class Test> int run(int argc, char** argv) {
    rt::initialize(argc > 0 ? argv[0] : nullptr);
    int result = 0;
    {
        app::ProcessServices services;
        app::CreateThreadValues();
        rt::setThreadHooks({&app::CreateThreadValues, &app::ReleaseThreadValues});
        app::ErrorMgr().InitializeErrorManager(app::GlobalErrorStatus());
        app::Settings().OpenSettings("Quorvane.INI");
        Test test;
        result = QTest::qExec(&test, argc, argv);
        rt::shutdown();
        app::ReleaseThreadValues();
    }
    return result;
}

} // namespace harness

// Waits for `expr` (evaluated on the GUI thread) to equal `expected`, then compares.
#define GUI_TRY_COMPARE(expr, expected)                                                            \
    do {                                                                                           \
        harness::waitUntil([&] { return (expr) == (expected); });                                  \
        QCOMPARE(harness::gui([&] { return (expr); }), (expected));                                \
    } while (false)
#define GUI_TRY_VERIFY(expr)                                                                       \
    do {                                                                                           \
        harness::waitUntil([&] { return bool(expr); });                                            \
        QVERIFY(harness::gui([&] { return bool(expr); }));                                         \
    } while (false)

// Runs the steps in the frame (harness::runInFrame) and ends the test function if a check in
// them failed, so that nothing after it runs on a broken state.
#define RUN_IN_FRAME(...)                                                                          \
    do {                                                                                           \
        if (!harness::runInFrame(__VA_ARGS__))                                                     \
            return;                                                                                \
    } while (false)

#define QUORVANE_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char** argv) {                                                              \
        return harness::run<TestClass>(argc, argv);                                                \
    }
