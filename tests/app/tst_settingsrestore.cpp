// What a hand-edited or saved settings file restores into real windows, and placements that
// come back as they were saved.

#include "SettingsFiles.h"

#include "windows/ChangeTabs.h"
#include "windows/Main.h"

#include <QGuiApplication>
#include <QScreen>

using namespace settingstest;

// Writes settings text to the file, opens a real window, has the app restore a placement into it,
// and compares the window's geometry and state with what the text should give. The table cases
// cover missing, malformed and extreme values. Others start from a maximized window, bound
// oversized windows by the desktop, or save straight after restoring and expect the file text
// unchanged. The section name in the text has to match the one passed to the restore, and the text
// has to be written before that call.
class TestSettingsRestore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every data row as well as every test function, so keys written by
    // one row cannot reach the next.
    void init() { harness::removeSettings(); }

    void restore_data() {
        QTest::addColumn<bool>("frame");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("expected"); // x, y, width, height; -1 = as opened, -2 = any
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        const QList<int> untouched{-1, -1, -1, -1};
        const QList<int> stateOnly{-2, -2, -2, -2}; // the state change moves the window
        QTest::newRow("all keys")
            << true
            << QByteArray(
                   "[W]\nMaximize=No\nMinimize=No\nXPos=12\nYPos=34\nWidth=200\nHeight=100\n")
            << QList<int>{12, 34, 200, 100} << false << false;
        // Without a Maximize value the rest of the section is ignored: XPos=12 and YPos=34 are
        // present, yet the window stays where it opened.
        QTest::newRow("Maximize missing")
            << true << QByteArray("[W]\nMinimize=No\nXPos=12\nYPos=34\n") << untouched << false
            << false;
        QTest::newRow("Maximize empty") << true << QByteArray("[W]\nMaximize=\nXPos=12\nYPos=34\n")
                                        << untouched << false << false;
        // The match is case-sensitive. "yes" does not maximize, and it voids the section as a
        // missing value does, so XPos=12 is not applied either.
        QTest::newRow("Maximize lower case")
            << true << QByteArray("[W]\nMaximize=yes\nXPos=12\n") << untouched << false << false;
        QTest::newRow("trailing blanks") << true << QByteArray("[W]\nMaximize=Yes  \nMinimize=No\n")
                                         << stateOnly << true << false;
        // Quotes keep the blanks inside them, which the state's reading still drops.
        QTest::newRow("blanks inside quotes")
            << true << QByteArray("[W]\nMaximize=\"No  \"\nMinimize=\"Yes \"\n") << stateOnly
            << false << true;
        // Each coordinate stands alone: x becomes 12 while y keeps its opening value.
        QTest::newRow("XPos without YPos") << true << QByteArray("[W]\nMaximize=No\nXPos=12\n")
                                           << QList<int>{12, -1, -1, -1} << false << false;
        // A key that is present but empty or not a number reads as 0 and moves the window; only an
        // absent key, here Width and Height, leaves the opening value.
        QTest::newRow("empty XPos is 0")
            << true << QByteArray("[W]\nMaximize=No\nXPos=\nYPos=abc\n") << QList<int>{0, 0, -1, -1}
            << false << false;
        // Positions are not pulled back onto the screen, unlike sizes, which are bounded.
        QTest::newRow("far off screen")
            << true << QByteArray("[W]\nMaximize=No\nXPos=-30000\nYPos=90000\n")
            << QList<int>{-30000, 90000, -1, -1} << false << false;
        QTest::newRow("maximized")
            << true << QByteArray("[W]\nMaximize=Yes\nMinimize=No\n") << stateOnly << true << false;
        QTest::newRow("minimized")
            << true << QByteArray("[W]\nMaximize=No\nMinimize=Yes\n") << stateOnly << false << true;
        // Values at the edge of int. The geometry is left unchecked, so the row asks only that the
        // restore returns with the window neither maximized nor minimized.
        QTest::newRow("extremes")
            << true
            << QByteArray("[W]\nMaximize=No\nMinimize=No\nXPos=2147483647\nYPos=-2147483647\n"
                          "Width=2147483647\nHeight=2147483647\n")
            << QList<int>{-2, -2, -2, -2} << false << false;
        // The position is taken, but 999 by 999 is not: the window keeps its own 260 by 203.
        QTest::newRow("fixed size ignores sizes")
            << false
            << QByteArray("[W]\nMaximize=No\nMinimize=No\nXPos=5\nYPos=6\nWidth=999\nHeight=999\n")
            << QList<int>{5, 6, 260, 203} << false << false;
    }
    void restore() {
        QFETCH(bool, frame);
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, expected);
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        writeSettings(file);
        OpenWindow w(frame ? windows::MainDefinition() : windows::ChangeTabsDefinition());
        // Read before the restore, as the reference for every -1 in the expected list. For {12,
        // -1, -1, -1}, x is compared with 12 and the other three with these values.
        const QList<int> opened{w.window.x(), w.window.y(), w.window.width(), w.window.height()};
        app::Settings().RestorePlacement("W", w.window);
        const QList<int> now{w.window.x(), w.window.y(), w.window.width(), w.window.height()};
        for (int i = 0; i < 4; ++i)
            if (expected[i] != -2)
                QCOMPARE(now[i], expected[i] == -1 ? opened[i] : expected[i]);
        QCOMPARE(w.window.isMaximized(), maximized);
        QCOMPARE(w.window.isMinimized(), minimized);
    }

    void definedMaximizedIsUnmaximizedFirst() {
        rt::WindowDef maximized = windows::MainDefinition();
        writeSettings("[W]\nMaximize=No\nMinimize=No\nXPos=7\nYPos=8\n");
        OpenWindow w(maximized);
        // The file says Maximize=No, so the restore has to end this state as well as move the
        // window; x and y must then read 7 and 8.
        w.window.setMaximized(true);
        app::Settings().RestorePlacement("W", w.window);
        QVERIFY(!w.window.isMaximized());
        QCOMPARE(w.window.x(), 7);
        QCOMPARE(w.window.y(), 8);
    }

    // A hand-edited size far beyond the desktop: X takes up to 32767 pixels a side, a backing
    // store of gigabytes. The window is bounded well short of that; a size within the desktop
    // twice over comes back as it was.
    void sizeBoundedByDesktop_data() {
        QTest::addColumn<QByteArray>("sizes");
        QTest::newRow("both huge") << QByteArray("Width=30000\nHeight=30000\n");
        QTest::newRow("width huge") << QByteArray("Width=1000000\nHeight=100\n");
        QTest::newRow("height huge") << QByteArray("Width=200\nHeight=2147483647\n");
    }
    void sizeBoundedByDesktop() {
        QFETCH(QByteArray, sizes);
        // The row's size keys are appended last, so they fall in the [W] section.
        writeSettings("[W]\nMaximize=No\nMinimize=No\nXPos=0\nYPos=0\n" + sizes);
        // Taken before the window opens, so that the main window missing from this list can be
        // picked out below as the new one.
        const QWidgetList before = QApplication::topLevelWidgets();
        OpenWindow w(windows::MainDefinition());
        app::Settings().RestorePlacement("W", w.window);
        // The virtual geometry spans all screens of the virtual desktop, not just the primary one.
        // With 1920x1080 in total, the largest frame allowed is 3840x2160.
        const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
        QWidget* frame = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!before.contains(top) && qobject_cast<QMainWindow*>(top))
                frame = top;
        QVERIFY(frame);
        QVERIFY2(frame->width() <= 2 * desktop.width() && frame->height() <= 2 * desktop.height(),
                 qPrintable(QString("%1x%2 on a %3x%4 desktop")
                                .arg(frame->width())
                                .arg(frame->height())
                                .arg(desktop.width())
                                .arg(desktop.height())));
    }

    void placementRoundTrip_data() {
        QTest::addColumn<QList<int>>("placement");
        QTest::newRow("small") << QList<int>{0, 0, 250, 120};
        QTest::newRow("odd numbers") << QList<int>{13, 27, 311, 197};
        QTest::newRow("negative") << QList<int>{-41, -3, 257, 131};
        QTest::newRow("large") << QList<int>{1999, 1333, 777, 555};
    }
    void placementRoundTrip() {
        QFETCH(QList<int>, placement);
        // The whole text is compared later, so the keys must stand in the order and spelling that
        // a save produces.
        writeSettings(
            QString("[Main]\nMaximize=No\nMinimize=No\nXPos=%1\nYPos=%2\nWidth=%3\nHeight=%4\n")
                .arg(placement[0])
                .arg(placement[1])
                .arg(placement[2])
                .arg(placement[3])
                .toUtf8());
        const QString before = harness::settingsText();
        {
            // The inner scope destroys the window before the comparison, so the file is checked as
            // it stands after the window is gone.
            OpenWindow w(windows::MainDefinition());
            app::Settings().RestorePlacement("Main", w.window);
            app::Settings().SavePlacement("Main", w.window);
        }
        // Comparing the full text catches a position or size that drifts by a pixel, and also any
        // key added, dropped or reordered by the save.
        QCOMPARE(harness::settingsText(), before);
    }
};

QUORVANE_TEST_MAIN(TestSettingsRestore)
#include "tst_settingsrestore.moc"
