// The window procedure framework on real procedure threads: the lifecycle's steps and their
// order, verdicts, per-thread values, thread numbers and the procedure-name list.

#include "Harness.h"

#include "app/Services.h"
#include "app/ThreadValues.h"
#include "app/WindowProcedure.h"
#include "runtime/Desktop.h"
#include "runtime/Event.h"
#include "runtime/Runtime.h"
#include "runtime/Window.h"
#include "runtime/WindowHost.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include <atomic>
#include <condition_variable>
#include <mutex>

using harness::gui;

namespace {

// A small window: a list (accepting it answers the verdict under test) and a Close button.
constexpr rt::ControlDef ProbeControls[] = {
    {"?LIST1", rt::ControlKind::List, " one| two", rt::OnWindow, 4, 4, 60, 30},
    {"?BUTTON1", rt::ControlKind::Button, "&Close", rt::OnWindow, 4, 40, 45, 14, rt::Attr::None,
     rt::Std::Close},
};
constexpr rt::WindowDef ProbeWindow{.caption = "Probe",
                                    .kind = rt::WindowKind::OwnedWindow,
                                    .width = 80,
                                    .height = 60,
                                    .controls = ProbeControls};

// Guards steps, which note() appends to on the procedure thread while the tests read and clear it
// on theirs.
std::mutex logMutex;
QStringList steps;
// Set by the tests on their thread and read by the probe on its procedure thread, hence atomic.
// init() puts both verdicts back to VerdictGoOn, so a test sets only the one it needs.
std::atomic<app::Verdict> verdictOnAccepted{app::VerdictGoOn};
std::atomic<app::Verdict> verdictOnClose{app::VerdictGoOn};
// Stays -1 until RunWindowProcedure has returned in Probe(), so waiting for a real response also
// waits for the window to be over.
std::atomic<int> responseAfterClose{-1};
std::atomic<int> requestSeen{-1};
// OnAccepted hands these to SetControlDisabled first; a flag of -1 makes no call.
std::atomic<int> controlToDisable{0};
std::atomic<int> disableFlag{-1};

void note(const QString& step) {
    std::lock_guard lock(logMutex);
    steps << step;
}

// Notes the steps it passes through and lets a test choose its verdicts. Initialize and Shutdown
// leave the work to the framework's procedures, so the notes show when the framework called them.
class ProbeController final : public app::WindowController {
public:
    explicit ProbeController(app::ProcedureLink link) : link_(link) {}

    app::Verdict Initialize() override {
        note("Initialize");
        const app::Verdict verdict = app::InitializeProcedure(*this, link_, 1);
        // Taken after InitializeProcedure. The lifecycle test expects the 0 that Probe() stored
        // here, not the 9 its starter holds.
        requestSeen = REQUEST;
        return verdict;
    }
    app::Verdict Shutdown() override {
        note("Shutdown");
        return app::ShutdownProcedure(*this, link_);
    }
    app::Verdict OnAccepted() override {
        note("OnAccepted");
        // The flag is loaded once, so the check for a negative value and the call use the same
        // number even if the test changes it in between.
        if (const int flag = disableFlag.load(); flag >= 0)
            SetControlDisabled(controlToDisable.load(), static_cast<app::Flag>(flag));
        // The base class decides first, and only its VerdictGoOn is replaced by the verdict under
        // test.
        const app::Verdict verdict = WindowController::OnAccepted();
        return verdict == app::VerdictGoOn ? verdictOnAccepted.load() : verdict;
    }
    app::Verdict OnCloseRequest() override { return verdictOnClose.load(); }

private:
    app::ProcedureLink link_;
};

void Probe() {
    app::ThreadRequest() = 0; // a value the probe can tell from what its starter holds
    // Trailing blanks: the pushed name must come without them.
    app::RunWindowProcedure<ProbeController>("Probe   ", ProbeWindow, {});
    // Read on the procedure thread itself, because the response belongs to the thread; the GUI
    // thread would read its own.
    responseAfterClose = app::ThreadResponse();
    note("returned");
}

// Procedures that report their thread's number and values, then wait to be let go.
std::mutex gateMutex;
std::condition_variable gateChanged;
// Holders may end up to this ticket: with 1, ticket 1 goes while 2 and 3 wait on. A negative value
// lets them all go. Guarded by gateMutex, like the two vectors below.
int released = 0;
std::vector<int> numbers;
std::vector<int> valuesSeen;

// Reports under the lock, then stays alive so that its thread number remains taken. Waiting gives
// gateMutex up, which lets the next holder report and the test look at the vectors.
void Holder() {
    std::unique_lock lock(gateMutex);
    numbers.push_back(rt::currentThread());
    // One sum covers four values that should be 0 on a new thread, so an inherited one shows, such
    // as the 5 in the test's own request.
    valuesSeen.push_back(app::ThreadRequest() + app::ThreadResponse() + app::ThreadVcrRequest() +
                         app::ThreadErrorStatus().errorCode);
    // Stored after the sum is taken. If threads shared the request, the next holder would report 7
    // instead of 0.
    app::ThreadRequest() = 7;
    // Drawn under the same lock as the entry above, so no two holders share a ticket.
    const int ticket = static_cast<int>(numbers.size());
    gateChanged.wait(lock, [ticket] { return released >= ticket || released < 0; });
}

int holderCount() {
    std::lock_guard lock(gateMutex);
    return static_cast<int>(numbers.size());
}

// Null while no such window exists, so QTRY_VERIFY can call it repeatedly until the procedure has
// opened one.
QWidget* probeWindow() {
    const QList<QWidget*> found = harness::windowsTitled("Probe");
    return found.isEmpty() ? nullptr : found.front();
}

int acceptsSeen() {
    std::lock_guard lock(logMutex);
    return static_cast<int>(steps.count("OnAccepted"));
}

// A sheet with two tabs, to switch a tab (a control without a widget of its own).
constexpr rt::ControlDef SheetControls[] = {
    {"?SHEET1", rt::ControlKind::Sheet, "", rt::OnWindow, 2, 2, 70, 50},
    {"?TAB1", rt::ControlKind::Tab, "One", "?SHEET1"},
    {"?TAB2", rt::ControlKind::Tab, "Two", "?SHEET1"},
};
constexpr rt::WindowDef SheetWindow{.caption = "Sheet",
                                    .kind = rt::WindowKind::OwnedWindow,
                                    .width = 80,
                                    .height = 60,
                                    .controls = SheetControls};

// Called on the GUI thread for a name pushed on another, so it relies on the list covering other
// threads too. The exact comparison also fails if the blanks of "Probe   " were kept.
bool probeNamed() {
    for (const app::ProcNameEntry& e : app::ErrorMgr().ProcedureNames())
        if (e.NAME == "Probe")
            return true;
    return false;
}

} // namespace

class TestFramework : public QObject {
    Q_OBJECT
private slots:
    // With the settings file gone, a [Probe] section found later must come from this test's run.
    // controlToDisable may keep an old value, since a flag of -1 stops OnAccepted from using it.
    void init() {
        harness::removeSettings();
        std::lock_guard lock(logMutex);
        steps.clear();
        verdictOnAccepted = app::VerdictGoOn;
        verdictOnClose = app::VerdictGoOn;
        responseAfterClose = -1;
        disableFlag = -1;
    }

    void cleanup() {
        // A failed check must not leave holders waiting for a release that never comes.
        {
            std::lock_guard lock(gateMutex);
            released = -1;
        }
        gateChanged.notify_all();
        // A procedure living on would keep its thread number and shift those the next test
        // expects. The macro runs the event loop while it waits.
        QTRY_COMPARE(rt::runningProcedures(), 0);
    }

    void lifecycleRunsOnceInOrder_data() {
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("Close button") << "button";
        QTest::newRow("window manager") << "wm";
        QTest::newRow("the frame closing") << "closedown";
        QTest::newRow("VerdictStop") << "stop";
    }
    void lifecycleRunsOnceInOrder() {
        QFETCH(QString, closeBy);
        app::ThreadRequest() = 9; // the starter's values never reach the started thread
        app::ThreadResponse() = 9;
        if (closeBy == "stop")
            verdictOnAccepted = app::VerdictStop;
        QVERIFY(rt::startProcedure(&Probe, 25000));
        QTRY_VERIFY(probeWindow() && QApplication::focusWidget());
        QWidget* window = probeWindow();
        QCOMPARE(requestSeen.load(), 0);
        QVERIFY(probeNamed());
        // Turns null once the widget is destroyed, which the raw pointer could not tell.
        QPointer<QWidget> guard(window);
        auto* list = window->findChild<QListWidget*>();
        // Whichever way is taken, the same steps must follow. Only the last branch passes through
        // OnAccepted: Down moves the list's row, and the VerdictStop set above then ends the
        // window.
        if (closeBy == "esc")
            QTest::keyClick(list, Qt::Key_Escape);
        else if (closeBy == "button")
            QTest::mouseClick(window->findChild<QPushButton*>(), Qt::LeftButton);
        else if (closeBy == "wm")
            window->close();
        else if (closeBy == "closedown")
            rt::Desktop::instance().ownedNewestFirst().front()->report(rt::Event::CloseDown);
        else
            QTest::keyClick(list, Qt::Key_Down);
        QTRY_COMPARE(responseAfterClose.load(), int(app::ResponseCancelled));
        QTRY_VERIFY(!guard);
        // For "stop" the list becomes Initialize, OnAccepted, Shutdown, returned. A step run twice
        // would make the lists differ in length.
        QStringList expected{"Initialize", "Shutdown", "returned"};
        if (closeBy == "stop")
            expected.insert(1, "OnAccepted");
        std::lock_guard lock(logMutex);
        QCOMPARE(steps, expected);
        QVERIFY(!probeNamed());
        QVERIFY(harness::settingsText().contains("[Probe]"));
        // Probe() stored 0 in its own request, so the 9 still here shows that nothing flows back
        // to the starter.
        QCOMPARE(app::ThreadRequest(), std::uint8_t(9));
    }

    void skippedCloseKeepsTheWindow() {
        verdictOnClose = app::VerdictSkip;
        QVERIFY(rt::startProcedure(&Probe, 25000));
        QTRY_VERIFY(probeWindow() && QApplication::focusWidget());
        QPointer<QWidget> window = probeWindow();
        QTest::keyClick(window->findChild<QListWidget*>(), Qt::Key_Escape);
        // That a window stays open cannot be polled for, so the refused close gets a fixed time to
        // take effect.
        QTest::qWait(100);
        QVERIFY(window);
        // The same key now closes the window, which shows that the verdict alone had held it open.
        verdictOnClose = app::VerdictGoOn;
        QTest::keyClick(window->findChild<QListWidget*>(), Qt::Key_Escape);
        QTRY_VERIFY(!window);
        QTRY_COMPARE(responseAfterClose.load(), int(app::ResponseCancelled));
    }

    void setControlDisabledSwitchesTheControl() {
        QVERIFY(rt::startProcedure(&Probe, 25000));
        QTRY_VERIFY(probeWindow() && QApplication::focusWidget());
        QPointer<QWidget> window = probeWindow();
        auto* list = window->findChild<QListWidget*>();
        auto* button = window->findChild<QPushButton*>();
        controlToDisable = 2; // ?BUTTON1
        disableFlag = 1;
        QTest::keyClick(list, Qt::Key_Down);
        QTRY_VERIFY(!button->isEnabled());
        disableFlag = 0;
        QTest::keyClick(list, Qt::Key_Down);
        QTRY_VERIFY(button->isEnabled());
        controlToDisable = 0; // the window itself: nothing
        disableFlag = 1;
        // After two Downs a list of two rows has no row further down, so the third change has to
        // go up.
        QTest::keyClick(list, Qt::Key_Up);
        // Control 0 changes nothing visible to wait for. Counting the third OnAccepted shows that
        // the key did reach the controller before the widgets are checked.
        QTRY_COMPARE(acceptsSeen(), 3);
        QVERIFY(window->isEnabled() && list->isEnabled() && button->isEnabled());
        disableFlag = -1;
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!window);
    }

    void aDisabledTabIsItsHeading() {
        rt::Window window = rt::Window::build(SheetWindow);
        QVERIFY(!window.isMaximized()); // the first question makes the widgets, hidden
        QTabBar* bar = nullptr;
        // The window is never shown, and topLevelWidgets() lists hidden windows as well.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == "Sheet")
                bar = top->findChild<QTabBar*>();
        QVERIFY(bar);
        // Controls count from 1 in table order, tabs in the bar from 0: control 3 is ?TAB2, at
        // index 1 of the bar.
        window.setEnabled(3, false);
        QVERIFY(bar->isTabEnabled(0));
        QVERIFY(!bar->isTabEnabled(1));
        window.setEnabled(3, true);
        QVERIFY(bar->isTabEnabled(1));
        window.setEnabled(99, false); // no such control: nothing
        window.close();
    }

    void threadsStartLaterAndReuseTheLowestNumber() {
        {
            std::lock_guard lock(gateMutex);
            numbers.clear();
            valuesSeen.clear();
            released = 0;
        }
        app::ThreadRequest() = 5;
        for (int i = 0; i < 3; ++i)
            QVERIFY(rt::startProcedure(&Holder, 25000));
        // Nothing runs until this thread next waits for input.
        QCOMPARE(holderCount(), 0);
        // Waiting runs the event loop, and only that lets the three threads start.
        QTRY_COMPARE(holderCount(), 3);
        {
            std::lock_guard lock(gateMutex);
            std::vector<int> sorted = numbers;
            std::sort(sorted.begin(), sorted.end());
            // The GUI thread is number 1, so the holders get 2, 3 and 4. They are sorted because
            // the order in which the threads reach the lock is not fixed.
            QCOMPARE(sorted, (std::vector<int>{2, 3, 4}));
            QCOMPARE(valuesSeen, (std::vector<int>{0, 0, 0}));
            released = 1; // the first one to have started ends
        }
        gateChanged.notify_all();
        // The front entry belongs to ticket 1, the holder just released. If the numbers came in as
        // 3, 2, 4, then 3 is freed and the fourth holder must get 3.
        const int freed = [] {
            std::lock_guard lock(gateMutex);
            return numbers.front();
        }();
        // The new holder may start only after the old one has ended; until then its number is
        // still taken.
        QTRY_COMPARE(rt::runningProcedures(), 2);
        QVERIFY(rt::startProcedure(&Holder, 25000));
        QTRY_COMPARE(holderCount(), 4);
        {
            std::lock_guard lock(gateMutex);
            QCOMPARE(numbers.back(), freed);
            released = -1;
        }
        gateChanged.notify_all();
        QTRY_COMPARE(rt::runningProcedures(), 0);
        QCOMPARE(rt::currentThread(), 1);
    }

    void procedureNamesPerThread() {
        app::ErrorManager& errors = app::ErrorMgr();
        errors.PushProcedureName("Outer  ");
        errors.PushProcedureName("Inner");
        QCOMPARE(errors.CurrentProcedureName(), std::string("Inner"));
        std::string seenElsewhere = "unset";
        // The main thread holds Outer and Inner meanwhile. join() comes before seenElsewhere is
        // read, so the string needs no lock.
        std::thread other([&] {
            errors.PushProcedureName("Other");
            seenElsewhere = errors.CurrentProcedureName();
            errors.PopProcedureName();
            errors.PopProcedureName(); // nothing of this thread is left: changes nothing
        });
        other.join();
        QCOMPARE(seenElsewhere, std::string("Other"));
        // One pop uncovers Outer, so the other thread's surplus pop took nothing from this
        // thread's names.
        errors.PopProcedureName();
        QCOMPARE(errors.CurrentProcedureName(), std::string("Outer"));
        QCOMPARE(errors.FormatErrorText(1), std::string("An unexpected error occurred in Outer."));
        errors.PopProcedureName();
        QCOMPARE(errors.CurrentProcedureName(), std::string());
    }
};

QUORVANE_TEST_MAIN(TestFramework)
#include "tst_framework.moc"
