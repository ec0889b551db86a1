// The program body: full-window dragging is off while the frame runs and back on after it,
// before the settings manager writes its own section; a setting that was off is never touched.

#include "Harness.h"

#include "app/Program.h"
#include "platform/ProfileFile.h"
#include "windows/Main.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The full path, for the tests that handle the store as a file; dragValue() and setDrag() pass the
// bare name and leave the resolving to the platform functions.
QString dragStore() {
    return QString::fromStdString(platform::resolveProfilePath("Desktop.INI"));
}

QString dragValue() {
    return QString::fromStdString(
        platform::readProfileString("Desktop", "DragFullWindows", "<none>", "Desktop.INI"));
}

void setDrag(const char* value) {
    platform::writeProfileString("Desktop", "DragFullWindows", value, "Desktop.INI");
}

// A plain function without parameters, so that RUN_IN_FRAME can be given its address.
void body() {
    app::ProgramBody(&windows::Main);
}

// What the store holds when the first window is shown.
class AtFirstShow final : public QObject {
public:
    // Filters the events of the whole application from here on. Qt drops the filter when this
    // object is destroyed, so it watches only while the test's local variable lives.
    AtFirstShow() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // isNull() holds only until the first catch, so later windows do not overwrite it;
        // isWindow() passes over child widgets, which get Show events of their own.
        if (event->type() == QEvent::Show && seen.isNull() && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            seen = dragValue();
        // False lets the event go on to its widget; the filter only looks.
        return false;
    }
    QString seen;
};

// Returns -1 if the file cannot be examined. The seconds are widened before they are multiplied: 2
// s and 5 ns give 2000000005.
std::int64_t modifiedNs(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    // Either call may find nothing to do: remove() takes away a store that is a file, rmdir() the
    // empty directory that unreadableStoreIsLeftAlone puts in its place.
    void init() {
        harness::removeSettings();
        QFile::remove(dragStore());
        QDir().rmdir(dragStore());
    }

    // A setting that was on ends as 1 whatever is written meanwhile; one that was off ends as
    // whatever the store then holds.
    void dragSetting_data() {
        QTest::addColumn<QString>("atStart"); // "" = no store yet
        QTest::addColumn<QString>("duringRun");
        QTest::addColumn<QString>(
            "userSets"); // what the user switches it to meanwhile, "" = nothing
        QTest::addColumn<QString>("atEnd");
        // A missing store counts as on, so the run creates it with 0 and leaves 1 behind.
        QTest::newRow("on by default") << ""
                                       << "0"
                                       << ""
                                       << "1";
        QTest::newRow("on") << "1"
                            << "0"
                            << ""
                            << "1";
        QTest::newRow("off stays off") << "0"
                                       << "0"
                                       << ""
                                       << "0";
        // The program did not switch this one, so it has nothing to put back and the user's 1
        // stays.
        QTest::newRow("off, switched on meanwhile") << "0"
                                                    << "0"
                                                    << "1"
                                                    << "1";
        QTest::newRow("on, switched on meanwhile") << "1"
                                                   << "0"
                                                   << "1"
                                                   << "1";
        // The user's 0 equals the 0 the program wrote itself, so the two cannot be told apart and
        // the end value is 1.
        QTest::newRow("on, switched off meanwhile") << "1"
                                                    << "0"
                                                    << "0"
                                                    << "1";
    }
    void dragSetting() {
        QFETCH(QString, atStart);
        QFETCH(QString, duringRun);
        QFETCH(QString, userSets);
        QFETCH(QString, atEnd);
        // With an empty start value the store is not even created, since init() has removed it.
        if (!atStart.isEmpty())
            setDrag(atStart.toUtf8().constData());
        QString seen;
        // Must exist before the frame is started, or the first Show event would be missed.
        const AtFirstShow shown;
        RUN_IN_FRAME(
            [&] {
                // Read before the user's change is written, so that it shows the program's own
                // value.
                seen = dragValue();
                if (!userSets.isEmpty())
                    setDrag(userSets.toUtf8().constData());
            },
            &body);
        QCOMPARE(shown.seen, duringRun); // switched before the frame is shown
        QCOMPARE(seen, duringRun);
        QCOMPARE(dragValue(), atEnd);
        // The run has used the settings manager that the following tests share, so it is opened on
        // its file again for them.
        app::Settings().OpenSettings("Quorvane.INI");
    }

    void dragBackOnBeforeTheOwnSectionIsWritten() {
        RUN_IN_FRAME([] {}, &body);
        QCOMPARE(dragValue(), QString("1"));
        QVERIFY(harness::settingsText().contains("Sectors=0"));
        // Equal times are allowed, because two quick writes can get the same time stamp. The
        // checks above have shown that both files exist, so neither side is the -1 of a failed
        // call.
        QVERIFY(modifiedNs(dragStore()) <= modifiedNs(harness::settingsPath()));
        app::Settings().OpenSettings("Quorvane.INI");
    }

    void unreadableStoreIsLeftAlone() {
        QVERIFY(QDir().mkpath(dragStore())); // a directory where the store should be
        RUN_IN_FRAME([] {}, &body);
        // The directory is still there, so the run neither replaced it nor failed over it; the
        // [Main] section below shows that it went on to save as usual.
        QVERIFY(QFileInfo(dragStore()).isDir());
        QVERIFY(harness::settingsText().contains("[Main]"));
        app::Settings().OpenSettings("Quorvane.INI");
    }

    void dragStaysOffAfterAKill() {
        // Killed during its run, the program leaves dragging off in the store, whole, and no
        // temporary file beside it.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkpath("quorvane"));
        const QString drag = home.filePath("quorvane/Desktop.INI");
        {
            QFile file(drag);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The Wallpaper line belongs to nobody here. It must survive, as the switch may change
            // only the one value.
            file.write("[Desktop]\nWallpaper=none\nDragFullWindows=1\n");
        }
        // Gives an empty array if the file cannot be opened, which equals neither text, so the
        // wait below just tries again.
        const auto store = [&] {
            QFile file(drag);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray off("[Desktop]\nWallpaper=none\nDragFullWindows=0\n");
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", home.path());
        program.setProcessEnvironment(env);
        program.start(QUORVANE_BINARY, {});
        QVERIFY(program.waitForStarted());
        // Also stops waiting when the program ends early. The next check then fails at once
        // instead of after the full 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(store() == off || program.state() != QProcess::Running, 20000);
        QCOMPARE(program.state(), QProcess::Running);
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(20000));
        // SIGKILL leaves the program no chance to tidy up, so the store must already have been
        // complete when the value became visible.
        QCOMPARE(store(), off);
        QCOMPARE(QDir(home.filePath("quorvane")).entryList({"*.tmp-*"}, QDir::Files),
                 QStringList());
    }

    void fileTooLargeForMemory() {
        // The real program with an address-space cap that a 120 MB settings file does not fit
        // under: it restores nothing, writes nothing to that file, and runs and ends as usual.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkpath("quorvane"));
        const QString settings = home.filePath("quorvane/Quorvane.INI");
        const QString drag = home.filePath("quorvane/Desktop.INI");
        {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Main]\nMaximize=Yes\nMinimize=No\n[__Dont_Touch_Me__]\nSectors=1\n"
                       "Sectors_1=a,b,c\n[Big]\n");
            QByteArray lines;
            for (int i = 0; i < 100000; ++i)
                lines += "key" + QByteArray::number(i) + "=value\n";
            // The block of 100000 lines is about 1.5 MB, so some 85 writes pass the limit of 120
            // << 20 = 125829120 bytes.
            while (file.size() < 120 << 20)
                file.write(lines);
        }
        // Taken after the block above has closed the file, so no buffered text of the test can
        // still change the time.
        const std::int64_t before = modifiedNs(settings);

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", home.path());
        program.setProcessEnvironment(env);
        // The modifier runs in the child before the program is loaded, so the cap binds the
        // program and leaves the test's own memory alone.
        program.setChildProcessModifier([] {
            const rlimit cap{160u << 20, 160u << 20};
            ::setrlimit(RLIMIT_AS, &cap);
        });
        program.start(QUORVANE_BINARY, {});
        QVERIFY(program.waitForStarted());
        // Dragging goes off once the settings file has been opened.
        const auto dragIs = [&](const char* value) {
            // A store that cannot be opened counts as no match. None exists at the start, so the
            // first 0 seen was written by this program.
            QFile file(drag);
            return file.open(QIODevice::ReadOnly) &&
                   file.readAll().contains(QByteArray("DragFullWindows=") + value);
        };
        QTRY_VERIFY_WITH_TIMEOUT(dragIs("0") || program.state() != QProcess::Running, 20000);
        QCOMPARE(program.state(), QProcess::Running);
        ::kill(pid_t(program.processId()), SIGTERM); // closes like File > Exit
        QVERIFY(program.waitForFinished(20000));
        // NormalExit means that the program handled SIGTERM and returned by itself; a death by the
        // signal would be reported as CrashExit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(!program.readAllStandardError().contains("terminate"), "an exception escaped");
        // Ending in the usual way includes putting dragging back on, even though the settings file
        // could not be read.
        QVERIFY(dragIs("1"));
        QCOMPARE(modifiedNs(settings), before);
    }

    // The first four rows differ in DISPLAY alone. Each expected text is only a part of the line,
    // so the rest of the message may vary.
    void windowSystemMissing_data() {
        QTest::addColumn<QString>("display");  // "" = none set
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, "" = none set
        QTest::addColumn<QString>("wayland");  // WAYLAND_DISPLAY, "" = none set
        QTest::addColumn<QString>("why");
        QTest::newRow("no display") << ""
                                    << ""
                                    << ""
                                    << "DISPLAY is not set";
        QTest::newRow("no local server") << ":31999"
                                         << ""
                                         << ""
                                         << "cannot open display \":31999\"";
        QTest::newRow("no TCP server") << "127.0.0.1:31999"
                                       << ""
                                       << ""
                                       << "cannot open display";
        QTest::newRow("unix socket") << "unix:31999"
                                     << ""
                                     << ""
                                     << "cannot open display";
        // Qt finds these itself, after the libraries under it have had their say.
        QTest::newRow("no Wayland server") << ""
                                           << ""
                                           << "quorvane-no-such-display"
                                           << "wl_display";
        QTest::newRow("unknown platform") << ""
                                          << "bogus"
                                          << ""
                                          << "\"bogus\"";
    }
    void windowSystemMissing() {
        // The real program: it starts nothing, says why in one line and exits with 0, whatever
        // arguments it is given.
        QFETCH(QString, display);
        QFETCH(QString, platform);
        QFETCH(QString, wayland);
        QFETCH(QString, why);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The test's own environment may name a working platform or display, and with any of these
        // left in place the program could start after all.
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.remove("DISPLAY");
        env.remove("XDG_RUNTIME_DIR");
        env.remove("QT_LOGGING_RULES"); // all that Qt would say
        // A variable set to an empty string is not the same as an unset one, so empty columns
        // insert nothing.
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        if (!platform.isEmpty())
            env.insert("QT_QPA_PLATFORM", platform);
        if (!wayland.isEmpty())
            env.insert("WAYLAND_DISPLAY", wayland);
        program.setProcessEnvironment(env);
        // After "--" even a help option is an ordinary argument.
        program.start(QUORVANE_BINARY, {"--unknown", "-platform", "offscreen", "--", "-h"});
        // If "-platform offscreen" were obeyed, the program would open its window and stay, and
        // this wait would run out.
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // Skipping empty parts drops the piece after the final line break, so one complete line
        // counts as one.
        const QStringList lines =
            QString::fromLocal8Bit(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() == 1, qPrintable(lines.join('\n')));
        QVERIFY2(lines[0].startsWith("quorvane: ") && lines[0].contains(why), qPrintable(lines[0]));
        QVERIFY(!QFileInfo::exists(harness::settingsPath()));
    }

    void helpAndVersion_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output"); // "" = a pipe read back
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("holds"); // in the output in this order, or in stderr
        // The leading line breaks tie a part to the start of a line; the last one also ties
        // "/issues>" to a line's end.
        const QStringList help{"Usage: quorvane [OPTION]...\n",
                               "\n  -h, --help ",
                               "\n  -V, --version ",
                               "\nAny other argument is ignored",
                               "\nReport bugs to: <https://",
                               "/issues>\n"};
        const QStringList version{"quorvane 1.", "\nCopyright (c) 2026 Quorvane developers\n",
                                  "\nLicense MIT: ", "NO WARRANTY"};
        QTest::newRow("--help") << QStringList{"--help"} << "" << 0 << help;
        QTest::newRow("-h") << QStringList{"-h"} << "" << 0 << help;
        QTest::newRow("--version") << QStringList{"--version"} << "" << 0 << version;
        QTest::newRow("-V") << QStringList{"-V"} << "" << 0 << version;
        // The unknown -x is passed over, and -V decides because it stands before --help.
        QTest::newRow("the first of them wins")
            << QStringList{"-x", "-V", "--help"} << "" << 0 << version;
        // Writing to /dev/full fails for lack of space, so this reaches the error path without
        // filling a disk.
        QTest::newRow("--help to a full device")
            << QStringList{"--help"} << "/dev/full" << 1 << QStringList{"quorvane: write error: "};
        QTest::newRow("-V to a full device")
            << QStringList{"-V"} << "/dev/full" << 1 << QStringList{"quorvane: write error: "};
    }
    void helpAndVersion() {
        // They print and end before any window system is asked for, even a working one; a text
        // that cannot be written fails with one line on stderr.
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QStringList, holds);
        QProcess program;
        // Has to be set before start(). Standard output then goes to the device and out stays
        // empty, which is why these rows are judged by stderr.
        if (!output.isEmpty())
            program.setStandardOutputFile(output);
        program.start(QUORVANE_BINARY, arguments);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        const QString& text = exitCode == 0 ? out : err;
        QVERIFY2(text.startsWith(holds[0]) && text.endsWith('\n'), qPrintable(text));
        // Each search starts where the previous part was found, so the parts must appear in the
        // listed order. A missing part gives -1 and ends the test before that is used as a
        // position.
        qsizetype at = 0;
        for (const QString& part : holds) {
            at = text.indexOf(part, at);
            QVERIFY2(at >= 0, qPrintable(part));
        }
        // Success must leave stderr empty. A failure must give exactly one line, and the check
        // above has already made sure that it ends with a line break.
        if (exitCode == 0)
            QCOMPARE(err, QString());
        else
            QCOMPARE(err.count('\n'), 1);
        // init() removed both files, so their absence shows that the run ended without creating
        // either.
        QVERIFY(!QFileInfo::exists(harness::settingsPath()));
        QVERIFY(!QFileInfo::exists(dragStore()));
    }
};

QUORVANE_TEST_MAIN(TestProgram)
#include "tst_program.moc"
