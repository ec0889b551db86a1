// The message boxes of the call procedures window: Esc leaves them up, they block their own
// window only, two windows' boxes are independent, and the program's exit closes them.

#include "ActionWindows.h"

#include <QClipboard>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

using namespace actionwindows;

namespace {

// Input as the window system delivers it, through the toolkit's modality filter: a window that
// a modal box blocks never sees it. (QAction::trigger and key events sent to a widget pass
// that filter by.)
void clickBarEntry(const QString& text) {
    QMainWindow* frame = harness::frame();
    QMenuBar* bar = frame->menuBar();
    for (QAction* action : bar->actions())
        if (action->text() == text)
            QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {},
                              bar->mapTo(frame, bar->actionGeometry(action).center()));
}

void pressKey(QWidget* window, Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key);
}

} // namespace

class TestActionBoxes : public QObject {
    Q_OBJECT
private slots:
    void init() { harness::removeSettings(); }

    void boxIgnoresEscape() {
        RUN_IN_FRAME([] {
            QWidget* window = open(CallProcedures);
            QVERIFY(window);
            clickEntry(window, 2, 3);
            QPointer<QWidget> box = waitForBox();
            QVERIFY(box);
            gui([&] { QTest::keyClick(box, Qt::Key_Escape); });
            QTest::qWait(100);
            QVERIFY(gui([&] { return box && box->isVisible(); }));
            gui([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); });
            GUI_TRY_VERIFY(!harness::messageBox());
            // Clicking the highlighted entry again shows its message again.
            clickEntry(window, 2, 3);
            box = waitForBox();
            QVERIFY(box);
            QCOMPARE(gui([&] { return harness::messageText(box); }), QString("Print Log selected"));
        });
    }

    void ctrlCCopiesTheBox() {
        // As a Windows box copies itself; the end-to-end tests read the box's text this way.
        RUN_IN_FRAME([] {
            QWidget* window = open(CallProcedures);
            QVERIFY(window);
            gui([] { QGuiApplication::clipboard()->clear(); });
            clickEntry(window, 2, 3);
            QPointer<QWidget> box = waitForBox();
            QVERIFY(box);
            gui([&] { QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier); });
            const QString line = "---------------------------\n";
            QCOMPARE(gui([] { return QGuiApplication::clipboard()->text(); }),
                     line + " \n" + line + "Print Log selected\n" + line + "OK   \n" + line);
            QVERIFY(gui([&] { return box && box->isVisible(); }));
        });
    }

    void onlyTheOwnWindowIsBlocked() {
        RUN_IN_FRAME([] {
            QWidget* calls = open(CallProcedures);
            QVERIFY(calls);
            clickEntry(calls, 2, 4);
            QPointer<QWidget> box = waitForBox();
            QVERIFY(box);
            // The box stands centred over the frame, inside the screen's work area.
            gui([&] {
                const QRect work = box->screen()->availableGeometry();
                QVERIFY(work.contains(box->frameGeometry()));
                QVERIFY((box->frameGeometry().center() - harness::frame()->frameGeometry().center())
                            .manhattanLength() <= 2);
            });
            // The frame's menu still opens windows, and they take input; the box's own window
            // takes none.
            gui([] { clickBarEntry("Changing Tabs"); });
            QWidget* tabs = nullptr;
            harness::waitUntil([&] {
                tabs = harness::windowsTitled("Tabs ...").value(0);
                return tabs && tabs->isActiveWindow() && QApplication::focusWidget();
            });
            QVERIFY(tabs);
            gui([&] { pressKey(tabs, Qt::Key_End); });
            GUI_TRY_VERIFY(visibleTexts(tabs).contains("You are on tab 4"));
            gui([&] {
                pressKey(calls, Qt::Key_Home);
                QTest::mouseClick(calls->windowHandle(), Qt::LeftButton, {},
                                  list(calls, 1)->mapTo(calls, list(calls, 1)->rect().center()));
            });
            QTest::qWait(100);
            QVERIFY(gui([&] { return list(calls, 1)->selectedItems().isEmpty(); }));
            QCOMPARE(gui([&] { return list(calls, 2)->currentRow(); }), 4);
            // Exit skips the blocked window: the tabs window closes, the frame beeps and stays.
            QPointer<QWidget> guardTabs(tabs);
            QVERIFY(harness::chooseMenu("E&xit"));
            GUI_TRY_VERIFY(!guardTabs);
            QTest::qWait(100);
            QVERIFY(gui([&] { return harness::frame() && harness::frame()->isVisible() && box; }));
            gui([&] { QTest::keyClick(box, Qt::Key_Return); });
            GUI_TRY_VERIFY(!box);
            QPointer<QWidget> guardCalls(calls);
            QVERIFY(harness::chooseMenu("E&xit"));
            GUI_TRY_VERIFY(!guardCalls && !harness::frame());
        });
        QVERIFY(harness::settingsText().contains("[CallingProcedures]"));
    }

    void boxesOfTwoWindowsAreIndependent() {
        RUN_IN_FRAME([] {
            QWidget* first = open(CallProcedures);
            QWidget* second = open(CallProcedures);
            QVERIFY(first && second && first != second);
            clickEntry(first, 2, 3);
            QPointer<QWidget> firstBox = waitForBox();
            QVERIFY(firstBox);
            // The other window still takes input and shows a box of its own.
            gui([&] { second->activateWindow(); });
            clickEntry(second, 2, 4);
            QPointer<QWidget> secondBox;
            harness::waitUntil([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w != firstBox && w->isVisible() && qobject_cast<QMessageBox*>(w))
                        secondBox = w;
                return secondBox != nullptr;
            });
            QVERIFY(secondBox);
            QCOMPARE(gui([&] { return harness::messageText(secondBox); }),
                     QString("Start Korvex selected"));
            gui([&] { QTest::keyClick(secondBox, Qt::Key_Return); });
            GUI_TRY_VERIFY(!secondBox && second->isEnabled());
            QVERIFY(gui([&] { return firstBox && !first->isEnabled(); }));
            gui([&] { QTest::keyClick(firstBox, Qt::Key_Return); });
            GUI_TRY_VERIFY(!firstBox && first->isEnabled());
            // Esc in the window itself closes it.
            QPointer<QWidget> guard(first);
            gui([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
            GUI_TRY_VERIFY(!guard);
        });
    }

    // Last: once the application exits, Qt starts no more event loops in this process.
    void applicationExitClosesEverythingEvenABox() {
        RUN_IN_FRAME([] {
            QWidget* calls = open(CallProcedures);
            QVERIFY(calls);
            clickEntry(calls, 2, 3);
            QVERIFY(waitForBox());
            QVERIFY(harness::openWindow("Changing Tabs", "Tabs ..."));
            gui([] { QCoreApplication::exit(0); });
            GUI_TRY_VERIFY(!harness::frame());
        });
        const QString text = harness::settingsText();
        QVERIFY(text.contains("[CallingProcedures]") && text.contains("[ChangeTabs]") &&
                text.contains("[Main]"));
    }
};

QUORVANE_TEST_MAIN(TestActionBoxes)
#include "tst_actionboxes.moc"
