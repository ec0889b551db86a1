// The profile functions on files they may not simply replace: paths they cannot use, the user's
// links and read-only files, a directory that takes no new file, changes made by others.

#include "ProfileFiles.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace platform;
using namespace profiletest;

namespace {

// Makes a directory refuse new entries even to root (immutable flag) or, for other users, by
// its permission bits. Undone on destruction so that the temporary directory can go.
class ReadOnlyDirectory {
public:
    explicit ReadOnlyDirectory(const QString& path) : path_(QFile::encodeName(path)) {
        if (::geteuid() != 0) {
            done_ = ::chmod(path_.constData(), 0555) == 0;
            return;
        }
        fd_ = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            done_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~ReadOnlyDirectory() {
        if (fd_ >= 0) {
            int flags = 0;
            if (done_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
            }
            ::close(fd_);
        } else if (done_) {
            ::chmod(path_.constData(), 0700);
        }
    }
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;
    bool done() const { return done_; }

private:
    QByteArray path_;
    int fd_ = -1;
    bool done_ = false;
};

} // namespace

class ProfileFilesTest : public ProfileDirTest {
    Q_OBJECT

private slots:
    void unusablePath_data();
    void unusablePath();
    void userFiles_data();
    void userFiles();
    void transactionGoesOverAnEditorsSave();
    void readOnlyDirectory();
    void keepsPermissions();
    void lockFileIsNoUsersFile_data();
    void lockFileIsNoUsersFile();
    void sharedFilesRewrittenInPlace_data();
    void sharedFilesRewrittenInPlace();
    void changeOnDiskIsSeen_data();
    void changeOnDiskIsSeen();
};

void ProfileFilesTest::unusablePath_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::newRow("directory in the file's place") << "directory" << int(ProfileStatus::Unreadable);
    QTest::newRow("symbolic link loop") << "loop" << int(ProfileStatus::Unreadable);
    QTest::newRow("file without permissions") << "mode000" << int(ProfileStatus::Unreadable);
    QTest::newRow("missing parent directory") << "noparent" << int(ProfileStatus::Missing);
}

void ProfileFilesTest::unusablePath() {
    QFETCH(QString, kind);
    QFETCH(int, status);

    QString path = file();
    if (kind == "directory") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "loop") {
        QVERIFY(QFile::link(path, path));
    } else if (kind == "mode000") {
        if (::geteuid() == 0)
            QSKIP("root reads and writes files whatever their permission bits");
        writeRaw(path, "[A]\nk=1\n");
        QVERIFY(QFile::setPermissions(path, {}));
    } else {
        path = dir_->filePath("no/such/test.ini");
    }
    const std::string p = str(path);

    QCOMPARE(readProfileString("A", "k", "<default>", p), std::string("<default>"));
    QCOMPARE(int(lookupProfileString("A", "k", p).status), status);
    QVERIFY(!writeProfileString("A", "k", "2", p));
    if (kind == "noparent")
        QVERIFY(!QFileInfo::exists(dir_->filePath("no"))); // explicit paths get no directories
}

// Files the user owns stay theirs: a link stays a link and its target gets the change, a
// read-only file is not replaced, a file named like one of our temporaries is left alone.
void ProfileFilesTest::userFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("chain of links, absolute") << "chain";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("read-only file") << "readonly";
    QTest::newRow("user file named like a temporary") << "lookalike";
}

void ProfileFilesTest::userFiles() {
    QFETCH(QString, kind);
    const QByteArray before("; mine\n[A]\nk=1\n");
    QVERIFY(QDir(dir_->path()).mkdir("real"));
    const QString target = dir_->filePath(kind == "dangling" ? "real/new.ini" : "real/mine.ini");
    const QString lookalike = file() + ".tmp-abc123";
    QString reached = file();
    if (kind == "link" || kind == "chain" || kind == "dangling") {
        if (kind != "dangling")
            writeRaw(target, before);
        if (kind == "chain") {
            QVERIFY(QFile::link(target, dir_->filePath("middle.ini")));
            QCOMPARE(::symlink("middle.ini", QFile::encodeName(file()).constData()), 0);
        } else {
            const QString relative = kind == "dangling" ? "real/new.ini" : "real/mine.ini";
            QCOMPARE(::symlink(QFile::encodeName(relative).constData(),
                               QFile::encodeName(file()).constData()),
                     0);
        }
        reached = target;
    } else {
        writeRaw(file(), before);
        if (kind == "readonly")
            QCOMPARE(::chmod(QFile::encodeName(file()).constData(), 0444), 0);
        if (kind == "lookalike")
            writeRaw(lookalike, "not a temporary\n");
    }
    const std::string path = str(file());

    const bool stored = writeProfileString("A", "k", "2", path);
    if (kind == "readonly") {
        QVERIFY(!stored);
        QCOMPARE(readRaw(file()), before);
        QCOMPARE(modeOf(file()), mode_t(0444));
        QCOMPARE(readProfileString("A", "k", "", path), std::string("1"));
        return;
    }
    QVERIFY(stored);
    QVERIFY(writeProfileString("A", "j", "3", path)); // and once more over our own write
    const QByteArray after =
        kind == "dangling" ? QByteArray("[A]\nk=2\nj=3\n") : QByteArray("; mine\n[A]\nk=2\nj=3\n");
    QCOMPARE(readRaw(reached), after);
    QCOMPARE(readProfileString("A", "j", "", path), std::string("3"));
    if (reached != file()) {
        QVERIFY(QFileInfo(file()).isSymLink());
        QVERIFY(QDir(dir_->filePath("real")).entryList(QDir::Files | QDir::Hidden).size() == 1);
    }
    if (kind == "lookalike")
        QCOMPARE(readRaw(lookalike), QByteArray("not a temporary\n"));
}

// An editor saves the file while a transaction is open (without our lock): the commit writes
// this transaction's keys over what the file holds by then, and keeps the rest of it.
void ProfileFilesTest::transactionGoesOverAnEditorsSave() {
    writeRaw(file(), "[A]\nk=1\nj=1\n");
    ProfileTransaction transaction(str(file()));
    QCOMPARE(transaction.read("A", "k", ""), std::string("1"));
    QVERIFY(transaction.write("A", "k", "2"));
    writeRaw(file(), "; saved by an editor\n[A]\nk=1\nj=5\n[B]\nmine=yes\n");
    QVERIFY(transaction.write("B", "ours", "3"));
    QCOMPARE(transaction.read("A", "k", ""), std::string("2")); // its own write
    QVERIFY(transaction.commit());
    QCOMPARE(readRaw(file()),
             QByteArray("; saved by an editor\n[A]\nk=2\nj=5\n[B]\nmine=yes\nours=3\n"));
}

void ProfileFilesTest::readOnlyDirectory() {
    const std::string path = str(file());
    QVERIFY(writeProfileString("A", "k", "1", path));
    const std::string other = str(dir_->filePath("other.ini"));

    const ReadOnlyDirectory readOnly(dir_->path());
    if (!readOnly.done())
        QSKIP("this file system cannot make the directory read-only for root");
    QVERIFY(!writeProfileString("A", "k", "2", path));
    QVERIFY(!writeProfileString("A", "k", "2", other));
    QCOMPARE(readRaw(file()), QByteArray("[A]\nk=1\n"));
    QCOMPARE(readProfileString("A", "k", "", path), std::string("1"));
}

void ProfileFilesTest::keepsPermissions() {
    writeRaw(file(), "[A]\nk=1\n");
    QCOMPARE(::chmod(QFile::encodeName(file()).constData(), 0640), 0);
    QVERIFY(writeProfileString("A", "k", "2", str(file())));
    QCOMPARE(modeOf(file()), mode_t(0640));
}

// The lock file takes notes, so one that is a link to a file of the user's, or a second name
// of one, is not used: the save fails and the user's file is left alone.
void ProfileFilesTest::lockFileIsNoUsersFile_data() {
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("a symbolic link to the user's file") << false;
    QTest::newRow("a second name of the user's file") << true;
}

void ProfileFilesTest::lockFileIsNoUsersFile() {
    QFETCH(bool, hardLink);
    const QString precious = dir_->filePath("precious.txt");
    writeRaw(precious, "the user's\n");
    const QByteArray lock = QFile::encodeName(file() + ".lock");
    const QByteArray target = QFile::encodeName(precious);
    QCOMPARE(hardLink ? ::link(target.constData(), lock.constData())
                      : ::symlink(target.constData(), lock.constData()),
             0);
    QVERIFY(!writeProfileString("A", "k", "1", str(file())));
    QCOMPARE(readRaw(precious), QByteArray("the user's\n"));
    QVERIFY(!QFileInfo::exists(file()));
}

// A file with a second name, or another user's, keeps its inode, and so the other name, its
// owner and its mode: a rename would have given both names files of their own, or the file to
// us. It grows and shrinks in place.
void ProfileFilesTest::sharedFilesRewrittenInPlace_data() {
    QTest::addColumn<bool>("secondName");
    QTest::addColumn<bool>("otherOwner");
    QTest::newRow("a second name") << true << false;
    QTest::newRow("another user's file, open to all") << false << true;
    QTest::newRow("another user's file with a second name") << true << true;
}

void ProfileFilesTest::sharedFilesRewrittenInPlace() {
    QFETCH(bool, secondName);
    QFETCH(bool, otherOwner);
    const QByteArray before("; shared\n[A]\nk=1\nlong=a value long enough to shrink by\n");
    writeRaw(file(), before);
    const QString other = dir_->filePath("other name.ini");
    if (secondName)
        QCOMPARE(
            ::link(QFile::encodeName(file()).constData(), QFile::encodeName(other).constData()), 0);
    constexpr uid_t nobody = 65534;
    if (otherOwner) {
        if (::chown(QFile::encodeName(file()).constData(), nobody, nobody) != 0)
            QSKIP("giving a file away needs root");
        QCOMPARE(::chmod(QFile::encodeName(file()).constData(), 0666), 0);
    }
    const struct stat was = statOf(file());
    const std::string path = str(file());

    QVERIFY(writeProfileString("A", "added", "a new key makes the file grow", path));
    QVERIFY(writeProfileString("A", "long", std::nullopt, path));
    const QByteArray after("; shared\n[A]\nk=1\nadded=a new key makes the file grow\n");
    QCOMPARE(readRaw(file()), after);
    const struct stat is = statOf(file());
    QCOMPARE(is.st_ino, was.st_ino);
    QCOMPARE(is.st_uid, was.st_uid);
    QCOMPARE(is.st_gid, was.st_gid);
    QCOMPARE(is.st_mode, was.st_mode);
    if (secondName)
        QCOMPARE(readRaw(other), after);
    QCOMPARE(readProfileString("A", "added", "", path),
             std::string("a new key makes the file grow"));
}

void ProfileFilesTest::changeOnDiskIsSeen_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced by another file") << false;
    QTest::newRow("rewritten in place, same size, same second") << true;
}

void ProfileFilesTest::changeOnDiskIsSeen() {
    QFETCH(bool, inPlace);
    const std::string path = str(file());
    QVERIFY(writeProfileString("A", "k", "1", path));
    QCOMPARE(readProfileString("A", "k", "", path), std::string("1"));

    const struct stat was = statOf(file());
    if (inPlace) {
        writeRaw(file(), "[A]\nk=2\n");
        // Within the same second whatever the clock did: only the nanoseconds differ.
        const long nsec = was.st_mtim.tv_nsec == 0 ? 1 : was.st_mtim.tv_nsec - 1;
        const timespec stamp[2] = {was.st_atim, {was.st_mtim.tv_sec, nsec}};
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), stamp, 0), 0);
        QCOMPARE(statOf(file()).st_ino, was.st_ino);
    } else {
        const QString beside = dir_->filePath("beside");
        writeRaw(beside, "[A]\nk=2\n");
        QCOMPARE(::rename(QFile::encodeName(beside).constData(), path.c_str()), 0);
    }
    QCOMPARE(statOf(file()).st_size, was.st_size);
    QCOMPARE(readProfileString("A", "k", "", path), std::string("2"));
}

QTEST_APPLESS_MAIN(ProfileFilesTest)
#include "tst_profilefiles.moc"
