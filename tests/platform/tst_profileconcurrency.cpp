// The profile layer under real concurrency: a writer process killed at random moments, two
// processes and many threads writing one file at once. Nothing written may be lost, and no
// reader may ever see a broken file.

#include "platform/IniDocument.h"
#include "platform/ProfileFile.h"
#include "profile_writer.h"

#include "../support/LockHolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

QByteArray readRaw(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string str(const QString& s) {
    return s.toStdString();
}

// What the cycle writer may have left: its lines in write order up to some key (a section's
// header comes with its first key), each line whole, integer values that never rise along
// the write order (it goes round in that order) and never fall from one check to the next.
// Returns what is wrong, or nothing.
QString checkPlacement(const QByteArray& bytes, std::vector<long>& seen, int& present,
                       long& highest) {
    if (!bytes.endsWith('\n'))
        return "the file does not end with a line ending";
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    const int keysPerSection = int(profile_writer::Keys.size());
    present = 0;
    highest = 0;
    long previous = LONG_MAX;
    bool headerDue = true;
    for (const QByteArray& line : lines) {
        const int section = present / keysPerSection;
        if (section >= profile_writer::Sections)
            return "extra line: " + QString::fromLatin1(line);
        if (headerDue) {
            const QByteArray header =
                "[" + QByteArray::fromStdString(profile_writer::sectionName(section)) + "]";
            if (line != header)
                return "expected " + QString::fromLatin1(header) + ", got " +
                       QString::fromLatin1(line);
            headerDue = false;
            continue;
        }
        const QByteArray prefix = QByteArray(profile_writer::Keys[present % keysPerSection]) + "=";
        bool number = false;
        const long value = line.startsWith(prefix) ? line.mid(prefix.size()).toLong(&number) : 0;
        if (!number || value < 1)
            return "expected " + QString::fromLatin1(prefix) + "<iteration>, got " +
                   QString::fromLatin1(line);
        if (value > previous)
            return "a later key is ahead of an earlier one: " + QString::fromLatin1(line);
        if (value < seen[present])
            return "a key went back in time: " + QString::fromLatin1(line);
        seen[present] = value;
        previous = value;
        highest = std::max(highest, value);
        ++present;
        headerDue = present % keysPerSection == 0;
    }
    if (!headerDue && present % keysPerSection == 0)
        return "a header without its key";
    return {};
}

} // namespace

class ProfileConcurrencyTest : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesWholeFile();
    void twoProcessesLoseNothing();
    void replacedFileIsNeverTakenForTheKeptOne();
    void threadsLoseNothing();
    void keptLockIsWaitedForBriefly();
    void workingHolderIsWaitedFor();
    void backToBackHolderLetsWaiterIn_data();
    void backToBackHolderLetsWaiterIn();
    void stoppedWaiterHoldsNoSaveUp();
    void terminationEndsTheWait();
};

void ProfileConcurrencyTest::killedWriterLeavesWholeFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Placement.INI");
    const int totalKeys = profile_writer::Sections * int(profile_writer::Keys.size());
    std::vector<long> seen(std::size_t(totalKeys), 0);
    QRandomGenerator random(20240611);
    long next = 1;
    int present = 0;

    for (int round = 0; round < 50; ++round) {
        QProcess writer;
        writer.start(PROFILE_WRITER, {"cycle", path, QString::number(next)});
        QVERIFY(writer.waitForStarted());
        // Kill it a random number of writes in (counted, so the disk's speed does not matter),
        // at a random moment of a later write.
        const int writes = int(random.bounded(1, 60));
        for (int done = 0; done < writes;) {
            if (!writer.canReadLine())
                QVERIFY2(writer.waitForReadyRead(30000), "the writer stopped writing");
            while (done < writes && writer.canReadLine()) {
                writer.readLine();
                ++done;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(2000)));
        QCOMPARE(writer.state(), QProcess::Running); // it stops only when a write fails
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        long highest = 0;
        const QString broken = checkPlacement(readRaw(path), seen, present, highest);
        QVERIFY2(broken.isEmpty(), qPrintable(QString("round %1: %2").arg(round).arg(broken)));
        // The layer reads the same from it.
        for (int g = 0; g < present; ++g) {
            const std::string section =
                profile_writer::sectionName(g / int(profile_writer::Keys.size()));
            const char* key = profile_writer::Keys[std::size_t(g) % profile_writer::Keys.size()];
            QCOMPARE(readProfileString(section, key, "", str(path)),
                     std::to_string(seen[std::size_t(g)]));
        }
        // A writer killed mid-write leaves its temporary file; the next writer removes it.
        int temporaries = 0;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (name == "Placement.INI" || name == "Placement.INI.lock")
                continue;
            QVERIFY2(name.startsWith("Placement.INI.tmp-"), qPrintable(name));
            ++temporaries;
        }
        QVERIFY(temporaries <= 1);
        next = highest + 1;
    }
    QCOMPARE(present, totalKeys); // the writers got round at least once
}

void ProfileConcurrencyTest::twoProcessesLoseNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Shared.INI");
    const QString go = dir.filePath("go");
    const int count = 150;

    QProcess a, b;
    a.start(PROFILE_WRITER, {"fill", path, "Alpha", QString::number(count), go});
    b.start(PROFILE_WRITER, {"fill", path, "Beta", QString::number(count), go});
    QVERIFY(a.waitForStarted());
    QVERIFY(b.waitForStarted());
    QFile start(go); // both start writing at once
    QVERIFY(start.open(QIODevice::WriteOnly));
    start.close();
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    const IniDocument file = IniDocument::parse(readRaw(path).toStdString());
    QCOMPARE(int(file.entries().size()), 2 * count);
    for (const char* section : {"Alpha", "Beta"}) {
        for (int i = 0; i < count; ++i) {
            const auto value = file.value(section, std::string("K").append(std::to_string(i)));
            QVERIFY2(value && *value == "2", qPrintable(QString("%1 K%2").arg(section).arg(i)));
        }
    }
}

// Another writer replaces the file twice by rename, with a value of the same size each time. The
// second new file must not get the inode number of the one this process keeps parsed: with a file
// system clock that ticks coarsely, inode, size and times would then all match the kept parse, and
// the next write here would go over the other writer's change.
void ProfileConcurrencyTest::replacedFileIsNeverTakenForTheKeptOne() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = str(dir.filePath("Replaced.INI"));
    const auto replace = [&](const char* bytes) {
        const std::string temp = path + ".other";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes, std::strlen(bytes)), ssize_t(std::strlen(bytes)));
        ::close(fd);
        QCOMPARE(::rename(temp.c_str(), path.c_str()), 0);
    };
    for (int round = 0; round < 20; ++round) {
        QVERIFY(writeProfileString("S", "K", "1", path));
        QCOMPARE(readProfileString("S", "K", "", path), std::string("1")); // kept parsed
        struct stat kept {};
        QCOMPARE(::stat(path.c_str(), &kept), 0);
        replace("[S]\nK=2\n");
        replace("[S]\nK=3\n");
        struct stat now {};
        QCOMPARE(::stat(path.c_str(), &now), 0);
        QVERIFY2(now.st_ino != kept.st_ino, qPrintable(QString("round %1").arg(round)));
        QCOMPARE(readProfileString("S", "K", "", path), std::string("3"));
        QVERIFY(writeProfileString("S", "Other", "x", path));
        QCOMPARE(readProfileString("S", "K", "", path), std::string("3"));
        QVERIFY(writeProfileString("S", "Other", std::nullopt, path));
    }
}

void ProfileConcurrencyTest::threadsLoseNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = str(dir.filePath("Threads.INI"));
    constexpr int threads = 8, keys = 40;
    // Half the threads have a section each, the other half share one.
    const auto sectionOf = [](int t) {
        return t < threads / 2 ? std::string("Own").append(std::to_string(t))
                               : std::string("Shared");
    };
    const auto keyOf = [](int t, int k) {
        return std::string("t").append(std::to_string(t)) + "k" + std::to_string(k);
    };
    const auto valueOf = [](int t, int k) { return std::to_string(k * 100 + t); };

    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int k = 0; k < keys; ++k) {
                if (!writeProfileString(sectionOf(t), keyOf(t, k), valueOf(t, k), path))
                    ++failures;
                // Each thread reads its own write back through the shared cache.
                if (readProfileString(sectionOf(t), keyOf(t, k), "", path) != valueOf(t, k))
                    ++failures;
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    QCOMPARE(failures.load(), 0);

    const IniDocument file =
        IniDocument::parse(readRaw(QString::fromStdString(path)).toStdString());
    QCOMPARE(int(file.entries().size()), threads * keys);
    for (int t = 0; t < threads; ++t) {
        for (int k = 0; k < keys; ++k) {
            const auto value = file.value(sectionOf(t), keyOf(t, k));
            QVERIFY2(value && *value == valueOf(t, k), keyOf(t, k).c_str());
        }
    }
}

// Another process that keeps the lock (a copy stopped with Ctrl+Z, say) holds a write up for
// about a second, once: then it goes on without the lock, and so does every later write until
// the lock is free again. The limits here are many times what it should take.
void ProfileConcurrencyTest::keptLockIsWaitedForBriefly() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Kept.INI");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Other]\nkept=1\n");
    }
    testsupport::LockHolder holder(path + ".lock");
    QVERIFY(holder.holding());

    for (const char* value : {"1", "2", "3"}) {
        auto write = std::async(std::launch::async, [&] {
            return writeProfileString("Lock", "Value", value, str(path));
        });
        const bool done = write.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!done)
            holder.release(); // so that the write can end, and the test with it
        QVERIFY2(done, "the write waits for as long as the other process keeps the lock");
        QVERIFY(write.get());
        QCOMPARE(readRaw(path), QByteArray("[Other]\nkept=1\n[Lock]\nValue=") + value + "\n");
    }
    holder.release();
    QVERIFY(writeProfileString("Lock", "Value", "4", str(path)));
    QCOMPARE(readProfileString("Lock", "Value", "", str(path)), std::string("4"));
}

// A live copy that holds the lock past the usual wait (starved on a busy machine, or in a slow
// sync) is no stuck one: its save is waited for, so neither loses the other's keys.
void ProfileConcurrencyTest::workingHolderIsWaitedFor() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Busy.INI");
    const QByteArray lockPath = QFile::encodeName(path + ".lock");
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only async-signal-safe calls here: the test is multithreaded.
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(1);
        if (::write(ready[1], "x", 1) != 1)
            ::_exit(1);
        timespec now{}, end{};
        ::clock_gettime(CLOCK_MONOTONIC, &end);
        end.tv_sec += 2;
        do // running all along, as a process that is saving is
            ::clock_gettime(CLOCK_MONOTONIC, &now);
        while (now.tv_sec < end.tv_sec || (now.tv_sec == end.tv_sec && now.tv_nsec < end.tv_nsec));
        const char line[] = "[Other]\nkept=1\n";
        const int out =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || ::write(out, line, sizeof line - 1) != ssize_t(sizeof line - 1))
            ::_exit(1);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    ::close(ready[0]);

    const bool written = writeProfileString("Lock", "Value", "1", str(path));
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(written);
    // Written after the holder's save, over it: had it gone on without the lock, the holder's
    // late write would have wiped this one.
    QCOMPARE(readRaw(path), QByteArray("[Other]\nkept=1\n[Lock]\nValue=1\n"));
}

// Another copy that saves again and again, each save keeping the lock a while and the next one
// taking it a moment after, asleep or at work in between: a write here must get its turn in one
// of those moments rather than go on without the lock, or one of the two loses its count.
void ProfileConcurrencyTest::backToBackHolderLetsWaiterIn_data() {
    QTest::addColumn<QString>("holder");
    QTest::newRow("asleep while it holds") << "sleep";
    QTest::newRow("running while it holds") << "run";
}

void ProfileConcurrencyTest::backToBackHolderLetsWaiterIn() {
    QFETCH(QString, holder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Counted.INI");
    const QString stop = dir.filePath("stop");
    QProcess counter;
    counter.start(PROFILE_WRITER, {"count", path, stop, holder});
    QVERIFY(counter.waitForReadyRead(10000));
    QCOMPARE(counter.readLine(), QByteArray("counting\n"));

    constexpr int ours = 5;
    for (int i = 0; i < ours; ++i) {
        ProfileTransaction transaction(str(path));
        const long total = std::stol(transaction.read("Count", "Total", "0"));
        QVERIFY(transaction.write("Count", "Total", std::to_string(total + 1)));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(counter.state(), QProcess::Running); // it was at it all along
    QVERIFY(QFile(stop).open(QIODevice::WriteOnly));
    QVERIFY(counter.waitForFinished(30000));
    QCOMPARE(counter.exitCode(), 0);
    bool number = false;
    const long theirs = counter.readAll().trimmed().toLong(&number);
    QVERIFY(number);
    QCOMPARE(QString::fromStdString(readProfileString("Count", "Total", "", str(path))),
             QString::number(theirs + ours));
}

namespace {

// Whether another process marks itself as waiting for the lock file: it holds a shared lock of
// its first byte (waits up to ten seconds for it).
bool waiterMarkSeen(const QString& lockPath) {
    for (int i = 0; i < 1000; ++i) {
        const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            struct flock byte {};
            byte.l_type = F_WRLCK;
            byte.l_whence = SEEK_SET;
            byte.l_len = 1;
            const bool marked = ::fcntl(fd, F_OFD_GETLK, &byte) == 0 && byte.l_type != F_UNLCK;
            ::close(fd);
            if (marked)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// A copy stopped (Ctrl+Z) while it waits for the lock is let go first once, for a moment, and
// no more: it must not hold up every later save for as long as it stays stopped. Measured
// against the same saves with no one waiting, so a slow disk counts on both sides.
void ProfileConcurrencyTest::stoppedWaiterHoldsNoSaveUp() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Waited.INI");
    constexpr int saves = 20;
    const auto saveAll = [&](const char* key) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < saves; ++i)
            if (!writeProfileString("Saves", key, std::to_string(i), str(path)))
                return qint64(-1);
        return timer.elapsed();
    };
    const qint64 alone = saveAll("Alone");
    QVERIFY(alone >= 0);

    QProcess writer;
    {
        testsupport::LockHolder holder(path + ".lock");
        QVERIFY(holder.holding());
        writer.start(PROFILE_WRITER, {"patient", path});
        QVERIFY(writer.waitForReadyRead(10000));
        QCOMPARE(writer.readLine(), QByteArray("waiting\n"));
        QVERIFY(waiterMarkSeen(path + ".lock"));
        ::kill(pid_t(writer.processId()), SIGSTOP);
    } // the holder lets go, while the waiter cannot take its turn
    const qint64 stopped = saveAll("Stopped");
    ::kill(pid_t(writer.processId()), SIGCONT);
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitCode(), 0);
    QCOMPARE(readProfileString("Lock", "Waited", "", str(path)), std::string("1"));
    QCOMPARE(readProfileString("Saves", "Stopped", "", str(path)), std::to_string(saves - 1));
    QVERIFY(stopped >= 0);
    // Held up before every save, these would take two seconds more.
    QVERIFY2(stopped < alone + 1000, qPrintable(QStringLiteral("%1 ms with a stopped waiter, "
                                                               "%2 ms alone")
                                                    .arg(stopped)
                                                    .arg(alone)));
}

// SIGTERM ends a wait for another process's lock at once, however long the wait would be.
void ProfileConcurrencyTest::terminationEndsTheWait() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Kept.INI");
    testsupport::LockHolder holder(path + ".lock");
    QVERIFY(holder.holding());

    QProcess writer;
    writer.start(PROFILE_WRITER, {"patient", path});
    QVERIFY(writer.waitForReadyRead(10000));
    QCOMPARE(writer.readLine(), QByteArray("waiting\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // well inside its wait
    ::kill(pid_t(writer.processId()), SIGTERM);
    QVERIFY2(writer.waitForFinished(10000), "SIGTERM did not end the wait");
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    QCOMPARE(readProfileString("Lock", "Waited", "", str(path)), std::string("1"));
}

QTEST_APPLESS_MAIN(ProfileConcurrencyTest)
#include "tst_profileconcurrency.moc"
