// The main frame: its menu bar, the status texts of its entries, its status zones, its
// standard commands, and closing it with demonstration windows open.

#include "Harness.h"

#include "runtime/DialogUnits.h"

#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>

using harness::gui;

namespace {

// children() gives direct children in the order they were added, so the list index serves as the
// zone number as long as no label is raised or lowered. The cast skips children that are not
// labels.
QList<QLabel*> statusZones() {
    QList<QLabel*> zones;
    for (QObject* child : harness::frame()->statusBar()->children())
        if (auto* label = qobject_cast<QLabel*>(child))
            zones << label;
    return zones;
}

QString firstZone() {
    // value(0) yields null for an empty list, where indexing would not be allowed. The "?" keeps a
    // missing zone from passing as an empty text.
    return gui([] { return statusZones().value(0) ? statusZones()[0]->text() : QString("?"); });
}

// An entry of the bar or of a menu by its text (ampersands included), never by its place.
QAction* entryNamed(const QList<QAction*>& actions, const QString& text) {
    for (QAction* action : actions)
        if (action->text() == text)
            return action;
    // qFatal ends the program, so there is no return after the loop and callers need no null
    // check.
    qFatal("no menu entry \"%s\"", qPrintable(text));
}

QAction* barEntry(const QString& text) {
    return entryNamed(harness::frame()->menuBar()->actions(), text);
}

void hoverBarEntry(const QString& text) {
    QMenuBar* bar = harness::frame()->menuBar();
    // The move goes to the native window rather than the bar, so Qt itself finds the widget under
    // the pointer, as with a real mouse. That takes window coordinates, hence the mapping from the
    // bar.
    QTest::mouseMove(bar->window()->windowHandle(),
                     bar->mapTo(bar->window(), bar->actionGeometry(barEntry(text)).center()));
}

// Unlike entryNamed this returns null when nothing matches, and it passes over bar entries that
// have no menu.
QMenu* menuNamed(const QString& title) {
    for (QAction* action : harness::frame()->menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// The printer setup dialog while it is up (GUI thread).
QPrintDialog* printDialog() {
    // Only a visible dialog counts, so a null result also covers one that is closed but not yet
    // deleted. The tests wait for null to know that the dialog has gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QPrintDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

void hover(QWidget* widget, QPoint at) {
    // An open menu is a window of its own, so the position is mapped to the widget's own window
    // and not to the frame.
    QTest::mouseMove(widget->window()->windowHandle(), widget->mapTo(widget->window(), at));
}

// How many pixels of `area` in the bar's picture are in the palette's highlight colour.
int highlightPixels(const QImage& bar, const QRect& area, const QColor& highlight) {
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside, for example 19 for a height
    // of 20 from 0, so the loops must include them. The area is read as image pixels, which
    // presumes a device pixel ratio of 1.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += bar.pixelColor(x, y).rgb() == highlight.rgb();
    return count;
}

// The stack of the latest procedure thread, as the thread itself sees it when it starts: the
// whole block, and what lies below the start's own frame for the procedure to use.
std::atomic<std::size_t> stackBlock{0};
// Both values are written on the procedure's thread and read on the test's, hence atomics.
std::atomic<std::size_t> stackBelow{0};

// Runs as the thread start hook in place of app::CreateThreadValues, so it has to call that first
// for the thread to get its values.
void noteStack() {
    app::CreateThreadValues();
    pthread_attr_t attributes;
    void* low = nullptr;
    std::size_t size = 0;
    // The glibc call reports the running thread's lowest stack address and size, and its
    // attributes must be destroyed afterwards. If it fails, size stays 0 and the check on the
    // block fails.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &low, &size);
        pthread_attr_destroy(&attributes);
    }
    char here = 0;
    stackBlock = size;
    // The stack grows downwards, so the distance from its lowest address up to a local variable is
    // what is still free. With the low end at 0x1000 and the variable at 0x9000 that is 0x8000, or
    // 32768 bytes.
    stackBelow = static_cast<std::size_t>(&here - static_cast<char*>(low));
}

} // namespace

class TestMainFrame : public QObject {
    Q_OBJECT
private slots:
    // exitClosesNewestFirstAndSavesEach depends on this: the order of the sections tells the order
    // of saving only when the file starts out absent.
    void init() { harness::removeSettings(); }

    void menuEntries_data() {
        // An empty menu name stands for the bar itself. Entries and messages run in parallel, and
        // a separator appears in both as an empty string, so its place is checked too.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("bar")
            << "" << QStringList{"Changing Tabs", "Call A Procedure", "Prettier", "&File",
                                 "&Edit",         "&Window",          "&Help"}
            << QStringList{"", "", "", "", "", "Create and Arrange windows", "Windows Help"};
        QTest::newRow("File") << "&File" << QStringList{"P&rint Setup...", "", "E&xit"}
                              << QStringList{"Setup Printer", "", "Exit this application"};
        QTest::newRow("Edit") << "&Edit" << QStringList{"Cu&t", "&Copy", "&Paste"}
                              << QStringList{"Remove item to Windows Clipboard",
                                             "Copy item to Windows Clipboard",
                                             "Paste contents of Windows Clipboard"};
        QTest::newRow("Window") << "&Window" << QStringList{"T&ile", "&Cascade", "&Arrange Icons"}
                                << QStringList{"Make all open windows visible",
                                               "Stack all open windows", "Align all window icons"};
        QTest::newRow("Help") << "&Help"
                              << QStringList{"&Contents", "&Search for Help On...",
                                             "&How to Use Help"}
                              << QStringList{"View the contents of the help file",
                                             "Search for help on a subject",
                                             "How to use Windows Help"};
    }
    void menuEntries() {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, messages);
        RUN_IN_FRAME([&] {
            gui([&] {
                const QList<QAction*> actions = menu.isEmpty()
                                                    ? harness::frame()->menuBar()->actions()
                                                    : menuNamed(menu)->actions();
                QStringList texts, tips;
                for (QAction* action : actions) {
                    texts << action->text();
                    tips << action->statusTip();
                    // No entry may carry a shortcut of its own, the clipboard commands included.
                    QVERIFY(action->shortcut().isEmpty());
                    QVERIFY(action->isEnabled() && action->isVisible() && !action->isChecked());
                }
                // Comparing whole lists catches a missing, extra or moved entry as well as a wrong
                // text.
                QCOMPARE(texts, entries);
                QCOMPARE(tips, messages);
            });
        });
    }

    void frameShape() {
        RUN_IN_FRAME([] {
            gui([] {
                QMainWindow* f = harness::frame();
                QCOMPARE(f->windowTitle(), QString("Orvella Demo APP"));
                QVERIFY(!(f->windowFlags() & Qt::WindowMinimizeButtonHint));
                QVERIFY(f->windowFlags() & Qt::WindowMaximizeButtonHint);
                // The expected sizes are worked out from the application font, so the test holds
                // whatever font is in use.
                const rt::DialogUnits du = rt::DialogUnits::forFont(QApplication::font());
                auto* client = f->findChild<QMdiArea*>();
                QCOMPARE(client->size(), QSize(du.toPixelsX(310), du.toPixelsY(195)));
                const QList<QLabel*> zones = statusZones();
                QCOMPARE(zones.size(), 4);
                // Zones 1 to 3 have fixed widths. Zone 0 has none to compare with and is checked
                // through sideBySide instead.
                QCOMPARE(zones[1]->width(), du.toPixelsX(80));
                QCOMPARE(zones[2]->width(), du.toPixelsX(120));
                QCOMPARE(zones[3]->width(), du.toPixelsX(45));
                // The first zone takes exactly what the others leave, also after a resize: the
                // zones stand side by side across the whole bar.
                const auto sideBySide = [&] {
                    // x is the sum of the widths so far, which is where the next zone must start.
                    // Widths of 300, 100, 150 and 50 need positions 0, 300, 400 and 550 and a bar
                    // 600 wide; a gap, an overlap or a rest at the end fails.
                    int x = 0;
                    for (QLabel* zone : zones) {
                        if (zone->x() != x)
                            return false;
                        x += zone->width();
                    }
                    return x == f->statusBar()->width();
                };
                QVERIFY(sideBySide());
                const int before = zones[0]->width();
                f->resize(f->width() + 100, f->height());
                // The layout may follow the resize later, so the comparison retries while events
                // are handled. All 100 pixels must go to the first zone.
                QTRY_COMPARE(zones[0]->width(), before + 100);
                QVERIFY(sideBySide());
            });
        });
    }

    void menuTextsInFirstZone() {
        RUN_IN_FRAME([] {
            QMenu* file = gui([] { return menuNamed("&File"); });
            // Bar titles under the pointer with no menu open are not highlighted entries.
            for (const char* title : {"&Window", "&Help", "Changing Tabs"}) // two with a text
                gui([&] { hoverBarEntry(title); });
            QCOMPARE(firstZone(), QString());
            // The loop above ends on a title without a text, where an empty zone would be no
            // surprise. Going back to one that has a text makes the empty zone mean something.
            gui([] { hoverBarEntry("&Help"); });
            QCOMPARE(firstZone(), QString());
            gui([] {
                QMenuBar* bar = harness::frame()->menuBar();
                QTest::mouseClick(bar, Qt::LeftButton, {},
                                  bar->actionGeometry(barEntry("&File")).center());
            });
            GUI_TRY_VERIFY(file->isVisible());
            const auto hoverItem = [file](const QString& text) {
                gui([&] {
                    hover(file, file->actionGeometry(entryNamed(file->actions(), text)).center());
                });
            };
            // Moving from one entry to the next must replace the text, and closing the menu must
            // empty the zone.
            hoverItem("P&rint Setup...");
            GUI_TRY_COMPARE(statusZones()[0]->text(), QString("Setup Printer"));
            hoverItem("E&xit");
            GUI_TRY_COMPARE(statusZones()[0]->text(), QString("Exit this application"));
            gui([&] { file->close(); });
            GUI_TRY_COMPARE(statusZones()[0]->text(), QString());
        });
    }

    // A title highlighted with its menu open shows its text, whether the pointer opened the
    // menu, moved on to another title, or Esc went back to the bar; closing clears it.
    void titleTextsWithTheirMenusOpen() {
        RUN_IN_FRAME([] {
            QMenu* window = gui([] { return menuNamed("&Window"); });
            QMenu* help = gui([] { return menuNamed("&Help"); });
            gui([] {
                QMenuBar* bar = harness::frame()->menuBar();
                hoverBarEntry("&Window");
                QTest::mouseClick(bar, Qt::LeftButton, {},
                                  bar->actionGeometry(barEntry("&Window")).center());
            });
            GUI_TRY_VERIFY(window->isVisible());
            GUI_TRY_COMPARE(statusZones()[0]->text(), QString("Create and Arrange windows"));
            // With one menu open, moving onto another title is enough to switch menus; no click is
            // sent.
            gui([] { hoverBarEntry("&Help"); });
            GUI_TRY_VERIFY(help->isVisible());
            GUI_TRY_COMPARE(statusZones()[0]->text(), QString("Windows Help"));
            // Esc closes the menu but leaves its title active on the bar, so the text has to stay.
            // The second Esc, sent to the bar, leaves the bar and clears it.
            gui([&] { QTest::keyClick(help, Qt::Key_Escape); });
            GUI_TRY_VERIFY(!help->isVisible());
            QCOMPARE(gui([] { return harness::frame()->menuBar()->activeAction(); }),
                     gui([] { return barEntry("&Help"); }));
            // The text was there before Esc, so a retrying check would pass at once. The pause
            // gives a wrong clearing time to happen.
            QTest::qWait(50);
            QCOMPARE(firstZone(), QString("Windows Help"));
            gui([] { QTest::keyClick(harness::frame()->menuBar(), Qt::Key_Escape); });
            GUI_TRY_COMPARE(statusZones()[0]->text(), QString());
            gui([] { hoverBarEntry("&Window"); });
            QTest::qWait(50);
            QCOMPARE(firstZone(), QString());
            // Moves the pointer off the bar, so the test does not end with it on a title.
            gui([] { hover(harness::frame(), harness::frame()->rect().center()); });
        });
    }

    // The entry the keys or the pointer are on is drawn highlighted with no menu open, and
    // the rest of the bar looks as before.
    void barEntryHighlighted_data() {
        QTest::addColumn<bool>("byPointer"); // else Alt, then Right until the entry
        QTest::addColumn<QString>("entry");
        QTest::newRow("Alt alone") << false << "Changing Tabs";
        QTest::newRow("Alt, then Right to Window") << false << "&Window";
        QTest::newRow("pointer over Window") << true << "&Window";
    }
    void barEntryHighlighted() {
        QFETCH(bool, byPointer);
        QFETCH(QString, entry);
        RUN_IN_FRAME([&] {
            // Taken before any key or pointer move, as the picture the later one is compared with.
            const QImage before = gui([] { return harness::frame()->menuBar()->grab().toImage(); });
            gui([&] {
                QWindow* window = harness::frame()->windowHandle();
                if (byPointer) {
                    hoverBarEntry(entry);
                    return;
                }
                // Pressing and releasing Alt with no other key activates the first bar entry. Each
                // Right then moves one further: "&Window" has index 5 and takes five, "Changing
                // Tabs" has index 0 and takes none.
                QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
                QTest::keyRelease(window, Qt::Key_Alt);
                const QList<QAction*> actions = harness::frame()->menuBar()->actions();
                for (qsizetype i = actions.indexOf(barEntry(entry)); i > 0; --i)
                    QTest::keyClick(window, Qt::Key_Right);
            });
            GUI_TRY_VERIFY(harness::frame()->menuBar()->activeAction() == barEntry(entry));
            gui([&] {
                QMenuBar* bar = harness::frame()->menuBar();
                // An open menu would also mark its title, so the highlight counts only with no
                // popup up.
                QVERIFY(!QApplication::activePopupWidget());
                const QImage after = bar->grab().toImage();
                const QColor highlight = bar->palette().color(QPalette::Highlight);
                const QList<QAction*> actions = bar->actions();
                for (int i = 0; i < actions.size(); ++i) {
                    const QRect area = bar->actionGeometry(actions[i]);
                    // With no pixel of the highlight colour beforehand, whatever is counted
                    // afterwards comes from the highlighting.
                    QCOMPARE(highlightPixels(before, area, highlight), 0);
                    if (actions[i] == barEntry(entry))
                        QVERIFY2(highlightPixels(after, area, highlight) * 2 >
                                     area.width() * area.height(),
                                 qPrintable(actions[i]->text()));
                    else
                        QCOMPARE(after.copy(area), before.copy(area));
                }
            });
        });
    }

    // Each window's thread has the 25000 bytes its procedure is given: glibc takes what the
    // thread itself needs (TLS, bookkeeping) out of the block, so the block is those bytes and
    // PTHREAD_STACK_MIN on top, rounded up to a page.
    void procedureThreadsHaveTheirStack_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("Changing Tabs") << "Changing Tabs"
                                       << "Tabs ...";
        QTest::newRow("Call A Procedure") << "Call A Procedure"
                                          << "Call procedures";
        QTest::newRow("Prettier") << "Prettier"
                                  << "Aesthetics";
    }
    void procedureThreadsHaveTheirStack() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        // Cleared so that the figures of an earlier row cannot satisfy the checks for this one.
        stackBlock = 0;
        // The hook has to be in place before the window's thread starts, since it measures at that
        // moment. The usual hooks are put back afterwards so later tests run with them.
        rt::setThreadHooks({&noteStack, &app::ReleaseThreadValues});
        RUN_IN_FRAME([&] { QVERIFY(harness::openWindow(command, title)); });
        rt::setThreadHooks({&app::CreateThreadValues, &app::ReleaseThreadValues});
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        QVERIFY2(stackBelow >= 25000, qPrintable(QString::number(stackBelow)));
        const auto reserve = static_cast<std::size_t>(PTHREAD_STACK_MIN);
        // The block may exceed the sum by less than one page, which is what rounding up can add.
        // With a reserve of 16384 and pages of 4096, the sum of 41384 rounds up to 45056, below
        // the limit of 45480.
        QVERIFY2(stackBlock >= 25000 + reserve && stackBlock < 25000 + reserve + page,
                 qPrintable(QString::number(stackBlock)));
    }

    void commandsWithoutVisibleEffect() {
        RUN_IN_FRAME([] {
            QWidget* tabs = harness::openWindow("Changing Tabs", "Tabs ...");
            QVERIFY(tabs);
            // Geometry and window count are taken once the window is up, so a later difference can
            // only come from the commands.
            const QRect where = gui([&] { return tabs->geometry(); });
            const int windows = gui([] { return int(QApplication::topLevelWidgets().size()); });
            // A known text on the clipboard shows whether Cut or Copy wrote to it.
            gui([] { QGuiApplication::clipboard()->setText("untouched"); });
            // Owned windows are not child windows of the client area: arranging changes nothing
            // and the window list lists nothing; there is no help file to open (the help
            // viewer's own help is tst_helpviewer's).
            for (const char* command : {"T&ile", "&Cascade", "&Arrange Icons", "&Contents",
                                        "&Search for Help On...", "Cu&t", "&Copy", "&Paste"})
                QVERIFY2(harness::chooseMenu(command), command);
            QTest::qWait(100);
            QCOMPARE(gui([&] { return tabs->geometry(); }), where);
            QCOMPARE(gui([] { return int(QApplication::topLevelWidgets().size()); }), windows);
            QCOMPARE(gui([] { return QGuiApplication::clipboard()->text(); }),
                     QString("untouched"));
            gui([] {
                QMenu* list = menuNamed("&Window");
                // Emitted by hand so that anything filling the menu as it opens gets its chance.
                // The three fixed entries must still be all there is.
                emit list->aboutToShow();
                QCOMPARE(list->actions().size(), 3);
            });
        });
    }

    void printerSetupIsModalToTheFrameOnly() {
        RUN_IN_FRAME([] {
            QWidget* tabs = harness::openWindow("Changing Tabs", "Tabs ...");
            QVERIFY(tabs);
            const auto openDialog = [] {
                QVERIFY(harness::chooseMenu("P&rint Setup..."));
                GUI_TRY_VERIFY(printDialog() && printDialog()->isVisible());
            };
            openDialog();
            gui([&] {
                QPrintDialog* dialog = printDialog();
                QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(harness::frame()));
                QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintSelection));
                // Qt sees no modal window, so the frame is held off by its disabled menu bar
                // alone, and the demonstration window stays usable.
                QVERIFY(!QApplication::activeModalWidget()); // nothing else is blocked
                QVERIFY(!harness::frame()->menuBar()->isEnabled());
                QVERIFY(tabs->isEnabled());
            });
            // The demonstration window still takes keys: its list changes the tab.
            gui([&] {
                tabs->activateWindow();
                QTest::keyClick(tabs->findChild<QListWidget*>(), Qt::Key_End);
            });
            // Tab indexes start at 0, so End on the list gives 3, the fourth tab.
            GUI_TRY_COMPARE(tabs->findChild<QTabBar*>()->currentIndex(), 3);
            gui([] { printDialog()->reject(); });
            GUI_TRY_VERIFY(!printDialog());
            QVERIFY(gui([] { return harness::frame()->menuBar()->isEnabled(); }));
            // Confirming makes the dialog's choice the program's current printer, which the
            // next Print Setup starts from.
            openDialog();
            gui([] {
                // The cancelled dialog left the printer as it was, so the count is still 1. The 3
                // set here and accepted must be what the next dialog starts with.
                QCOMPARE(printDialog()->printer()->copyCount(), 1);
                // Looked up by object name inside Qt's own dialog, so the result is checked before
                // use.
                QSpinBox* copies = printDialog()->findChild<QSpinBox*>("copies");
                QVERIFY(copies);
                copies->setValue(3);
                printDialog()->accept();
            });
            GUI_TRY_VERIFY(!printDialog());
            openDialog();
            gui([] {
                QCOMPARE(printDialog()->printer()->copyCount(), 3);
                printDialog()->reject();
            });
            GUI_TRY_VERIFY(!printDialog());
        });
    }

    void exitClosesNewestFirstAndSavesEach() {
        // Declared outside the frame's run because the handlers below write to it while the
        // windows are being destroyed, and it is read after the run.
        QStringList closed;
        RUN_IN_FRAME([&] {
            QVERIFY(harness::openWindow("Changing Tabs", "Tabs ..."));
            QVERIFY(harness::openWindow("Call A Procedure", "Call procedures"));
            QVERIFY(harness::openWindow("Prettier", "Aesthetics"));
            gui([&] {
                for (const QString title : {"Tabs ...", "Call procedures", "Aesthetics"})
                    for (QWidget* w : harness::windowsTitled(title))
                        connect(w, &QObject::destroyed, qApp,
                                [&closed, title] { closed << title; });
            });
            QVERIFY(harness::chooseMenu("E&xit"));
        });
        // The windows go in the reverse of the order they were opened in. The parentheses keep the
        // preprocessor from splitting the macro's arguments at the commas inside the braces.
        QCOMPARE(closed, (QStringList{"Aesthetics", "Call procedures", "Tabs ..."}));
        // A fresh file gets its sections in the order they were first written.
        QStringList sections;
        for (const QString& line : harness::settingsText().split('\n'))
            if (line.startsWith('['))
                sections << line.trimmed();
        // "[Main]" comes last, so the frame saves its own section after those of its windows.
        QCOMPARE(sections,
                 (QStringList{"[Prettier]", "[CallingProcedures]", "[ChangeTabs]", "[Main]"}));
    }
};

QUORVANE_TEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
