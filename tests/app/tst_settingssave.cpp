// What a run writes to the settings file through real windows: the layout of its sections and
// keys, which keys a window's state decides, and windows that save nothing or save as normal.

#include "SettingsFiles.h"

#include "app/Program.h"
#include "windows/ChangeTabs.h"
#include "windows/Main.h"

#include <QApplication>
#include <QRegularExpression>

using namespace settingstest;
using harness::gui;

namespace {

// Sections and their keys, in file order: "[Main] Maximize Minimize XPos ...".
QStringList layout() {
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

void bodyOfProgram() {
    app::ProgramBody(&windows::Main);
}

} // namespace

class TestSettingsSave : public QObject {
    Q_OBJECT
private slots:
    void init() { harness::removeSettings(); }

    void firstRunWritesExactlyTheLayout() {
        RUN_IN_FRAME(
            [] {
                QWidget* tabs = harness::openWindow("Changing Tabs", "Tabs ...");
                QVERIFY(tabs);
                gui([&] { tabs->move(tabs->x() + 40, tabs->y() + 30); });
                gui([&] { QTest::keyClick(tabs, Qt::Key_Escape); });
                GUI_TRY_VERIFY(harness::windowsTitled("Tabs ...").isEmpty());
                QVERIFY(harness::chooseMenu("E&xit"));
            },
            &bodyOfProgram);
        QCOMPARE(layout(), (QStringList{"[ChangeTabs] Maximize Minimize XPos YPos",
                                        "[Main] Maximize Minimize XPos YPos Width Height",
                                        "[__Dont_Touch_Me__] Sectors"}));
        QCOMPARE(value("ChangeTabs", "Maximize"), QString("No"));
        QCOMPARE(value("Main", "Minimize"), QString("No"));
        QCOMPARE(value("Main", "Width"), QString("310"));
        QCOMPARE(value("Main", "Height"), QString("195"));
        QCOMPARE(value("__Dont_Touch_Me__", "Sectors"), QString("0"));
        app::Settings().OpenSettings("Quorvane.INI");
    }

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
        OpenWindow w(frame ? windows::MainDefinition() : windows::ChangeTabsDefinition());
        w.window.setMaximized(maximized);
        w.window.setMinimized(minimized);
        app::Settings().SavePlacement("W", w.window);
        QCOMPARE(layout(), QStringList{keys});
        QCOMPARE(value("W", "Maximize"), QString(maximized ? "Yes" : "No"));
        QCOMPARE(value("W", "Minimize"), QString(minimized ? "Yes" : "No"));
    }

    void hiddenWithItsFrameIsNotMinimized() {
        // The window manager iconifies an owned window with its frame: the window is hidden,
        // not minimised, and is saved as the normal window it is.
        OpenWindow frame(windows::MainDefinition());
        OpenWindow tabs(windows::ChangeTabsDefinition());
        frame.window.setMinimized(true);
        tabs.window.setMinimized(true);
        app::Settings().SavePlacement("W", tabs.window);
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
        const auto placeOf = [&] { // of the one window of the definition open
            QList<QPoint> places;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowTitle() == QLatin1String(def.caption))
                    places << top->pos();
            return places.size() == 1 ? places.front() : QPoint(-1, -1);
        };
        OpenWindow owner(windows::MainDefinition());
        for (int shift = 0; shift < 8; ++shift) { // the frame a pixel further each time
            harness::removeSettings();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowTitle() == QLatin1String(windows::MainDefinition().caption))
                    top->move(100 + shift, 50 + shift);
            QPoint before;
            {
                OpenWindow first(def);
                before = placeOf();
                app::Settings().SavePlacement("W", first.window);
            }
            OpenWindow second(def);
            app::Settings().RestorePlacement("W", second.window);
            QCOMPARE(placeOf(), before);
        }
    }

    void aWindowWithoutWidgetsSavesNothing() {
        // Its widgets went with the frame before it opened: the remembered place stays.
        const QByteArray remembered = "[W]\nMaximize=No\nMinimize=No\nXPos=100\nYPos=80\n";
        writeSettings(remembered);
        OpenWindow w(windows::ChangeTabsDefinition());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == QLatin1String(windows::ChangeTabsDefinition().caption))
                delete top;
        app::Settings().SavePlacement("W", w.window);
        QCOMPARE(harness::settingsText().toUtf8(), remembered);
    }
};

QUORVANE_TEST_MAIN(TestSettingsSave)
#include "tst_settingssave.moc"
