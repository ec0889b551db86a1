// Placements saved by the real SettingsFile in other processes. A saver killed at random
// moments leaves each section as its last save or as the save it was making, whole; while two
// savers save the same window, every read of its section is one whole placement.

#include "platform/ProfileFile.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <signal.h>
#include <string>
#include <thread>

namespace {

// "X Y W H" as the saver prints it, or what is wrong with the section.
QString readPlacement(const QString& path, const char* section) {
    platform::ProfileTransaction file(path.toStdString());
    const std::string keys[] = {"Maximize", "Minimize", "XPos", "YPos", "Width", "Height"};
    const std::vector<std::string> v = file.readMany(section, keys, "-1");
    if (v.size() != 6)
        return "unreadable";
    if (v[0] != "No" || v[1] != "No")
        return QString("state %1 %2").arg(v[0].c_str(), v[1].c_str());
    return QString("%1 %2 %3 %4").arg(v[2].c_str(), v[3].c_str(), v[4].c_str(), v[5].c_str());
}

// What a saver's output says: per section its last whole save, and the one it was making.
struct Saves {
    QHash<QString, QString> done, making;
    QHash<QString, QSet<QString>> all;

    void take(const QByteArray& output) {
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("saving ")) {
                const QString section = QString::fromLatin1(line.split(' ').value(1));
                current = section;
                making[section] = QString::fromLatin1(line.mid(8 + section.size()));
                all[section].insert(making[section]);
            } else if (line == "saved" && !current.isEmpty()) {
                done[current] = making.take(current);
                current.clear();
            }
        }
    }
    QString current;
};

} // namespace

class PlacementFileTest : public QObject {
    Q_OBJECT

private slots:
    void killedSaverLeavesWholeSections();
    void twoSaversOfOneWindow();
};

void PlacementFileTest::killedSaverLeavesWholeSections() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Quorvane.INI");
    QRandomGenerator random(20261223);
    Saves saves;
    int killedMidSave = 0;
    for (int round = 0; round < 40; ++round) {
        QProcess saver;
        saver.start(PLACEMENT_SAVER, {path, QString::number(round * 37), "0"});
        QVERIFY(saver.waitForStarted());
        // A random number of saves in (counted, so the disk's speed does not matter), then a
        // random moment later.
        const int wanted = int(random.bounded(1, 12));
        QByteArray output;
        while (output.count("saved") < wanted) {
            QVERIFY2(saver.waitForReadyRead(30000), "the saver stopped saving");
            output += saver.readAllStandardOutput();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(4000)));
        ::kill(pid_t(saver.processId()), SIGKILL);
        QVERIFY(saver.waitForFinished());
        output += saver.readAllStandardOutput();
        saves.current.clear();
        saves.making.clear();
        saves.take(output);

        for (const char* section : {"Main", "ChangeTabs"}) {
            const QString found = readPlacement(path, section);
            const bool whole = found == saves.done.value(section) ||
                               (saves.making.contains(section) && found == saves.making[section]);
            QVERIFY2(whole, qPrintable(QString("round %1, [%2]: %3, saved %4, saving %5")
                                           .arg(round)
                                           .arg(section, found, saves.done.value(section),
                                                saves.making.value(section, "nothing"))));
            if (saves.making.contains(section) && found == saves.making[section])
                saves.done[section] = found;
        }
        killedMidSave += saves.making.isEmpty() ? 0 : 1;
        // A saver killed mid-write leaves at most its own temporary file, which the next
        // removes.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(files.size() <= 3, qPrintable(files.join(' ')));
    }
    QVERIFY(killedMidSave > 0); // the kills did land inside saves
}

void PlacementFileTest::twoSaversOfOneWindow() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Quorvane.INI");
    QProcess a, b;
    a.start(PLACEMENT_SAVER, {path, "0", "0"});
    b.start(PLACEMENT_SAVER, {path, "0", "3000"});
    QVERIFY(a.waitForStarted());
    QVERIFY(b.waitForStarted());

    // Reads for three seconds, and on until both savers have saved the frame and the reads
    // have seen the saves go by (three different placements): a busy machine may give the
    // savers little time.
    const auto savedFrame = [](QProcess& p) {
        p.waitForReadyRead(0);
        return p.peek(1 << 24).contains("saving Main");
    };
    QStringList reads;
    QSet<QString> seen;
    const auto start = std::chrono::steady_clock::now();
    const auto enough = start + std::chrono::seconds(3), limit = start + std::chrono::seconds(60);
    for (auto now = start;
         now < limit && (now < enough || seen.size() <= 2 || !savedFrame(a) || !savedFrame(b));
         now = std::chrono::steady_clock::now()) {
        const QString found = readPlacement(path, "Main");
        if (!found.startsWith("state -1")) { // not written yet
            reads << found;
            seen.insert(found);
        }
    }
    ::kill(pid_t(a.processId()), SIGKILL);
    ::kill(pid_t(b.processId()), SIGKILL);
    QVERIFY(a.waitForFinished());
    QVERIFY(b.waitForFinished());
    Saves fromA, fromB;
    fromA.take(a.readAllStandardOutput());
    fromB.take(b.readAllStandardOutput());
    QVERIFY(!fromA.all["Main"].isEmpty() && !fromB.all["Main"].isEmpty());

    for (const QString& found : reads)
        QVERIFY2(fromA.all["Main"].contains(found) || fromB.all["Main"].contains(found),
                 qPrintable("not one whole placement: " + found));
    QVERIFY(seen.size() > 2); // the reads did see the saves go by
}

QTEST_APPLESS_MAIN(PlacementFileTest)
#include "tst_placementfile.moc"
