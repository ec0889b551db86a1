// The settings file as the real program meets it among other processes and other people's
// files: another copy that keeps the lock, a lock file that names a file of the user's, a save
// that cannot be made. The program runs offscreen in a home of its own and is ended by SIGTERM,
// which closes it as File > Exit does. Every wait is capped at a few seconds, many times what
// the program should need.

#include "../support/LockHolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

constexpr int FewSeconds = 5000;

// One run of the program with its own configuration folder.
class Run {
public:
    Run() { QDir(home_.path()).mkpath("quorvane"); }

    QString folder() const { return home_.filePath("quorvane"); }
    QString settings() const { return home_.filePath("quorvane/Quorvane.INI"); }
    QString home() const { return home_.path(); }

    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", home_.path());
        env.insert("HOME", home_.path());
        env.insert("XDG_RUNTIME_DIR", home_.path());
        program_.setProcessEnvironment(env);
        program_.start(QUORVANE_BINARY, {});
    }

    // The settings were opened: full-window dragging went off, which the program does next.
    bool opened() {
        QFile drag(home_.filePath("quorvane/Desktop.INI"));
        QElapsedTimer clock;
        clock.start();
        while (program_.state() != QProcess::NotRunning && clock.elapsed() < FewSeconds) {
            if (drag.open(QIODevice::ReadOnly) && drag.readAll().contains("DragFullWindows=0"))
                return true;
            drag.close();
            QTest::qWait(20);
        }
        return false;
    }

    // SIGTERM, and the program ended with exit code 0 within a few seconds.
    bool ended() {
        ::kill(pid_t(program_.processId()), SIGTERM);
        if (!program_.waitForFinished(FewSeconds)) {
            program_.kill();
            program_.waitForFinished();
            return false;
        }
        return program_.exitStatus() == QProcess::NormalExit && program_.exitCode() == 0;
    }

    // What the program itself said on stderr.
    QStringList said() {
        QStringList lines;
        for (const QByteArray& line : program_.readAllStandardError().split('\n'))
            if (line.startsWith("quorvane:"))
                lines << QString::fromUtf8(line);
        return lines;
    }

private:
    QTemporaryDir home_;
    QProcess program_;
};

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

const QByteArray Placed("[Main]\nMaximize=No\nMinimize=No\nXPos=40\nYPos=30\nWidth=300\n"
                        "Height=200\n[Other]\nkept=yes\n");

// A file system of a few blocks over the configuration folder, for as long as it lives.
class SmallDisk {
public:
    explicit SmallDisk(const QString& at) : at_(QFile::encodeName(at)) {
        mounted_ = ::mount("tmpfs", at_.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(at_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray at_;
    bool mounted_ = false;
};

} // namespace

class TestSettingsProcess : public QObject {
    Q_OBJECT
private slots:
    void anotherCopyKeepsTheLock();
    void lockFileNamesAFile_data();
    void lockFileNamesAFile();
    void failedSaveIsSaid_data();
    void failedSaveIsSaid();
};

// A copy stopped with Ctrl+Z keeps the lock: this one starts, reads its placements, obeys
// SIGTERM and saves (without the lock) at once, and says so once.
void TestSettingsProcess::anotherCopyKeepsTheLock() {
    Run run;
    QVERIFY(put(run.settings(), Placed));
    testsupport::LockHolder holder(run.settings() + ".lock");
    QVERIFY(holder.holding());

    run.start();
    QVERIFY2(run.opened(), "the program waits for the other copy's lock");
    QVERIFY2(run.ended(), "SIGTERM does not end the program while the other copy keeps the lock");
    const QStringList said = run.said();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.front().contains(run.settings() + ".lock"), qPrintable(said.front()));
    const QByteArray saved = contents(run.settings());
    QVERIFY2(saved.contains("[__Dont_Touch_Me__]\nSectors=0\n"), saved.constData());
    QVERIFY2(saved.contains("[Other]\nkept=yes\n"), saved.constData());
}

// The lock file notes the temporary of a save under way; whatever else it holds (a hand edit,
// a prank) names nothing that the next save removes.
void TestSettingsProcess::lockFileNamesAFile_data() {
    QTest::addColumn<QString>("named"); // relative to the home folder
    QTest::addColumn<bool>("removed");
    QTest::newRow("a file of the user's") << "precious.txt" << false;
    QTest::newRow("a file beside the settings") << "quorvane/Quorvane.INI.bak" << false;
    QTest::newRow("a temporary's name in another folder") << "Quorvane.INI.tmp-abc123" << false;
    QTest::newRow("a temporary's name with more after it")
        << "quorvane/Quorvane.INI.tmp-abc123.txt" << false;
    QTest::newRow("the temporary of a save that was killed")
        << "quorvane/Quorvane.INI.tmp-abc123" << true;
}

void TestSettingsProcess::lockFileNamesAFile() {
    QFETCH(QString, named);
    QFETCH(bool, removed);
    Run run;
    const QString path = QDir(run.home()).filePath(named);
    QVERIFY(put(path, "the user's\n"));
    QVERIFY(put(run.settings() + ".lock", QFile::encodeName(path) + "\n"));

    run.start();
    QVERIFY(run.opened());
    QVERIFY(run.ended());
    QVERIFY(contents(run.settings()).contains("[Main]")); // a save ran
    QCOMPARE(QFileInfo::exists(path), !removed);
    if (!removed)
        QCOMPARE(contents(path), QByteArray("the user's\n"));
}

// A save that cannot be made leaves the file as it was, says why in one line, and the program
// still ends with 0.
void TestSettingsProcess::failedSaveIsSaid_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << "readonly"
                                    << "read-only";
    QTest::newRow("a folder in its place") << "folder"
                                           << "folder";
    QTest::newRow("a full disk") << "full"
                                 << "No space left on device";
}

void TestSettingsProcess::failedSaveIsSaid() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Run run;
    std::optional<SmallDisk> disk;
    QByteArray before = Placed;
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(run.settings()));
        before.clear();
    } else if (kind == "full") {
        disk.emplace(run.folder());
        if (!disk->mounted())
            QSKIP("mounting a small file system needs root");
        QVERIFY(put(run.settings(), before));
        QFile filler(run.folder() + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    } else {
        QVERIFY(put(run.settings(), before));
        QCOMPARE(::chmod(QFile::encodeName(run.settings()).constData(), 0444), 0);
    }

    run.start();
    QVERIFY(run.opened() || kind == "full"); // a full disk takes the dragging setting too
    QVERIFY(run.ended());
    QStringList about;
    for (const QString& line : run.said())
        if (line.contains(run.settings()))
            about << line;
    QCOMPARE(about.size(), 1);
    QVERIFY2(about.front().contains(reason), qPrintable(about.front()));
    if (kind != "folder")
        QCOMPARE(contents(run.settings()), before);
}

QTEST_MAIN(TestSettingsProcess)
#include "tst_settingsprocess.moc"
