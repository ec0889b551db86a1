// The call procedures and aesthetics windows: a headingless sheet follows ?LIST1, ?LIST2's
// actions announce themselves in a message box, and the focus goes back to the list the action
// names. The boxes' modality has a suite of its own (tst_actionboxes).

#include "ActionWindows.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>

namespace {

using namespace actionwindows;

// Called from the steps, which must not read the focus on their own thread; the pointer that comes
// back is only compared.
QWidget* focused() {
    return gui([] { return QApplication::focusWidget(); });
}

} // namespace

// Checks both windows through what a user sees: label texts, list rows, focus and message boxes.
// Each test opens the program's frame anew through RUN_IN_FRAME and works on a window opened from
// its menu, with list 1 holding the tabs and list 2 the actions.
class TestCallProcedures : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and every data row, so no row starts from
    // settings that an earlier one saved.
    void init() { harness::removeSettings(); }

    void opensWithoutHeadings_data() {
        QTest::addColumn<bool>("aesthetics");
        QTest::newRow("Call procedures") << false;
        QTest::newRow("Aesthetics") << true;
    }
    void opensWithoutHeadings() {
        // Fetched outside the steps and captured by reference; this holds because runInFrame()
        // joins the driver before it returns.
        QFETCH(bool, aesthetics);
        RUN_IN_FRAME([&] {
            QWidget* window = open(aesthetics ? Aesthetics : CallProcedures);
            QVERIFY(window);
            GUI_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list(window, 1)));
            gui([&] {
                QVERIFY(!window->findChild<QTabBar*>()->isVisible());
                // A list may have a current entry that is not selected, so either no current entry
                // or an unselected one passes.
                QVERIFY(!list(window, 1)->currentItem() ||
                        !list(window, 1)->currentItem()->isSelected());
                // Compares two truths: each list must be frameless in the aesthetics window and
                // must have a frame in the other.
                for (QListWidget* l : window->findChildren<QListWidget*>())
                    QCOMPARE(l->frameShape() == QFrame::NoFrame, aesthetics);
            });
            const QStringList flat =
                aesthetics ? QStringList{"Lists are flat and transparent"} : QStringList{};
            for (int row = 0; row < 4; ++row) {
                clickEntry(window, 1, row);
                // The first tab has a wording of its own; the others count from one, so row 3
                // gives "You are on tab 4".
                const QString tab =
                    row == 0 ? "This is tab 1" : QString("You are on tab %1").arg(row + 1);
                QStringList expected = flat + QStringList{tab};
                // visibleTexts() returns its texts sorted, so the expected ones must be too. The
                // whole lists are compared, so an extra visible label fails as well as a missing
                // one.
                expected.sort();
                GUI_TRY_COMPARE(visibleTexts(window), expected);
                QVERIFY(!harness::messageBox());
            }
        });
    }

    void actions_data() {
        QTest::addColumn<bool>("aesthetics");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focusList");
        const char* messages[] = {"You have called the configuration program.",
                                  "You want to empty the log.", "View events selected",
                                  "Print Log selected", "Start Korvex selected"};
        // Gives ten rows, five per window. The last column is the list that gets the focus back:
        // rows 0 to 2 name list 1, rows 3 and 4 name list 2. "Call procedures 4", for example, is
        // row 3 with "Print Log selected" and list 2.
        for (bool aesthetics : {false, true})
            for (int row = 0; row < 5; ++row)
                QTest::addRow("%s %d", aesthetics ? "Aesthetics" : "Call procedures", row + 1)
                    << aesthetics << row << messages[row] << (row < 3 ? 1 : 2);
    }
    void actions() {
        QFETCH(bool, aesthetics);
        QFETCH(int, row);
        QFETCH(QString, message);
        QFETCH(int, focusList);
        RUN_IN_FRAME([&] {
            QWidget* window = open(aesthetics ? Aesthetics : CallProcedures);
            QVERIFY(window);
            // Leaves the first tab, so that the checks after the box can tell whether the action
            // changed the tab.
            clickEntry(window, 1, 2); // tab 3
            GUI_TRY_VERIFY(visibleTexts(window).contains("You are on tab 3"));
            clickEntry(window, 2, row);
            QWidget* box = waitForBox();
            QVERIFY(box);
            // A check that fails in here only leaves this lambda; gui() then ends the steps on the
            // driver.
            gui([&] {
                auto* b = qobject_cast<QMessageBox*>(box);
                QCOMPARE(b->text(), message);
                QCOMPARE(b->icon(), QMessageBox::NoIcon);
                // A title made of blanks counts as empty.
                QVERIFY(b->windowTitle().trimmed().isEmpty());
                QCOMPARE(b->buttons().size(), 1);
                QCOMPARE(b->buttons()[0]->text(), QString("OK"));
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b->buttons()[0]));
                // The box blocks its own window and leaves the frame usable.
                QVERIFY(!window->isEnabled());
                QVERIFY(harness::frame()->isEnabled());
            });
            gui([&] { QTest::keyClick(box, Qt::Key_Return); });
            GUI_TRY_VERIFY(!harness::messageBox());
            // Polled, since the box may be gone before the focus has moved back.
            GUI_TRY_COMPARE(QApplication::focusWidget(),
                            static_cast<QWidget*>(list(window, focusList)));
            gui([&] {
                QVERIFY(window->isEnabled());
                // Row 2 is tab 3, chosen before the action; calling the action must leave it
                // current.
                QCOMPARE(list(window, 1)->currentRow(), 2);
                QVERIFY(visibleTexts(window).contains("You are on tab 3"));
            });
        });
    }

    // Ctrl+click chooses as a click does, also on the highlighted entry, which stays highlighted.
    void ctrlClickOnTheHighlightedAction() {
        RUN_IN_FRAME([] {
            QWidget* window = open(CallProcedures);
            QVERIFY(window);
            // The first round highlights the entry, the second clicks it while highlighted, where
            // a toggling Ctrl+click would deselect it. Both must raise the box and leave that one
            // row selected.
            for (int i = 0; i < 2; ++i) {
                gui([&] {
                    QListWidget* actions = list(window, 2);
                    QTest::mouseClick(actions->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                      actions->visualItemRect(actions->item(2)).center());
                });
                QWidget* box = waitForBox();
                QVERIFY(box);
                QCOMPARE(gui([&] { return harness::messageText(box); }),
                         QString("View events selected"));
                gui([&] { QTest::keyClick(box, Qt::Key_Return); });
                GUI_TRY_VERIFY(!harness::messageBox());
                gui([&] {
                    QCOMPARE(list(window, 2)->selectedItems().size(), 1);
                    QCOMPARE(list(window, 2)->currentRow(), 2);
                });
            }
        });
    }

    void keyboardChoosesActionsAndTabs() {
        RUN_IN_FRAME([] {
            QWidget* window = open(CallProcedures);
            QVERIFY(window);
            clickEntry(window, 2, 0); // Configure QVR
            QWidget* box = waitForBox();
            QVERIFY(box);
            gui([&] { QTest::keyClick(box, Qt::Key_Return); });
            GUI_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list(window, 1)));
            // Back into ?LIST2 with Tab; Down calls the next action.
            gui([&] { QTest::keyClick(list(window, 1), Qt::Key_Tab); });
            // Checked before the next key, because Down means something different in each list.
            QCOMPARE(focused(), gui([&] { return static_cast<QWidget*>(list(window, 2)); }));
            gui([&] { QTest::keyClick(list(window, 2), Qt::Key_Down); });
            box = waitForBox();
            QCOMPARE(gui([&] { return harness::messageText(box); }),
                     QString("You want to empty the log."));
            gui([&] { QTest::keyClick(box, Qt::Key_Return); });
            GUI_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list(window, 1)));
            // Now a Down changes the tab instead of calling an action.
            gui([&] { QTest::keyClick(list(window, 1), Qt::Key_Down); });
            // No tab has been chosen in this test so far, so the first Down lands on the first
            // entry, not the second.
            GUI_TRY_VERIFY(visibleTexts(window).contains("This is tab 1"));
            // An absence cannot be polled for; the pause gives a wrongly raised box time to show
            // up.
            QTest::qWait(100);
            QVERIFY(!harness::messageBox());
            // A typed letter in ?LIST2 calls the action it moves to, as an arrow key does.
            gui([&] { QTest::keyClick(list(window, 1), Qt::Key_Tab); });
            // The letter moves from row 1, the action called last, to the row whose message begins
            // with "Start Korvex".
            gui([&] { QTest::keyClick(list(window, 2), 's'); });
            box = waitForBox();
            QCOMPARE(gui([&] { return harness::messageText(box); }),
                     QString("Start Korvex selected"));
            gui([&] { QTest::keyClick(box, Qt::Key_Return); });
            GUI_TRY_VERIFY(!harness::messageBox());
        });
    }

    void aestheticListsDrawNothingOfTheirOwn() {
        RUN_IN_FRAME([] {
            QWidget* window = open(Aesthetics);
            QVERIFY(window);
            gui([&] {
                // The window's own colour is the reference for every pixel sampled below.
                const QColor background = window->palette().color(QPalette::Window);
                for (int which : {1, 2}) {
                    QListWidget* l = list(window, which);
                    QCOMPARE(l->frameShape(), QFrame::NoFrame);
                    // The viewport is a widget of its own that could paint a background, so both
                    // it and the list are checked.
                    QVERIFY(!l->autoFillBackground() && !l->viewport()->autoFillBackground());
                    // Rendered over the window: below the last entry only the window's colour.
                    const QImage image = window->grab(l->geometry()).toImage();
                    // This rectangle is in viewport coordinates while the image covers the whole
                    // list; with no frame, as checked above, the two line up and last.bottom() can
                    // serve as an image row.
                    const QRect last = l->visualItemRect(l->item(l->count() - 1));
                    // Samples every third row and every fifth column, starting 3 pixels below the
                    // last entry and leaving out the outermost pixels. rgb() keeps alpha out of
                    // the comparison.
                    for (int y = last.bottom() + 3; y < image.height() - 1; y += 3)
                        for (int x = 1; x < image.width() - 1; x += 5)
                            QCOMPARE(image.pixelColor(x, y).rgb(), background.rgb());
                    // The highlighted entry stays legible on it.
                    QVERIFY(l->palette().color(QPalette::Highlight) != background);
                }
            });
        });
    }
};

// Supplies main(), which sets up the runtime and the services around the test object. The moc file
// is included after it because a class with Q_OBJECT is defined in this source file.
QUORVANE_TEST_MAIN(TestCallProcedures)
#include "tst_callprocedures.moc"
