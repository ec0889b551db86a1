// The settings file through real windows: what a run writes, what a hand-edited file restores,
// and the settings manager's own section.

#include "Harness.h"

#include "app/Program.h"
#include "app/SettingsFile.h"
#include "runtime/Window.h"
#include "windows/ChangeTabs.h"
#include "windows/Main.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>

using harness::gui;

namespace {

// Starts from no file, so the test's text is the whole content. The QFile closes and flushes when
// it goes out of scope, so the bytes are on disk before the caller goes on. A failed QVERIFY
// returns from this helper only, after marking the test as failed. Without the Text flag the line
// ends stay as given, which the byte comparisons below need.
void writeSettings(const QByteArray& text) {
    harness::removeSettings();
    QFile file(harness::settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Sections and their keys, in file order: "[Main] Maximize Minimize XPos ...".
QStringList layout() {
    // Folds the file into one string per section, so a single QCOMPARE covers which sections and
    // keys exist and their order, but not their values. For example "[W]", "Maximize=No", "XPos=1"
    // becomes "[W] Maximize XPos". Text ahead of the first section header is left out.
    QStringList sections;
    for (const QString& line :
         harness::settingsText().split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith('['))
            sections << line;
        else if (!sections.isEmpty())
            sections.back() += ' ' + line.section('=', 0, 0);
    }
    return sections;
}

QString value(const char* section, const char* key) {
    return QString::fromStdString(app::Settings().ReadValue(section, key, "<none>"));
}

// A window of the given definition, opened but never shown, on the GUI thread.
struct OpenWindow {
    // The member is built from the definition before the body opens it. Its lifetime is the scope
    // of this object, and tests use inner blocks to be rid of one window before they open the
    // next.
    explicit OpenWindow(const rt::WindowDef& def) : window(rt::Window::build(def)) {
        window.open();
    }
    rt::Window window;
};

// A plain function without arguments, so that its address can be handed to RUN_IN_FRAME as the
// body to run.
void bodyOfProgram() {
    app::ProgramBody(&windows::Main);
}

} // namespace

// Pins down both directions of window placement, SavePlacement and RestorePlacement, and then the
// section the settings manager keeps for itself. Most tests write a file by hand, open a window
// that is never shown, make one call and compare the file or the window afterwards; the first one
// drives the whole program instead. A slot ending in _data supplies the rows for the slot of the
// same name. The settings file is the state the tests have in common, so it is removed before each
// run.
class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what the row before it saved.
    void init() { harness::removeSettings(); }

    // The first function is the script that plays the user, the second the program it plays
    // against. The file is examined after RUN_IN_FRAME is over, when the closing windows have
    // saved their places.
    void firstRunWritesExactlyTheLayout() {
        RUN_IN_FRAME(
            [] {
                QWidget* tabs = harness::openWindow("Changing Tabs", "Tabs ...");
                QVERIFY(tabs);
                // Widget calls go through gui(), as widgets may be touched on the GUI thread only.
                // The move gives the window a place other than the one it opened at.
                gui([&] { tabs->move(tabs->x() + 40, tabs->y() + 30); });
                gui([&] { QTest::keyClick(tabs, Qt::Key_Escape); });
                // Waits until the window is really gone before choosing Exit, so that it closes by
                // its own Escape and not along with the frame.
                GUI_TRY_VERIFY(harness::windowsTitled("Tabs ...").isEmpty());
                QVERIFY(harness::chooseMenu("E&xit"));
            },
            &bodyOfProgram);
        // The fixed-size window has no Width and Height, the frame has both. ChangeTabs comes
        // first because that window was closed before the frame.
        QCOMPARE(layout(), (QStringList{"[ChangeTabs] Maximize Minimize XPos YPos",
                                        "[Main] Maximize Minimize XPos YPos Width Height",
                                        "[__Dont_Touch_Me__] Sectors"}));
        QCOMPARE(value("ChangeTabs", "Maximize"), QString("No"));
        QCOMPARE(value("Main", "Minimize"), QString("No"));
        // The script never resizes the frame, so these are the sizes it opened with.
        QCOMPARE(value("Main", "Width"), QString("310"));
        QCOMPARE(value("Main", "Height"), QString("195"));
        QCOMPARE(value("__Dont_Touch_Me__", "Sectors"), QString("0"));
        app::Settings().OpenSettings("Quorvane.INI");
    }

    // The keys depend on two things: a maximized or minimized window keeps just its two state
    // keys, and a window in its normal state adds its position, plus its size if it is a frame.
    // The rows try the three frame states and the two states of the fixed-size window.
    void stateDecidesTheKeys_data() {
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QString>("keys");
        QTest::newRow("frame") << true << false << false
                               << "[W] Maximize Minimize XPos YPos Width Height";
        QTest::newRow("frame maximized") << true << true << false << "[W] Maximize Minimize";
        QTest::newRow("frame minimized") << true << false << true << "[W] Maximize Minimize";
        QTest::newRow("fixed-size window")
            << false << false << false << "[W] Maximize Minimize XPos YPos";
        QTest::newRow("fixed-size minimized") << false << false << true << "[W] Maximize Minimize";
    }
    void stateDecidesTheKeys() {
        QFETCH(bool, frame);
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        QFETCH(QString, keys);
        // Stale position and size keys go when the state says so.
        writeSettings("[W]\nMaximize=No\nMinimize=No\nXPos=1\nYPos=2\nWidth=3\nHeight=4\n");
        // The definition stands for the kind of window: the main window can be resized, the tabs
        // window cannot.
        OpenWindow w(frame ? windows::MainWindowDefinition() : windows::ChangeTabsDefinition());
        w.window.setMaximized(maximized);
        w.window.setMinimized(minimized);
        app::Settings().SavePlacement("W", w.window);
        // Comparing with a list of one string also shows that saving added no second section. In
        // the "fixed-size window" row the file starts with six keys, and Width=3 and Height=4 must
        // be gone afterwards.
        QCOMPARE(layout(), QStringList{keys});
        QCOMPARE(value("W", "Maximize"), QString(maximized ? "Yes" : "No"));
        QCOMPARE(value("W", "Minimize"), QString(minimized ? "Yes" : "No"));
    }

    void hiddenWithItsFrameIsNotMinimized() {
        // The window manager iconifies an owned window with its frame: the window is hidden,
        // not minimised, and is saved as the normal window it is.
        OpenWindow frame(windows::MainWindowDefinition());
        // Opened while the frame is open, so that it is owned by it; the order of these two lines
        // matters.
        OpenWindow tabs(windows::ChangeTabsDefinition());
        frame.window.setMinimized(true);
        // Both windows are now minimized, but the frame's state wins: while it is down, the tabs
        // window counts as hidden.
        tabs.window.setMinimized(true);
        app::Settings().SavePlacement("W", tabs.window);
        // Position keys appear only for a window saved as normal, so the layout proves the same as
        // the "No" below.
        QCOMPARE(layout(), QStringList{"[W] Maximize Minimize XPos YPos"});
        QCOMPARE(value("W", "Minimize"), QString("No"));
        // Its own minimising still counts once the frame is back.
        frame.window.setMinimized(false);
        app::Settings().SavePlacement("W", tabs.window);
        QCOMPARE(value("W", "Minimize"), QString("Yes"));
    }

    void unmovedWindowKeepsItsPixel() {
        // Saved and restored without a move in between, a window at its default place lands
        // where it stood, to the pixel.
        const rt::WindowDef def = windows::ChangeTabsDefinition();
        // Looks the window up by caption among the top-level widgets and reads its position in
        // screen pixels, not through the rt::Window. No match, or more than one, gives (-1, -1).
        const auto placeOf = [&] { // of the one window of the definition open
            QList<QPoint> places;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowTitle() == QLatin1String(def.caption))
                    places << top->pos();
            return places.size() == 1 ? places.front() : QPoint(-1, -1);
        };
        OpenWindow owner(windows::MainWindowDefinition());
        // Runs the frame from (100, 50) to (107, 57). A rounding that loses a pixel at some
        // offsets only would slip through a test with a single position.
        for (int shift = 0; shift < 8; ++shift) { // the frame a pixel further each time
            // Each pass needs a file without [W], or the place saved at the previous shift would
            // still be there.
            harness::removeSettings();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowTitle() == QLatin1String(windows::MainWindowDefinition().caption))
                    top->move(100 + shift, 50 + shift);
            QPoint before;
            {
                // The block ends the first window before the second opens; with both alive,
                // placeOf() would find two captions and give no place.
                OpenWindow first(def);
                before = placeOf();
                app::Settings().SavePlacement("W", first.window);
            }
            OpenWindow second(def);
            // The second window already opened at its default place, so restoring the saved one
            // must not shift it, not even by a pixel.
            app::Settings().RestorePlacement("W", second.window);
            QCOMPARE(placeOf(), before);
        }
    }

    void aWindowWithoutWidgetsSavesNothing() {
        // Its widgets went with the frame before it opened: the remembered place stays.
        const QByteArray remembered = "[W]\nMaximize=No\nMinimize=No\nXPos=100\nYPos=80\n";
        writeSettings(remembered);
        OpenWindow w(windows::ChangeTabsDefinition());
        // topLevelWidgets() returns a list of its own, so deleting a widget does not change the
        // list being walked. The rt::Window stays alive and is left without its widget.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == QLatin1String(windows::ChangeTabsDefinition().caption))
                delete top;
        app::Settings().SavePlacement("W", w.window);
        // Compares the whole text, not only the keys, so a save that put other numbers into XPos
        // or YPos fails too.
        QCOMPARE(harness::settingsText().toUtf8(), remembered);
    }

    // Maximize is the key that decides whether a section is used at all: if it is missing, empty
    // or not exactly Yes or No, the window stays as it opened, even with a good XPos beside it.
    // Once it is valid, the remaining keys count one by one.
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
        QTest::newRow("Maximize missing")
            << true << QByteArray("[W]\nMinimize=No\nXPos=12\nYPos=34\n") << untouched << false
            << false;
        QTest::newRow("Maximize empty") << true << QByteArray("[W]\nMaximize=\nXPos=12\nYPos=34\n")
                                        << untouched << false << false;
        QTest::newRow("Maximize lower case")
            << true << QByteArray("[W]\nMaximize=yes\nXPos=12\n") << untouched << false << false;
        // Blanks after the value are dropped, so "Yes  " counts as Yes, whereas "yes" in the row
        // above does not.
        QTest::newRow("trailing blanks") << true << QByteArray("[W]\nMaximize=Yes  \nMinimize=No\n")
                                         << stateOnly << true << false;
        // A position may be given by half: x becomes 12 while y stays where the window opened.
        QTest::newRow("XPos without YPos") << true << QByteArray("[W]\nMaximize=No\nXPos=12\n")
                                           << QList<int>{12, -1, -1, -1} << false << false;
        // A key that is present but holds no number is read as 0, unlike a missing key, which
        // leaves the coordinate alone.
        QTest::newRow("empty XPos is 0")
            << true << QByteArray("[W]\nMaximize=No\nXPos=\nYPos=abc\n") << QList<int>{0, 0, -1, -1}
            << false << false;
        // A place outside any screen is taken as written; restoring does not pull the window back
        // into view.
        QTest::newRow("far off screen")
            << true << QByteArray("[W]\nMaximize=No\nXPos=-30000\nYPos=90000\n")
            << QList<int>{-30000, 90000, -1, -1} << false << false;
        QTest::newRow("maximized")
            << true << QByteArray("[W]\nMaximize=Yes\nMinimize=No\n") << stateOnly << true << false;
        QTest::newRow("minimized")
            << true << QByteArray("[W]\nMaximize=No\nMinimize=Yes\n") << stateOnly << false << true;
        // The resulting place and size are left open by the -2 entries. What counts is that the
        // call returns with such values and that the window is neither maximized nor minimized.
        QTest::newRow("extremes")
            << true
            << QByteArray("[W]\nMaximize=No\nMinimize=No\nXPos=2147483647\nYPos=-2147483647\n"
                          "Width=2147483647\nHeight=2147483647\n")
            << QList<int>{-2, -2, -2, -2} << false << false;
        // The position is applied, but 999 by 999 is not: the window keeps the 260 by 203 of its
        // definition.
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
        OpenWindow w(frame ? windows::MainWindowDefinition() : windows::ChangeTabsDefinition());
        // Taken before the restore, since the -1 entries are compared with it. For "XPos without
        // YPos", now[0] must be 12 and the other three must equal their opened values.
        const QList<int> opened{w.window.x(), w.window.y(), w.window.width(), w.window.height()};
        app::Settings().RestorePlacement("W", w.window);
        const QList<int> now{w.window.x(), w.window.y(), w.window.width(), w.window.height()};
        for (int i = 0; i < 4; ++i)
            if (expected[i] != -2)
                QCOMPARE(now[i], expected[i] == -1 ? opened[i] : expected[i]);
        QCOMPARE(w.window.isMaximized(), maximized);
        QCOMPARE(w.window.isMinimized(), minimized);
    }

    // A position belongs to a window in its normal state, so Maximize=No has to end the maximized
    // state for 7 and 8 to become the window's place.
    void definedMaximizedIsUnmaximizedFirst() {
        rt::WindowDef maximized = windows::MainWindowDefinition();
        writeSettings("[W]\nMaximize=No\nMinimize=No\nXPos=7\nYPos=8\n");
        OpenWindow w(maximized);
        w.window.setMaximized(true);
        app::Settings().RestorePlacement("W", w.window);
        QVERIFY(!w.window.isMaximized());
        QCOMPARE(w.window.x(), 7);
        QCOMPARE(w.window.y(), 8);
    }

    // Odd and negative numbers are among the rows because a conversion that halves or truncates on
    // the way in or out would change them, while 0, 0, 250, 120 might survive it.
    void placementRoundTrip_data() {
        QTest::addColumn<QList<int>>("placement");
        QTest::newRow("small") << QList<int>{0, 0, 250, 120};
        QTest::newRow("odd numbers") << QList<int>{13, 27, 311, 197};
        QTest::newRow("negative") << QList<int>{-41, -3, 257, 131};
        QTest::newRow("large") << QList<int>{1999, 1333, 777, 555};
    }
    // Restores a placement and saves it at once. The text must come back unchanged, which covers
    // the values, the order of the keys and the absence of extra ones.
    void placementRoundTrip() {
        QFETCH(QList<int>, placement);
        writeSettings(
            QString("[Main]\nMaximize=No\nMinimize=No\nXPos=%1\nYPos=%2\nWidth=%3\nHeight=%4\n")
                .arg(placement[0])
                .arg(placement[1])
                .arg(placement[2])
                .arg(placement[3])
                .toUtf8());
        const QString before = harness::settingsText();
        {
            OpenWindow w(windows::MainWindowDefinition());
            app::Settings().RestorePlacement("Main", w.window);
            app::Settings().SavePlacement("Main", w.window);
        }
        QCOMPARE(harness::settingsText(), before);
    }

    // The count says how many entries are read, and closing writes them back in normal form with
    // three fields. "a,b" has no third field and wraps to "a,b,a"; an entry the count promises but
    // the file lacks becomes three times "---Unknown---".
    void ownSection_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries"); // after a run: Sectors, then each entry key
        QTest::newRow("none") << QByteArray() << QStringList{"0"};
        QTest::newRow("one short entry of two")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=2\nSectors_1=a,b\n")
            << QStringList{"2", "a,b,a", "---Unknown---,---Unknown---,---Unknown---"};
        QTest::newRow("fields beyond the third dropped")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=1\nSectors_1=f,i,t,x\n")
            << QStringList{"1", "f,i,t"};
        // A negative count is written back as 0, and the entry it no longer covers keeps its text.
        QTest::newRow("negative count")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=-4\nSectors_1=kept\n")
            << QStringList{"0", "kept"};
        // sectors_1=a,a,a comes before Sectors_1=z,z,z and wins, as case does not matter.
        // Sectors_01 is not taken for entry 1, and entry 2 is found although it stands first.
        QTest::newRow("entry keys in any case, the first of each, decimal only")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=2\nSECTORS_2=b,b,b\nsectors_1=a,a,a\n"
                          "Sectors_1=z,z,z\nSectors_01=q,q,q\n")
            << QStringList{"2", "a,a,a", "b,b,b"};
        QTest::newRow("not a number")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=many\n") << QStringList{"0"};
    }
    void ownSection() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        writeSettings(file);
        // An instance of its own, so that opening and closing here is a complete run of the
        // manager over the file just written.
        app::SettingsFile settings;
        settings.OpenSettings("Quorvane.INI");
        settings.CloseSettings();
        settings.CloseSettings(); // a second close finds no list and writes nothing
        QCOMPARE(value("__Dont_Touch_Me__", "Sectors"), entries[0]);
        // entries[0] is the count, so entries[i] lines up with the key Sectors_i without an
        // offset.
        for (int i = 1; i < entries.size(); ++i)
            QCOMPARE(value("__Dont_Touch_Me__", QString("Sectors_%1").arg(i).toUtf8().constData()),
                     entries[i]);
    }

    // Each of these counts is above the bound, up to one that no 32-bit integer can hold.
    void hugeCountIsBounded_data() {
        QTest::addColumn<QByteArray>("count");
        QTest::newRow("one above the bound") << QByteArray("10001");
        QTest::newRow("largest 32-bit count") << QByteArray("2147483647");
        QTest::newRow("beyond 32 bits") << QByteArray("99999999999");
    }
    void hugeCountIsBounded() {
        QFETCH(QByteArray, count);
        QByteArray file("[__Dont_Touch_Me__]\nSectors=" + count + "\n");
        // Five entries more than the manager will hold, so the file has some it must leave alone.
        // They already have three fields, which is why writing them back changes no byte.
        for (int i = 1; i <= app::SettingsFile::MaxSectors + 5; ++i)
            file += QByteArray("Sectors_") + QByteArray::number(i) + "=f,i,t\n";
        writeSettings(file);
        app::SettingsFile settings;
        settings.OpenSettings("Quorvane.INI");
        QCOMPARE(int(settings.SectorCount()), app::SettingsFile::MaxSectors);
        settings.CloseSettings();
        // Nothing the file held is lost, the count included, as the text it was.
        QCOMPARE(harness::settingsText().toUtf8(), file);
    }

    // 3000 is below the bound, so the manager holds an entry for each number although the file has
    // none.
    void missingEntriesAreWrittenBack() {
        QByteArray file("[__Dont_Touch_Me__]\nSectors=3000\n");
        writeSettings(file);
        app::SettingsFile settings;
        settings.OpenSettings("Quorvane.INI");
        settings.CloseSettings();
        // Every missing entry key written back, in order, in one rewrite of the file.
        QByteArray expected = file;
        // The keys must follow in number order, Sectors_2 before Sectors_10, not in the order of
        // their text.
        for (int i = 1; i <= 3000; ++i)
            expected +=
                "Sectors_" + QByteArray::number(i) + "=---Unknown---,---Unknown---,---Unknown---\n";
        QCOMPARE(harness::settingsText().toUtf8(), expected);
    }

    // Each text is read in two ways, as three comma-separated fields and as an integer, whichever
    // of the two it was meant for.
    void fieldsAndIntegers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("integer");
        QTest::newRow("three fields") << "a,b,c" << QStringList{"a", "b", "c"} << 0;
        QTest::newRow("wraps to the start") << "a,b" << QStringList{"a", "b", "a"} << 0;
        QTest::newRow("no comma") << "---Unknown---"
                                  << QStringList{"---Unknown---", "---Unknown---", "---Unknown---"}
                                  << 0;
        QTest::newRow("empty fields") << ",," << QStringList{"", "", ""} << 0;
        // Blanks in front are skipped for the integer and reading stops at the x, giving -42; the
        // field keeps blanks and x alike.
        QTest::newRow("number") << "  -42x" << QStringList{"  -42x", "  -42x", "  -42x"} << -42;
        // The smallest 32-bit value is read exactly, as it still fits, while the larger number in
        // the next row is cut to the largest.
        QTest::newRow("marker") << "-2147483648"
                                << QStringList{"-2147483648", "-2147483648", "-2147483648"}
                                << INT32_MIN;
        QTest::newRow("overflow clamps")
            << "99999999999" << QStringList{"99999999999", "99999999999", "99999999999"}
            << INT32_MAX;
        QTest::newRow("sign alone") << "-" << QStringList{"-", "-", "-"} << 0;
    }
    void fieldsAndIntegers() {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QFETCH(int, integer);
        const std::string t = text.toStdString();
        // Fields are numbered from 1, hence k - 1 for the list. With "a,b", k = 3 runs past the
        // end and gives "a" again.
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(QString::fromStdString(app::SettingsField(t, k)), fields[k - 1]);
        QCOMPARE(app::SettingsInteger(t), integer);
    }
};

QUORVANE_TEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
