// The Help menu: "&How to Use Help" opens the help viewer's own help (help:yelp) when a viewer
// is installed, and nothing when none is; "&Contents" and "&Search for Help On..." open
// nothing, there being no help file. The viewer here is a script on PATH that logs its
// arguments.

#include "Harness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes an executable "yelp" into `dir` that appends each of its arguments, one a line, to
// `log`.
bool writeViewer(const QString& dir, const QString& log) {
    QFile script(dir + "/yelp");
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >>'%1'\n").arg(log).toUtf8());
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT
    QTemporaryDir viewerDir;
    QString log;
    QByteArray savedPath;
    QString savedCurrent;

private slots:
    void initTestCase() {
        QVERIFY(viewerDir.isValid());
        log = viewerDir.filePath("arguments.log");
        QVERIFY(writeViewer(viewerDir.path(), log));
        savedPath = qgetenv("PATH");
        savedCurrent = QDir::currentPath();
    }
    void cleanup() {
        qputenv("PATH", savedPath);
        QDir::setCurrent(savedCurrent);
        QFile::remove(log);
    }

    void helpCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");   // PATH, where "VIEWER" stands for the viewer's folder
        QTest::addColumn<QString>("opened"); // the viewer's arguments, one a line
        QTest::newRow("how to use help") << "&How to Use Help"
                                         << "/nonexistent:VIEWER:/usr/bin:/bin"
                                         << "help:yelp\n";
        QTest::newRow("how to use help, no viewer installed") << "&How to Use Help"
                                                              << "/nonexistent"
                                                              << "";
        // The folder the program runs in is not where a command is looked for.
        QTest::newRow("how to use help, a viewer only in a relative PATH entry")
            << "&How to Use Help"
            << ".:/usr/bin:/bin"
            << "";
        QTest::newRow("contents") << "&Contents"
                                  << "VIEWER:/usr/bin:/bin"
                                  << "";
        QTest::newRow("search") << "&Search for Help On..."
                                << "VIEWER:/usr/bin:/bin"
                                << "";
    }
    void helpCommands() {
        QFETCH(QString, command);
        QFETCH(QString, path);
        QFETCH(QString, opened);
        QDir::setCurrent(viewerDir.path());
        qputenv("PATH", QString(path).replace("VIEWER", viewerDir.path()).toLocal8Bit());
        const int windows =
            harness::gui([] { return int(QApplication::topLevelWidgets().size()); });
        RUN_IN_FRAME([&] {
            QVERIFY(harness::chooseMenu(command));
            if (!opened.isEmpty())
                QTRY_COMPARE(readAll(log), opened);
            else
                QTest::qWait(500); // time enough for a viewer that should not have started
        });
        QCOMPARE(readAll(log), opened);
        QCOMPARE(harness::gui([] { return int(QApplication::topLevelWidgets().size()); }), windows);
    }
};

QUORVANE_TEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
