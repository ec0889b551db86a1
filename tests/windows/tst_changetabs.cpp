// The tabs window through the real frame: the list drives the sheet, " Hide Sheet" hides the
// headings for good, the focus starts in the list, Esc and Close close the window.

#include "Harness.h"

#include "app/Services.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include <set>

using harness::gui;

namespace {

// findChild searches the whole widget tree and returns null when nothing matches, so these helpers
// rely on the window holding one list, one heading bar and one check box.
QListWidget* list(QWidget* window) {
    return window->findChild<QListWidget*>();
}
QTabBar* headings(QWidget* window) {
    return window->findChild<QTabBar*>();
}
QCheckBox* hideSheet(QWidget* window) {
    return window->findChild<QCheckBox*>();
}

// The tab texts that can be seen.
QStringList visibleTabTexts(QWidget* window) {
    // isVisibleTo asks whether a label would show once the window is shown, so a label on a hidden
    // page is left out. The "tab " filter drops unrelated labels. Comparing the result with a
    // one-element list therefore also proves that no second page is showing.
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window) && label->text().contains(QLatin1String("tab ")))
            texts << label->text();
    return texts;
}

QWidget* openTabsWindow() {
    // The first argument is the menu entry to choose, the second the title of the window it opens.
    // Callers check the result for null before using it.
    return harness::openWindow(QStringLiteral("Changing Tabs"), QStringLiteral("Tabs ..."));
}

} // namespace

// Qt Test runs the private slots as tests, apart from init, which runs before every data row, and
// the _data slots, which fill the table that the slot of the same name fetches from.
class TestChangeTabs : public QObject {
    Q_OBJECT
private slots:
    // closeRequests looks for a "[ChangeTabs]" section afterwards, which proves something only if
    // none was left by an earlier row.
    void init() { harness::removeSettings(); }

    void listDrivesTheSheet_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("shown");
        // The list opens with focus but no current entry, so the first Down goes to row 0 and the
        // second to row 1, tab 2. Had row 0 been current from the start, the same keys would end
        // on tab 3.
        QTest::newRow("first arrow lands on the first entry, the next moves on")
            << QList<int>{Qt::Key_Down, Qt::Key_Down} << "You are on tab 2";
        QTest::newRow("End") << QList<int>{Qt::Key_End} << "You are on tab 4";
        QTest::newRow("End then Up") << QList<int>{Qt::Key_End, Qt::Key_Up} << "You are on tab 3";
        // The closing Down makes Home visible in the result: from row 0 it leads to tab 2, whereas
        // without Home it would stay on the last entry, tab 4.
        QTest::newRow("End then Home")
            << QList<int>{Qt::Key_End, Qt::Key_Home, Qt::Key_Down} << "You are on tab 2";
        QTest::newRow("Page Down") << QList<int>{Qt::Key_PageDown} << "You are on tab 4";
        // Every entry begins with a blank; a letter finds the entry all the same.
        QTest::newRow("typed letter, nothing highlighted")
            << QList<int>{Qt::Key_I} << "You are on tab 3";
        // End moves to row 3 first, so the letter must search round past the end to reach row 0.
        // It also makes the expected text differ from the one showing before the letter.
        QTest::newRow("typed letter from another entry")
            << QList<int>{Qt::Key_End, Qt::Key_A} << "This is tab 1";
        // Rows 1 and 3 answer to P: the first press gives tab 2, the second tab 4, the third tab 2
        // again. The presses follow without a pause, so a repeated letter must step on and not be
        // searched for as "pp".
        QTest::newRow("the same letter again: the next entry with it")
            << QList<int>{Qt::Key_P, Qt::Key_P} << "You are on tab 4";
        QTest::newRow("and round to the first")
            << QList<int>{Qt::Key_P, Qt::Key_P, Qt::Key_P} << "You are on tab 2";
    }
    void listDrivesTheSheet() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, shown);
        RUN_IN_FRAME([&] {
            QWidget* window = openTabsWindow();
            QVERIFY(window);
            // The first field is selected once the procedure has handled the opening.
            GUI_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list(window)));
            // The first page shows although no entry is highlighted yet. This is the baseline the
            // keys then have to change.
            QCOMPARE(gui([&] { return visibleTabTexts(window); }), QStringList{"This is tab 1"});
            for (int key : keys) {
                gui([&] {
                    // Letters go in as typed characters. The key codes A to Z are consecutive, so
                    // Key_I gives 'a' + 8, which is 'i'; other keys are sent by their code.
                    if (key >= Qt::Key_A && key <= Qt::Key_Z)
                        QTest::keyClick(list(window), char('a' + (key - Qt::Key_A)));
                    else
                        QTest::keyClick(list(window), static_cast<Qt::Key>(key));
                });
            }
            GUI_TRY_COMPARE(visibleTabTexts(window), QStringList{shown});
            QVERIFY(gui([&] { return headings(window)->isVisible(); }));
        });
    }

    void mouseOnEntriesAndHeadings() {
        RUN_IN_FRAME([] {
            QWidget* window = openTabsWindow();
            QVERIFY(window);
            const auto clickEntry = [&](int row) {
                gui([&] {
                    QListWidget* entries = list(window);
                    // visualItemRect is in viewport coordinates, so the click has to go to the
                    // viewport and not to the list around it.
                    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {},
                                      entries->visualItemRect(entries->item(row)).center());
                });
            };
            clickEntry(1);
            GUI_TRY_COMPARE(visibleTabTexts(window), QStringList{"You are on tab 2"});
            // A click on a heading changes the tab; the list does not follow.
            gui([&] {
                QTest::mouseClick(headings(window), Qt::LeftButton, {},
                                  headings(window)->tabRect(2).center());
            });
            GUI_TRY_COMPARE(visibleTabTexts(window), QStringList{"You are on tab 3"});
            // The list still stands on row 1, so the next click there changes no current row. A
            // sheet driven by row changes alone would stay on tab 3.
            QCOMPARE(gui([&] { return list(window)->currentRow(); }), 1);
            // Clicking the highlighted entry again makes its tab current again.
            clickEntry(1);
            GUI_TRY_COMPARE(visibleTabTexts(window), QStringList{"You are on tab 2"});
        });
    }

    // The highlight moves but never goes: the tab it chose stays current.
    void highlightCannotBeCleared_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+click on the highlighted entry") << "ctrl+click";
        QTest::newRow("Ctrl+Space") << "ctrl+space";
        QTest::newRow("click below the entries") << "click below";
    }
    void highlightCannotBeCleared() {
        QFETCH(QString, how);
        RUN_IN_FRAME([&] {
            QWidget* window = openTabsWindow();
            QVERIFY(window);
            gui([&] {
                QListWidget* entries = list(window);
                const QPoint projects = entries->visualItemRect(entries->item(1)).center();
                // The plain click selects row 1 first. In Qt's usual single selection a Ctrl+click
                // on a selected entry then deselects it, which is what must not happen here. The
                // last variant clicks two pixels above the viewport's bottom edge, so the entries
                // must not reach that far down.
                QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, projects);
                if (how == "ctrl+click")
                    QTest::mouseClick(entries->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                      projects);
                else if (how == "ctrl+space")
                    QTest::keyClick(entries, Qt::Key_Space, Qt::ControlModifier);
                else
                    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {},
                                      QPoint(projects.x(), entries->viewport()->height() - 2));
            });
            GUI_TRY_COMPARE(visibleTabTexts(window), QStringList{"You are on tab 2"});
            gui([&] {
                // Qt keeps selection and current row apart: an entry can stay current after it was
                // deselected, so both are checked.
                QCOMPARE(list(window)->selectedItems().size(), 1);
                QCOMPARE(list(window)->currentRow(), 1);
            });
        });
    }

    void hideSheetIsOneWay() {
        RUN_IN_FRAME([] {
            QWidget* window = openTabsWindow();
            QVERIFY(window);
            gui([&] {
                // Three Downs from no highlight go to rows 0, 1 and 2. Leaving the first tab
                // matters, as it shows that hiding the headings keeps the page and does not reset
                // it.
                QTest::keyClick(list(window), Qt::Key_Down);
                QTest::keyClick(list(window), Qt::Key_Down);
                QTest::keyClick(list(window), Qt::Key_Down);
            });
            GUI_TRY_COMPARE(visibleTabTexts(window), QStringList{"You are on tab 3"});
            gui([&] { QTest::mouseClick(hideSheet(window), Qt::LeftButton); });
            GUI_TRY_VERIFY(!headings(window)->isVisible());
            QCOMPARE(gui([&] { return visibleTabTexts(window); }), QStringList{"You are on tab 3"});
            // Clearing the box leaves the headings hidden.
            gui([&] { QTest::mouseClick(hideSheet(window), Qt::LeftButton); });
            GUI_TRY_VERIFY(!hideSheet(window)->isChecked());
            // That something stays hidden cannot be waited for. Once the box is seen cleared, the
            // pause gives a late reappearance time to show.
            QTest::qWait(100);
            QVERIFY(gui([&] { return !headings(window)->isVisible(); }));
            // Tab moves between the list, the box and the button only; the list still drives.
            const QList<QWidget*> order = gui([&] {
                QList<QWidget*> seen;
                list(window)->setFocus();
                for (int i = 0; i < 3; ++i) {
                    // Each Tab goes to whichever widget has the focus at that moment. Three
                    // presses from the list must come back to it, so a heading bar still in the
                    // tab order would break the sequence.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    seen << QApplication::focusWidget();
                }
                return seen;
            });
            QCOMPARE(order, (gui([&] {
                         return QList<QWidget*>{hideSheet(window),
                                                window->findChild<QPushButton*>(), list(window)};
                     })));
            // Up from row 2 gives row 1, so the page follows the list with the headings gone.
            gui([&] { QTest::keyClick(list(window), Qt::Key_Up); });
            GUI_TRY_COMPARE(visibleTabTexts(window), QStringList{"You are on tab 2"});
        });
    }

    void copiesAreIndependent() {
        RUN_IN_FRAME([] {
            QWidget* first = openTabsWindow();
            QWidget* second = openTabsWindow();
            QVERIFY(first && second && first != second);
            gui([&] { QTest::mouseClick(hideSheet(second), Qt::LeftButton); });
            GUI_TRY_VERIFY(!headings(second)->isVisible());
            QVERIFY(gui([&] { return headings(first)->isVisible(); }));
            // Two windows of one procedure, each on its own thread with its own entry.
            std::multiset<int> threads;
            // The multiset keeps duplicates: two entries on one thread would give a size of 2 here
            // but only 1 in the set built from it below, so the two checks together prove two
            // entries on two threads.
            for (const app::ProcNameEntry& e : app::ErrorMgr().ProcedureNames())
                if (e.NAME == "ChangeTabs")
                    threads.insert(e.THREAD);
            QCOMPARE(threads.size(), std::size_t(2));
            QCOMPARE(std::set<int>(threads.begin(), threads.end()).size(), std::size_t(2));
            QVERIFY(!threads.count(1));
        });
    }

    void closeRequests_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("Close button") << "button";
        QTest::newRow("Enter on Close") << "enter";
        QTest::newRow("Alt+C") << "alt";
        QTest::newRow("window manager close") << "wm";
    }
    void closeRequests() {
        QFETCH(QString, how);
        RUN_IN_FRAME([&] {
            // QPointer turns null when the widget is destroyed, so the wait below is for its
            // destruction; a window that was merely hidden would not pass.
            QPointer<QWidget> window = openTabsWindow();
            QVERIFY(window);
            gui([&] {
                auto* close = window->findChild<QPushButton*>();
                if (how == "esc")
                    QTest::keyClick(list(window), Qt::Key_Escape);
                else if (how == "button")
                    QTest::mouseClick(close, Qt::LeftButton);
                else if (how == "enter")
                    close->setFocus(), QTest::keyClick(close, Qt::Key_Return);
                else if (how == "alt")
                    QTest::keyClick(list(window), Qt::Key_C, Qt::AltModifier);
                else
                    window->close();
            });
            GUI_TRY_VERIFY(!window);
            // Closed through its procedure: placement saved, name popped.
            QVERIFY(harness::settingsText().contains("[ChangeTabs]"));
            for (const app::ProcNameEntry& e : app::ErrorMgr().ProcedureNames())
                QVERIFY(e.NAME != "ChangeTabs");
        });
    }
};

QUORVANE_TEST_MAIN(TestChangeTabs)
#include "tst_changetabs.moc"
