// The call procedures and aesthetics windows: a headingless sheet follows ?LIST1, ?LIST2's
// actions announce themselves in a message box modal to their own window only, and the focus
// goes back to the list the action names.

#include "Harness.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

using harness::gui;

namespace {

struct Kind {
    const char* menu;
    const char* title;
};
const Kind CallProcedures{"Call A Procedure", "Call procedures"};
const Kind Aesthetics{"Prettier", "Aesthetics"};

QListWidget* list(QWidget* window, int which) {
    QList<QListWidget*> lists = window->findChildren<QListWidget*>();
    std::sort(lists.begin(), lists.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return lists.value(which - 1);
}

QStringList visibleTexts(QWidget* window) {
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window))
            texts << label->text();
    texts.sort();
    return texts;
}

void clickEntry(QWidget* window, int which, int row) {
    gui([&] {
        QListWidget* l = list(window, which);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->item(row)).center());
    });
}

QWidget* focused() {
    return gui([] { return QApplication::focusWidget(); });
}

QWidget* open(const Kind& kind) {
    return harness::openWindow(kind.menu, kind.title);
}

QWidget* waitForBox() {
    harness::waitUntil(
        [] { return harness::messageBox() && harness::messageBox()->isActiveWindow(); });
    return gui([] { return harness::messageBox(); });
}

} // namespace

class TestCallProcedures : public QObject {
    Q_OBJECT
private slots:
    void init() { harness::removeSettings(); }

    void opensWithoutHeadings_data() {
        QTest::addColumn<bool>("aesthetics");
        QTest::newRow("Call procedures") << false;
        QTest::newRow("Aesthetics") << true;
    }
    void opensWithoutHeadings() {
        QFETCH(bool, aesthetics);
        RUN_IN_FRAME([&] {
            QWidget* window = open(aesthetics ? Aesthetics : CallProcedures);
            QVERIFY(window);
            GUI_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list(window, 1)));
            gui([&] {
                QVERIFY(!window->findChild<QTabBar*>()->isVisible());
                QVERIFY(!list(window, 1)->currentItem() ||
                        !list(window, 1)->currentItem()->isSelected());
                for (QListWidget* l : window->findChildren<QListWidget*>())
                    QCOMPARE(l->frameShape() == QFrame::NoFrame, aesthetics);
            });
            const QStringList flat =
                aesthetics ? QStringList{"Lists are flat and transparent"} : QStringList{};
            for (int row = 0; row < 4; ++row) {
                clickEntry(window, 1, row);
                const QString tab =
                    row == 0 ? "This is tab 1" : QString("You are on tab %1").arg(row + 1);
                QStringList expected = flat + QStringList{tab};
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
            clickEntry(window, 1, 2); // tab 3
            GUI_TRY_VERIFY(visibleTexts(window).contains("You are on tab 3"));
            clickEntry(window, 2, row);
            QWidget* box = waitForBox();
            QVERIFY(box);
            gui([&] {
                auto* b = qobject_cast<QMessageBox*>(box);
                QCOMPARE(b->text(), message);
                QCOMPARE(b->icon(), QMessageBox::NoIcon);
                QVERIFY(b->windowTitle().trimmed().isEmpty());
                QCOMPARE(b->buttons().size(), 1);
                QCOMPARE(b->buttons()[0]->text(), QString("OK"));
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b->buttons()[0]));
                QVERIFY(!window->isEnabled());
                QVERIFY(harness::frame()->isEnabled());
            });
            gui([&] { QTest::keyClick(box, Qt::Key_Return); });
            GUI_TRY_VERIFY(!harness::messageBox());
            GUI_TRY_COMPARE(QApplication::focusWidget(),
                            static_cast<QWidget*>(list(window, focusList)));
            gui([&] {
                QVERIFY(window->isEnabled());
                QCOMPARE(list(window, 1)->currentRow(), 2);
                QVERIFY(visibleTexts(window).contains("You are on tab 3"));
            });
        });
    }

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
            QCOMPARE(focused(), gui([&] { return static_cast<QWidget*>(list(window, 2)); }));
            gui([&] { QTest::keyClick(list(window, 2), Qt::Key_Down); });
            box = waitForBox();
            QCOMPARE(gui([&] { return harness::messageText(box); }),
                     QString("You want to empty the log."));
            gui([&] { QTest::keyClick(box, Qt::Key_Return); });
            GUI_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list(window, 1)));
            // Now a Down changes the tab instead of calling an action.
            gui([&] { QTest::keyClick(list(window, 1), Qt::Key_Down); });
            GUI_TRY_VERIFY(visibleTexts(window).contains("This is tab 1"));
            QTest::qWait(100);
            QVERIFY(!harness::messageBox());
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
            // The frame's menu still opens windows, and they take input.
            QWidget* tabs = harness::openWindow("Changing Tabs", "Tabs ...");
            QVERIFY(tabs);
            gui([&] { QTest::keyClick(tabs->findChild<QListWidget*>(), Qt::Key_End); });
            GUI_TRY_VERIFY(visibleTexts(tabs).contains("You are on tab 4"));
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

    void aestheticListsDrawNothingOfTheirOwn() {
        RUN_IN_FRAME([] {
            QWidget* window = open(Aesthetics);
            QVERIFY(window);
            gui([&] {
                const QColor background = window->palette().color(QPalette::Window);
                for (int which : {1, 2}) {
                    QListWidget* l = list(window, which);
                    QCOMPARE(l->frameShape(), QFrame::NoFrame);
                    QVERIFY(!l->autoFillBackground() && !l->viewport()->autoFillBackground());
                    // Rendered over the window: below the last entry only the window's colour.
                    const QImage image = window->grab(l->geometry()).toImage();
                    const QRect last = l->visualItemRect(l->item(l->count() - 1));
                    for (int y = last.bottom() + 3; y < image.height() - 1; y += 3)
                        for (int x = 1; x < image.width() - 1; x += 5)
                            QCOMPARE(image.pixelColor(x, y).rgb(), background.rgb());
                    // The highlighted entry stays legible on it.
                    QVERIFY(l->palette().color(QPalette::Highlight) != background);
                }
            });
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

QUORVANE_TEST_MAIN(TestCallProcedures)
#include "tst_callprocedures.moc"
