// The profile-file functions against real files: what they read from given bytes, the exact
// bytes a write leaves, and how they fail on paths they cannot use.

#include "platform/ProfileFile.h"
#include "platform/ProfileLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

using namespace platform;

namespace {

// In the tables a null QByteArray stands for "no file" (contents) or "remove the key" (value).
const QByteArray NoFile;
// Null and empty must stay apart here: QByteArray("") as a value means "store an empty value",
// while this null one becomes std::nullopt in write(). Both compare equal with ==, so the tests
// ask isNull().
const QByteArray Remove;

// Borrows the bytes, so the array must outlive the view. The length is passed explicitly because
// some rows hold a NUL, which a plain C string conversion would take for the end.
std::string_view sv(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string str(const QString& path) {
    return path.toStdString();
}

// A file that cannot be opened gives a null array, which compares equal to the contents of an
// empty file. A test that cares about the difference must check for existence as well.
QByteArray readRaw(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates and rewrites in place, so an existing file keeps its inode; changeOnDiskIsSeen()
// depends on that. The bytes are flushed when f is destroyed on return. A failing QVERIFY or
// QCOMPARE leaves only this helper: the row is marked as failed, but the calling test runs on.
void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A UTF-16LE file with its mark, as Windows editors save one.
QByteArray utf16(const char16_t* text) {
    // Each char16_t is then copied as two bytes in memory order, which is little-endian on a
    // little-endian host: '[' becomes 5B 00. The length of 2 has to be given, since the second
    // byte of an ASCII character is NUL.
    QByteArray bytes("\xFF\xFE");
    for (; *text; ++text)
        bytes += QByteArray(reinterpret_cast<const char*>(text), 2);
    return bytes;
}

// Follows symbolic links. If the call fails the result stays all zero, so a missing file shows
// mode 0 and inode 0 rather than an error.
struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Drops the file type and keeps the permission bits with setuid, setgid and sticky: a regular
// file's 0100640 gives 0640.
mode_t modeOf(const QString& path) {
    return statOf(path).st_mode & 07777;
}

// Makes a directory refuse new entries even to root (immutable flag) or, for other users, by
// its permission bits. Undone on destruction so that the temporary directory can go.
class ReadOnlyDirectory {
public:
    // Any failing step leaves done_ false, so the caller has to ask done() before relying on the
    // directory being closed. Root gets the immutable flag because permission bits do not hold
    // root back.
    explicit ReadOnlyDirectory(const QString& path) : path_(QFile::encodeName(path)) {
        if (::geteuid() != 0) {
            done_ = ::chmod(path_.constData(), 0555) == 0;
            return;
        }
        // The descriptor stays open for the object's lifetime, and the destructor clears the flag
        // through it.
        fd_ = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The present flags are read first and the new one is added to them, because the set call
        // replaces the whole flag word.
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            done_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    // An open descriptor tells that the constructor took root's way; otherwise done_ tells that
    // the mode was changed. This must run before the temporary directory is removed, since entries
    // cannot be deleted from a directory that refuses changes.
    ~ReadOnlyDirectory() {
        if (fd_ >= 0) {
            int flags = 0;
            // The flag is cleared only if setting it succeeded, but the descriptor is closed
            // either way.
            if (done_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
            }
            ::close(fd_);
        } else if (done_) {
            ::chmod(path_.constData(), 0700);
        }
    }
    // A copy would close the same descriptor a second time and lift the protection while the other
    // object still counts on it.
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;
    bool done() const { return done_; }

private:
    QByteArray path_;
    // Stays -1 for users other than root, which is how the destructor tells the two ways apart.
    int fd_ = -1;
    bool done_ = false;
};

} // namespace

// Qt Test calls the private slots itself. A slot with a _data partner runs once per row of that
// table, and init() and cleanup() run around every row, so each row starts with an empty temporary
// directory and leaves the environment as it was found. Column names and types in a _data slot
// must match the QFETCH lines of its partner, or the test stops at run time.
class ProfileFileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void read_data();
    void read();
    void readsAsWindows_data();
    void readsAsWindows();
    void write_data();
    void write();
    void unusablePath_data();
    void unusablePath();
    void userFiles_data();
    void userFiles();
    void transactionGoesOverAnEditorsSave();
    void readOnlyDirectory();
    void profileDirectory_data();
    void profileDirectory();
    void bareNameLivesInProfileDirectory();
    void keepsPermissions();
    void changeOnDiskIsSeen_data();
    void changeOnDiskIsSeen();

private:
    // Only names the path; the file exists once a test or the code under test has written it.
    QString file() const { return dir_->filePath("test.ini"); }

    // Held by pointer so that init() can make a new directory for each row and cleanup() can
    // delete it with its contents.
    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray savedConfig_, savedHome_;
    // Kept beside the saved bytes because a variable that is set but empty must be restored as
    // set, not removed.
    bool hadConfig_ = false, hadHome_ = false;
};

// Runs once before all tests. profileDirectory() and bareNameLivesInProfileDirectory() change
// these variables, and cleanup() puts back what is saved here.
void ProfileFileTest::initTestCase() {
    hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    hadHome_ = qEnvironmentVariableIsSet("HOME");
    savedHome_ = qgetenv("HOME");
}

// If the directory cannot be made, the failure here keeps the test function from running on an
// invalid path.
void ProfileFileTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Runs after a failed row as well, so that a changed HOME or XDG_CONFIG_HOME cannot leak into the
// next one.
void ProfileFileTest::cleanup() {
    if (hadConfig_)
        qputenv("XDG_CONFIG_HOME", savedConfig_);
    else
        qunsetenv("XDG_CONFIG_HOME");
    if (hadHome_)
        qputenv("HOME", savedHome_);
    else
        qunsetenv("HOME");
    dir_.reset();
}

// Rows for read(), which always passes "<default>" as the default. That text as the expected
// result therefore means that the key was not found, which differs from a key found with an empty
// value.
void ProfileFileTest::read_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QByteArray>("expected");

    // Sizes count a terminating NUL as the C interface does, so a buffer of n bytes yields at most
    // n - 1 bytes of text.
    const int full = int(ProfileBufferSize);
    const QByteArray x2000(2000, 'x');
    QTest::newRow("plain") << QByteArray("[Window]\nX=10\n") << QByteArray("Window")
                           << QByteArray("X") << full << QByteArray("10");
    QTest::newRow("names ignore case")
        << QByteArray("[Window]\nWidth=640\n") << QByteArray("wINDOW") << QByteArray("WIDTH")
        << full << QByteArray("640");
    // Blanks are dropped on both sides of the comparison: around the names in the file and around
    // the names asked for.
    QTest::newRow("blanks around names and values")
        << QByteArray(" \t[ Window\t] \n  Width \t=\t 640  \n") << QByteArray(" Window ")
        << QByteArray("\tWidth") << full << QByteArray("640");
    QTest::newRow("first section wins")
        << QByteArray("[A]\nk=1\n[a]\nk=2\nj=3\n") << QByteArray("A") << QByteArray("k") << full
        << QByteArray("1");
    // The search ends with the first section of that name. [a] matches "A" too, but it comes
    // second, so its j=3 is not found even though the first section has no j.
    QTest::newRow("later section of the same name is hidden")
        << QByteArray("[A]\nk=1\n[a]\nk=2\nj=3\n") << QByteArray("A") << QByteArray("j") << full
        << QByteArray("<default>");
    QTest::newRow("first key wins") << QByteArray("[A]\nk=1\nK=2\n") << QByteArray("A")
                                    << QByteArray("k") << full << QByteArray("1");
    QTest::newRow("double quotes go") << QByteArray("[A]\nk=\"two words\"\n") << QByteArray("A")
                                      << QByteArray("k") << full << QByteArray("two words");
    QTest::newRow("single quotes go") << QByteArray("[A]\nk='v'\n") << QByteArray("A")
                                      << QByteArray("k") << full << QByteArray("v");
    QTest::newRow("quotes keep blanks") << QByteArray("[A]\nk=\" v \"\n") << QByteArray("A")
                                        << QByteArray("k") << full << QByteArray(" v ");
    // Only the outermost pair goes: the stored ""v"" reads as "v" with one pair left.
    QTest::newRow("one pair only") << QByteArray("[A]\nk=\"\"v\"\"\n") << QByteArray("A")
                                   << QByteArray("k") << full << QByteArray("\"v\"");
    QTest::newRow("unmatched quotes stay") << QByteArray("[A]\nk=\"v'\n") << QByteArray("A")
                                           << QByteArray("k") << full << QByteArray("\"v'");
    // A pair takes two characters, so a single quote must not be counted as both its opening and
    // its closing one.
    QTest::newRow("lone quote stays") << QByteArray("[A]\nk=\"\n") << QByteArray("A")
                                      << QByteArray("k") << full << QByteArray("\"");
    QTest::newRow("split at first equals") << QByteArray("[A]\nk=a=b\n") << QByteArray("A")
                                           << QByteArray("k") << full << QByteArray("a=b");
    QTest::newRow("CRLF") << QByteArray("[A]\r\nk=1\r\nj=2\r\n") << QByteArray("A")
                          << QByteArray("j") << full << QByteArray("2");
    // A carriage return alone ends a line too. Were it not so, the whole file would be one line
    // and j would not be found.
    QTest::newRow("CR") << QByteArray("[A]\rk=1\rj=2\r") << QByteArray("A") << QByteArray("j")
                        << full << QByteArray("2");
    QTest::newRow("no final line ending")
        << QByteArray("[A]\nk=1") << QByteArray("A") << QByteArray("k") << full << QByteArray("1");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[A]\nk=1\n") << QByteArray("A")
                                     << QByteArray("k") << full << QByteArray("1");
    // The name reaches to the last closing bracket of the line, so [A]B] names the section "A]B"
    // and not "A".
    QTest::newRow("header runs to the last bracket")
        << QByteArray("[A]B]\nk=1\n") << QByteArray("A]B") << QByteArray("k") << full
        << QByteArray("1");
    // Without a closing bracket the line opens no section, and k=1 then belongs to none.
    QTest::newRow("no header without its bracket")
        << QByteArray("[A\nk=1\n") << QByteArray("A") << QByteArray("k") << full
        << QByteArray("<default>");
    QTest::newRow("comment is no key") << QByteArray("[A]\n  ;k=1\n") << QByteArray("A")
                                       << QByteArray("k") << full << QByteArray("<default>");
    // The bare k is passed over and the search goes on to k=1; it does not count as a key with an
    // empty value.
    QTest::newRow("line without equals is no key") << QByteArray("[A]\nk\nk=1\n") << QByteArray("A")
                                                   << QByteArray("k") << full << QByteArray("1");
    QTest::newRow("key before any section is unreachable")
        << QByteArray("k=1\n[A]\n") << QByteArray("A") << QByteArray("k") << full
        << QByteArray("<default>");
    QTest::newRow("key of the next section") << QByteArray("[A]\n[B]\nk=1\n") << QByteArray("A")
                                             << QByteArray("k") << full << QByteArray("<default>");
    // The key exists, so its empty value is the answer and the default is not used.
    QTest::newRow("empty value is no default")
        << QByteArray("[A]\nk=\n") << QByteArray("A") << QByteArray("k") << full << QByteArray("");
    QTest::newRow("missing key") << QByteArray("[A]\nj=1\n") << QByteArray("A") << QByteArray("k")
                                 << full << QByteArray("<default>");
    QTest::newRow("missing section") << QByteArray("[B]\nk=1\n") << QByteArray("A")
                                     << QByteArray("k") << full << QByteArray("<default>");
    QTest::newRow("missing file") << NoFile << QByteArray("A") << QByteArray("k") << full
                                  << QByteArray("<default>");
    // Tests a cut only while ProfileBufferSize is at most 2000; with a larger one the 2000 bytes
    // would fit and left() would return them all.
    QTest::newRow("long value cut")
        << "[A]\nk=" + x2000 + "\n"
        << QByteArray("A") << QByteArray("k") << full << x2000.left(full - 1);
    // Four bytes hold three characters and the terminator, so 12345 reads as 123.
    QTest::newRow("small buffer") << QByteArray("[A]\nk=12345\n") << QByteArray("A")
                                  << QByteArray("k") << 4 << QByteArray("123");
    // The limit covers the default as well: "<default>" in four bytes leaves "<de".
    QTest::newRow("default cut too")
        << QByteArray("[A]\n") << QByteArray("A") << QByteArray("k") << 4 << QByteArray("<de");
    // The value is full - 2 letters plus the two bytes C3 A9, which makes full bytes where full -
    // 1 fit. The cut counts bytes, so C3 stays without its A9 and the result ends in half a UTF-8
    // character.
    QTest::newRow("cut keeps every byte that fits")
        << "[A]\nk=" + QByteArray(full - 2, 'x') + "\xC3\xA9\n"
        << QByteArray("A") << QByteArray("k") << full << QByteArray(full - 2, 'x') + "\xC3";
}

void ProfileFileTest::read() {
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(int, bufferSize);
    QFETCH(QByteArray, expected);

    // A null array means that there is no file at all; an empty one would create an empty file.
    if (!contents.isNull())
        writeRaw(file(), contents);
    const std::string got = readProfileString(sv(section), sv(key), "<default>", str(file()),
                                              static_cast<std::size_t>(bufferSize));
    QCOMPARE(QByteArray::fromStdString(got), expected);
}

// What GetPrivateProfileStringA answers for these files, taken from the real functions (under
// Wine). One deliberate difference: a UTF-16 file's text comes back as UTF-8, the system's
// code page here, where Windows gives its ANSI code page.
void ProfileFileTest::readsAsWindows_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("defaultValue");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QByteArray>("expected");

    const int full = int(ProfileBufferSize);
    // The percent sign marks the spot where before() puts the character under test, directly in
    // front of the second header. If that character hid the header, k would not be found in b and
    // the default "d" would come back instead of 2.
    const QByteArray twoSections("[A]\nk=1\n%[b]\nk=2\n");
    // Works on a copy, so twoSections keeps its mark for the next row.
    const auto before = [&](const char* blank) {
        return QByteArray(twoSections).replace('%', blank);
    };
    QTest::newRow("^Z before a header") << before("\x1A") << QByteArray("b") << QByteArray("k")
                                        << QByteArray("d") << full << QByteArray("2");
    QTest::newRow("form feed before a header") << before("\f") << QByteArray("b") << QByteArray("k")
                                               << QByteArray("d") << full << QByteArray("2");
    QTest::newRow("vertical tab before a header")
        << before("\v") << QByteArray("b") << QByteArray("k") << QByteArray("d") << full
        << QByteArray("2");
    // The first literal is split after \x1A because the letter A that follows is a hexadecimal
    // digit and would otherwise be read as part of the escape.
    QTest::newRow("every blank around names and values")
        << QByteArray("[\x1A"
                      "A\f]\n\x1Ak\v=\f 2\t\x1A\x1A\n")
        << QByteArray("A") << QByteArray("k") << QByteArray("d") << full << QByteArray("2");
    QTest::newRow("blanks around the names asked for")
        << QByteArray("[A]\nk=1\n") << QByteArray(" A\v") << QByteArray(" k\x1A") << QByteArray("d")
        << full << QByteArray("1");
    // Only the ends are trimmed: the two blanks between v and w come back as they are.
    QTest::newRow("blanks inside a value stay")
        << QByteArray("[A]\n k = v  w \n") << QByteArray("A") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("v  w");
    // Blanks go first, then the quotes. In the other order the blank before the opening quote and
    // the vertical tab after the closing one would keep the pair from being seen.
    QTest::newRow("quotes inside the blanks go")
        << QByteArray("[A]\nk= \"v\"\v\n") << QByteArray("A") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("v");
    // The line [A neither opens a section nor closes the one before it, so k=1 still belongs to B.
    QTest::newRow("a bracketless line is no header")
        << QByteArray("[B]\n[A\nk=1\n") << QByteArray("B") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("1");
    QTest::newRow("text after the bracket")
        << QByteArray("  [A] ;note\nk=1\n") << QByteArray("A") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("1");
    QTest::newRow("UTF-16LE") << utf16(u"[A]\nk=1\n") << QByteArray("A") << QByteArray("k")
                              << QByteArray("d") << full << QByteArray("1");
    // U+00E9 is one unit in the file and comes back as the two UTF-8 bytes C3 A9.
    QTest::newRow("UTF-16LE, CRLF, accented")
        << utf16(u"[A]\r\nk=\u00e9\r\n") << QByteArray("A") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("\xC3\xA9");
    QTest::newRow("cut keeps the last byte that fits")
        << QByteArray("[A]\nk=12\xC3\xA9\n") << QByteArray("A") << QByteArray("k")
        << QByteArray("d") << 4 << QByteArray("12\xC3");
    // The quotes go before the cut, so the result is abc; cutting first would leave the opening
    // quote and only ab.
    QTest::newRow("cut after the quotes go")
        << QByteArray("[A]\nk=\"abcdef\"\n") << QByteArray("A") << QByteArray("k")
        << QByteArray("d") << 4 << QByteArray("abc");
    // One byte has room for the terminator alone. The key is found, yet the result is empty, and
    // it is not the default.
    QTest::newRow("buffer of one") << QByteArray("[A]\nk=1\n") << QByteArray("A") << QByteArray("k")
                                   << QByteArray("d") << 1 << QByteArray("");

    // Defaults lose their trailing spaces, then one pair of enclosing quotes; nothing else.
    const struct {
        const char* name;
        // The default handed in and the text expected back. Order matters in these rows: a default
        // ending in a tab keeps the space before the tab, since that space is no longer at the
        // end, and keeps its quotes, since they no longer enclose the whole text.
        QByteArray given, read;
        int bufferSize;
    } defaults[] = {
        {"default: trailing spaces go", "  d  ", "  d", full},
        {"default: double quotes go", "\"d\"", "d", full},
        {"default: single quotes go", "'d'", "d", full},
        {"default: quotes inside spaces go", "\"d\"  ", "d", full},
        {"default: a lone quote stays", "\"d", "\"d", full},
        {"default: unmatched quotes stay", "\"d'", "\"d'", full},
        {"default: other trailing blanks stay", "d\t\v", "d\t\v", full},
        {"default: quotes before a tab stay", "\"d\" \t", "\"d\" \t", full},
        {"default: empty quotes", "\"\"", "", full},
        {"default: one quote", "\"", "\"", full},
        {"default: cut after the quotes go", "\"abcdef\"", "abc", 4},
        {"default: cut keeps the last byte that fits", "12\xC3\xA9", "12\xC3", 4},
    };
    // The file holds only k, so asking for x brings the default into play in each of these rows.
    for (const auto& d : defaults)
        QTest::newRow(d.name) << QByteArray("[A]\nk=1\n") << QByteArray("A") << QByteArray("x")
                              << d.given << d.bufferSize << d.read;
}

// Like read(), but the default comes from the table, and contents are always written because these
// rows all have a file.
void ProfileFileTest::readsAsWindows() {
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, defaultValue);
    QFETCH(int, bufferSize);
    QFETCH(QByteArray, expected);

    writeRaw(file(), contents);
    const std::string got = readProfileString(sv(section), sv(key), sv(defaultValue), str(file()),
                                              static_cast<std::size_t>(bufferSize));
    QCOMPARE(QByteArray::fromStdString(got), expected);
}

// Rows for write(). A null "before" means no file at the start, a null "after" means that none may
// exist at the end, and a null value asks for removal. "ok" is the expected return value; where it
// is false, "after" equals "before".
void ProfileFileTest::write_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("after");

    // Creation.
    QTest::newRow("new file") << NoFile << QByteArray("Window") << QByteArray("X")
                              << QByteArray("10") << true << QByteArray("[Window]\nX=10\n");
    QTest::newRow("new section at the end")
        << QByteArray("[A]\nk=1\n") << QByteArray("B") << QByteArray("k") << QByteArray("2") << true
        << QByteArray("[A]\nk=1\n[B]\nk=2\n");
    // The unended line gets its line ending first; without it the new header would be glued on as
    // k=1[B].
    QTest::newRow("new section after an unended line")
        << QByteArray("[A]\nk=1") << QByteArray("B") << QByteArray("k") << QByteArray("2") << true
        << QByteArray("[A]\nk=1\n[B]\nk=2\n");
    // The key goes after b=2, the last entry, and not directly before [B], so the blank line and
    // the comment about B stay with the section they belong to.
    QTest::newRow("new key after the last entry")
        << QByteArray("[A]\na=1\nb=2\n\n; about B\n[B]\nx=1\n") << QByteArray("A")
        << QByteArray("c") << QByteArray("3") << true
        << QByteArray("[A]\na=1\nb=2\nc=3\n\n; about B\n[B]\nx=1\n");
    // With no entry to follow, the key goes directly under the header, ahead of the note.
    QTest::newRow("new key under a bare header")
        << QByteArray("[A]\n; note\n\n[B]\nx=1\n") << QByteArray("A") << QByteArray("k")
        << QByteArray("v") << true << QByteArray("[A]\nk=v\n; note\n\n[B]\nx=1\n");
    QTest::newRow("new key under an unended header")
        << QByteArray("[A]") << QByteArray("A") << QByteArray("k") << QByteArray("v") << true
        << QByteArray("[A]\nk=v\n");
    // The new key has to land in the first [A], because a read looks no further than that one.
    QTest::newRow("new key in the first of two sections")
        << QByteArray("[A]\na=1\n[a]\nb=2\n") << QByteArray("A") << QByteArray("c")
        << QByteArray("3") << true << QByteArray("[A]\na=1\nc=3\n[a]\nb=2\n");
    QTest::newRow("section found whatever its case")
        << QByteArray("[Window]\nX=1\n") << QByteArray(" WINDOW ") << QByteArray("Y")
        << QByteArray("2") << true << QByteArray("[Window]\nX=1\nY=2\n");

    // Replacement.
    QTest::newRow("replacement keeps the key's spelling")
        << QByteArray("[A]\n  Width  =  640 \nHeight=480\n") << QByteArray("a")
        << QByteArray("WIDTH") << QByteArray("800") << true
        << QByteArray("[A]\nWidth=800\nHeight=480\n");
    // A read returns the first k, so that is the one to change; the second stays as it was.
    QTest::newRow("first of duplicate keys")
        << QByteArray("[A]\nk=1\nk=2\n") << QByteArray("A") << QByteArray("k") << QByteArray("3")
        << true << QByteArray("[A]\nk=3\nk=2\n");
    QTest::newRow("first of duplicate sections")
        << QByteArray("[A]\nk=1\n[a]\nk=2\n") << QByteArray("A") << QByteArray("k")
        << QByteArray("3") << true << QByteArray("[A]\nk=3\n[a]\nk=2\n");
    // X stands in two sections and only the one in Main changes. The odd line, the blanks around
    // Title and the missing ending of the last line must all come through untouched.
    QTest::newRow("other lines byte for byte")
        << QByteArray("; Quorvane\r\n\r\n[Main]\r\nTitle = \"Q\" \r\n\tUnknown=keep me\r\n"
                      "not an entry\r\nX=1\r\n[Other]\r\nX=1")
        << QByteArray("Main") << QByteArray("X") << QByteArray("2") << true
        << QByteArray("; Quorvane\r\n\r\n[Main]\r\nTitle = \"Q\" \r\n\tUnknown=keep me\r\n"
                      "not an entry\r\nX=2\r\n[Other]\r\nX=1");
    QTest::newRow("CRLF for a new key")
        << QByteArray("[A]\r\nk=1\r\n") << QByteArray("A") << QByteArray("j") << QByteArray("2")
        << true << QByteArray("[A]\r\nk=1\r\nj=2\r\n");
    // The file's only line endings are bare carriage returns, so the added ending of k=1 and both
    // new lines use them too.
    QTest::newRow("CR for a new section")
        << QByteArray("[A]\rk=1") << QByteArray("B") << QByteArray("j") << QByteArray("2") << true
        << QByteArray("[A]\rk=1\r[B]\rj=2\r");
    // The new lines take CRLF from the first line, while the existing k=1 keeps its plain line
    // feed: nothing is converted.
    QTest::newRow("first line ending sets the style")
        << QByteArray("[A]\r\nk=1\n") << QByteArray("B") << QByteArray("j") << QByteArray("2")
        << true << QByteArray("[A]\r\nk=1\n[B]\r\nj=2\r\n");
    QTest::newRow("byte-order mark stays")
        << QByteArray("\xEF\xBB\xBF[A]\nk=1\n") << QByteArray("A") << QByteArray("k")
        << QByteArray("2") << true << QByteArray("\xEF\xBB\xBF[A]\nk=2\n");
    // A read trims blanks and then removes one pair of quotes, so the value is stored inside
    // quotes to come back with its blanks.
    QTest::newRow("blanks kept by quotes")
        << NoFile << QByteArray("A") << QByteArray("k") << QByteArray(" padded ") << true
        << QByteArray("[A]\nk=\" padded \"\n");
    // Stored bare, 'q' would lose its own quotes on reading. With a pair added around it the read
    // takes off only that pair.
    QTest::newRow("quotes kept by quotes")
        << NoFile << QByteArray("A") << QByteArray("k") << QByteArray("'q'") << true
        << QByteArray("[A]\nk=\"'q'\"\n");
    // An empty value leaves the key in place with nothing after the equals sign; only a null value
    // removes it.
    QTest::newRow("empty value") << QByteArray("[A]\nk=1\n") << QByteArray("A") << QByteArray("k")
                                 << QByteArray("") << true << QByteArray("[A]\nk=\n");

    // Written where Windows reads them, in the file's own encoding.
    QTest::newRow("^Z before a header: the section is found")
        << QByteArray("[A]\nk=1\n\x1A[b]\nk=2\n") << QByteArray("b") << QByteArray("k")
        << QByteArray("3") << true << QByteArray("[A]\nk=1\n\x1A[b]\nk=3\n");
    // As [A is no header, section A does not exist yet and is added at the end; k=1 above it is
    // not touched.
    QTest::newRow("a bracketless line is no header")
        << QByteArray("[A\nk=1\n") << QByteArray("A") << QByteArray("k") << QByteArray("3") << true
        << QByteArray("[A\nk=1\n[A]\nk=3\n");
    const QByteArray wide = utf16(u"[A]\r\nk=1\r\n");
    QTest::newRow("UTF-16LE stays UTF-16LE") << wide << QByteArray("A") << QByteArray("k")
                                             << QByteArray("2") << true << utf16(u"[A]\r\nk=2\r\n");
    // The value is passed in as UTF-8, C3 A9, and stored as the single unit U+00E9, with the
    // file's own CRLF after it.
    QTest::newRow("UTF-16LE: a new accented key")
        << wide << QByteArray("A") << QByteArray("j") << QByteArray("\xC3\xA9") << true
        << utf16(u"[A]\r\nk=1\r\nj=\u00e9\r\n");
    QTest::newRow("UTF-16LE: a new section")
        << wide << QByteArray("B") << QByteArray("j") << QByteArray("x") << true
        << utf16(u"[A]\r\nk=1\r\n[B]\r\nj=x\r\n");
    // UTF-16 units are two bytes wide, so the added "!" is half a unit. It is no part of the text,
    // but it must still be the last byte after the rewrite.
    QTest::newRow("UTF-16LE: an odd last byte stays")
        << wide + "!" << QByteArray("A") << QByteArray("k") << QByteArray("2") << true
        << utf16(u"[A]\r\nk=2\r\n") + "!";
    // E9 alone is not valid UTF-8 and has no UTF-16 form to be stored as. The write fails and the
    // file keeps its bytes.
    QTest::newRow("UTF-16LE: bytes that are no UTF-8 are refused")
        << wide << QByteArray("A") << QByteArray("k") << QByteArray("\xE9") << false << wide;

    // Removal.
    QTest::newRow("remove") << QByteArray("[A]\nk=1\nj=2\n") << QByteArray("A") << QByteArray("K")
                            << Remove << true << QByteArray("[A]\nj=2\n");
    QTest::newRow("remove the unended last line")
        << QByteArray("[A]\nj=2\nk=1") << QByteArray("A") << QByteArray("k") << Remove << true
        << QByteArray("[A]\nj=2\n");
    // Every match in the section goes. If only k=1 were removed, the next read would find K = 2
    // and the key would seem to be still there. The k in B is out of reach.
    QTest::newRow("remove every spelling in the section")
        << QByteArray("[A]\nk=1\nK = 2\n[B]\nk=3\n") << QByteArray("A") << QByteArray("k") << Remove
        << true << QByteArray("[A]\n[B]\nk=3\n");

    // Nothing to change: the file is not rewritten.
    QTest::newRow("same value") << QByteArray("[A]\n k = \"1\"\r\n") << QByteArray("A")
                                << QByteArray("k") << QByteArray("1") << true
                                << QByteArray("[A]\n k = \"1\"\r\n");
    // Removal succeeds if the key is absent afterwards, so there being nothing to remove is no
    // failure.
    QTest::newRow("remove a missing key")
        << QByteArray("[A]\nj=2\n") << QByteArray("A") << QByteArray("k") << Remove << true
        << QByteArray("[A]\nj=2\n");
    QTest::newRow("remove from a missing section")
        << QByteArray("[A]\nk=2\n") << QByteArray("B") << QByteArray("k") << Remove << true
        << QByteArray("[A]\nk=2\n");
    // Succeeds as well, and must not leave an empty file behind.
    QTest::newRow("remove without a file")
        << NoFile << QByteArray("A") << QByteArray("k") << Remove << true << NoFile;

    // Cannot be stored so that it reads back: refused, nothing written.
    const QByteArray file("[A]\nk=1\n");
    // The text after the line feed would become a line of its own, and a read would return only 2.
    QTest::newRow("line feed in value")
        << file << QByteArray("A") << QByteArray("k") << QByteArray("2\n3") << false << file;
    QTest::newRow("carriage return in key")
        << file << QByteArray("A") << QByteArray("k\r") << QByteArray("2") << false << file;
    QTest::newRow("line break in section")
        << file << QByteArray("A\nB") << QByteArray("k") << QByteArray("2") << false << file;
    // The octal escape \000 takes three digits at most, so the 3 is a character of its own. The
    // length is given because the array would otherwise end at the NUL.
    QTest::newRow("NUL in value") << file << QByteArray("A") << QByteArray("k")
                                  << QByteArray("2\0003", 3) << false << file;
    QTest::newRow("NUL in key") << file << QByteArray("A") << QByteArray("k\0", 2)
                                << QByteArray("2") << false << file;
    // Names are trimmed before they are compared, so a key of blanks would be no name at all.
    QTest::newRow("blank key") << file << QByteArray("A") << QByteArray(" \t") << QByteArray("2")
                               << false << file;
    QTest::newRow("empty section")
        << file << QByteArray("") << QByteArray("k") << QByteArray("2") << false << file;
    // Written out, the line would be k=j=2, which splits at its first equals sign into key k and
    // value j=2.
    QTest::newRow("equals in key")
        << file << QByteArray("A") << QByteArray("k=j") << QByteArray("2") << false << file;
    // The line ;k=2 would be a comment, and the value could never be read back.
    QTest::newRow("key read as a comment")
        << file << QByteArray("A") << QByteArray(";k") << QByteArray("2") << false << file;
    // A key that starts with a bracket could form a header with the right value: [k and x] would
    // give [k=x]. It is refused here although the value 2 has no bracket.
    QTest::newRow("key read as a header")
        << file << QByteArray("A") << QByteArray("[k") << QByteArray("2") << false << file;
    QTest::newRow("refused without a file")
        << NoFile << QByteArray("A") << QByteArray("k") << QByteArray("1\n") << false << NoFile;
}

// Writes the row's file, lets the layer read it, makes the change, and then checks the return
// value, the exact bytes, whether an unchanged file was left alone, what a read gives and which
// files remain.
void ProfileFileTest::write() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(bool, ok);
    QFETCH(QByteArray, after);

    const std::string path = str(file());
    if (!before.isNull()) {
        writeRaw(file(), before);
        // An old time stamp, so that a rewrite would show even within the same clock tick.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        // Sets both the access and the modification time, far enough back that any write made now
        // gives another second.
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    }
    // Taken after the time stamp is set, as it is the state an unchanged file must still have.
    // Without a file it is all zero and is not used.
    const struct stat was = statOf(file());
    // A read first, so that the write must replace what the layer holds.
    readProfileString(sv(section), sv(key), "", path);

    // An empty but non-null value becomes an empty view, not std::nullopt, and so reaches the
    // function as a value to store.
    const std::optional<std::string_view> newValue =
        value.isNull() ? std::nullopt : std::optional(sv(value));
    QCOMPARE(writeProfileString(sv(section), sv(key), newValue, path), ok);

    // Existence is checked apart from the contents because readRaw() gives an empty array for a
    // missing file too.
    if (after.isNull()) {
        QVERIFY(!QFileInfo::exists(file()));
    } else {
        QCOMPARE(readRaw(file()), after);
    }
    // The inode would give away a new file renamed into place, the modification time a rewrite of
    // the same file. Refused writes on an existing file come through here as well.
    if (!before.isNull() && after == before) {
        const struct stat is = statOf(file());
        QCOMPARE(is.st_ino, was.st_ino);
        QCOMPARE(is.st_mtim.tv_sec, was.st_mtim.tv_sec);
    }
    if (ok) {
        // A stored value must come back exactly as given, whatever quotes were added in the file.
        // After a removal the default has to appear, which also shows that no second spelling of
        // the key was left.
        const std::string reread = readProfileString(sv(section), sv(key), "<gone>", path);
        QCOMPARE(QByteArray::fromStdString(reread), value.isNull() ? QByteArray("<gone>") : value);
    }
    // Only the file and its lock file: no temporary file is left behind.
    const QStringList left = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
    // Hidden names are listed too, so a temporary file whose name starts with a dot would be
    // noticed.
    for (const QString& name : left)
        QVERIFY2(name == "test.ini" || name == "test.ini.lock", qPrintable(name));
}

// The status is carried as an int, so the enumeration need not be registered with Qt's type
// system. A missing parent counts as a missing file, while the other kinds are there but cannot be
// read.
void ProfileFileTest::unusablePath_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::newRow("directory in the file's place") << "directory" << int(ProfileStatus::Unreadable);
    QTest::newRow("symbolic link loop") << "loop" << int(ProfileStatus::Unreadable);
    QTest::newRow("file without permissions") << "mode000" << int(ProfileStatus::Unreadable);
    QTest::newRow("missing parent directory") << "noparent" << int(ProfileStatus::Missing);
}

void ProfileFileTest::unusablePath() {
    QFETCH(QString, kind);
    QFETCH(int, status);

    QString path = file();
    if (kind == "directory") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "loop") {
        // The link points to itself, so opening it fails in the kernel with ELOOP.
        QVERIFY(QFile::link(path, path));
    } else if (kind == "mode000") {
        // Root would read and write the file in spite of its mode, and the expected failures would
        // not occur.
        if (::geteuid() == 0)
            QSKIP("root reads and writes files whatever their permission bits");
        writeRaw(path, "[A]\nk=1\n");
        // An empty set of permissions is mode 0000. The temporary directory can still be removed,
        // because deleting a file needs write permission on its directory and not on the file.
        QVERIFY(QFile::setPermissions(path, {}));
    } else {
        path = dir_->filePath("no/such/test.ini");
    }
    const std::string p = str(path);

    // The plain read hides the reason behind the default; the lookup below tells it through its
    // status, and the write has to report failure.
    QCOMPARE(readProfileString("A", "k", "<default>", p), std::string("<default>"));
    QCOMPARE(int(lookupProfileString("A", "k", p).status), status);
    QVERIFY(!writeProfileString("A", "k", "2", p));
    if (kind == "noparent")
        QVERIFY(!QFileInfo::exists(dir_->filePath("no"))); // explicit paths get no directories
}

// Files the user owns stay theirs: a link stays a link and its target gets the change, a
// read-only file is not replaced, a file named like one of our temporaries is left alone.
void ProfileFileTest::userFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("chain of links, absolute") << "chain";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("read-only file") << "readonly";
    QTest::newRow("user file named like a temporary") << "lookalike";
}

// "reached" is the file that must hold the result: the target for the three kinds of link, the
// file itself otherwise. Each kind but the read-only one is written twice, and then the bytes, the
// link and the neighbouring files are checked.
void ProfileFileTest::userFiles() {
    QFETCH(QString, kind);
    const QByteArray before("; mine\n[A]\nk=1\n");
    QVERIFY(QDir(dir_->path()).mkdir("real"));
    const QString target = dir_->filePath(kind == "dangling" ? "real/new.ini" : "real/mine.ini");
    const QString lookalike = file() + ".tmp-abc123";
    QString reached = file();
    if (kind == "link" || kind == "chain" || kind == "dangling") {
        // A dangling link gets no target; the write has to create real/new.ini through it.
        if (kind != "dangling")
            writeRaw(target, before);
        if (kind == "chain") {
            // Two steps: test.ini names middle.ini by a relative path, and middle.ini names the
            // target by its absolute path.
            QVERIFY(QFile::link(target, dir_->filePath("middle.ini")));
            QCOMPARE(::symlink("middle.ini", QFile::encodeName(file()).constData()), 0);
        } else {
            // A relative link is resolved from the directory the link stands in, not from the
            // working directory, so this text leads into the temporary directory wherever the test
            // is started.
            const QString relative = kind == "dangling" ? "real/new.ini" : "real/mine.ini";
            QCOMPARE(::symlink(QFile::encodeName(relative).constData(),
                               QFile::encodeName(file()).constData()),
                     0);
        }
        reached = target;
    } else {
        writeRaw(file(), before);
        // The directory is still writable, so renaming a new file over this one would be allowed,
        // and root may write it in any case. The refusal therefore has to come from the profile
        // functions themselves.
        if (kind == "readonly")
            QCOMPARE(::chmod(QFile::encodeName(file()).constData(), 0444), 0);
        if (kind == "lookalike")
            writeRaw(lookalike, "not a temporary\n");
    }
    const std::string path = str(file());

    const bool stored = writeProfileString("A", "k", "2", path);
    if (kind == "readonly") {
        QVERIFY(!stored);
        // The refused value must be neither in the file nor in what the layer answers afterwards:
        // the read still gives 1.
        QCOMPARE(readRaw(file()), before);
        QCOMPARE(modeOf(file()), mode_t(0444));
        QCOMPARE(readProfileString("A", "k", "", path), std::string("1"));
        return;
    }
    QVERIFY(stored);
    QVERIFY(writeProfileString("A", "j", "3", path)); // and once more over our own write
    // The dangling link had no contents to keep, so its file holds only the new section and lacks
    // the comment line.
    const QByteArray after =
        kind == "dangling" ? QByteArray("[A]\nk=2\nj=3\n") : QByteArray("; mine\n[A]\nk=2\nj=3\n");
    QCOMPARE(readRaw(reached), after);
    QCOMPARE(readProfileString("A", "j", "", path), std::string("3"));
    if (reached != file()) {
        QVERIFY(QFileInfo(file()).isSymLink());
        // Exactly one file, hidden ones included: neither a temporary nor a lock file may remain
        // beside the target.
        QVERIFY(QDir(dir_->filePath("real")).entryList(QDir::Files | QDir::Hidden).size() == 1);
    }
    if (kind == "lookalike")
        QCOMPARE(readRaw(lookalike), QByteArray("not a temporary\n"));
}

// An editor saves the file while a transaction is open (without our lock): the commit writes
// this transaction's keys over what the file holds by then, and keeps the rest of it.
void ProfileFileTest::transactionGoesOverAnEditorsSave() {
    writeRaw(file(), "[A]\nk=1\nj=1\n");
    // Opened while the file still says k=1 and j=1. If the commit wrote back that state, the j=5
    // saved below would be lost.
    ProfileTransaction transaction(str(file()));
    QCOMPARE(transaction.read("A", "k", ""), std::string("1"));
    QVERIFY(transaction.write("A", "k", "2"));
    writeRaw(file(), "; saved by an editor\n[A]\nk=1\nj=5\n[B]\nmine=yes\n");
    // Made after the editor's save, in a section which did not exist when the transaction was
    // opened.
    QVERIFY(transaction.write("B", "ours", "3"));
    QCOMPARE(transaction.read("A", "k", ""), std::string("2")); // its own write
    QVERIFY(transaction.commit());
    // Traced by key: k is 2 from the transaction although the editor saved 1, j is 5 and the
    // comment and "mine" are there from the editor, and "ours" follows the last entry of B.
    QCOMPARE(readRaw(file()),
             QByteArray("; saved by an editor\n[A]\nk=2\nj=5\n[B]\nmine=yes\nours=3\n"));
}

// Tries one file that exists and one that does not. Both writes must fail, and the first file must
// keep its value on disk and in a later read.
void ProfileFileTest::readOnlyDirectory() {
    const std::string path = str(file());
    // Has to come before the directory is closed, since the file could not be created afterwards.
    QVERIFY(writeProfileString("A", "k", "1", path));
    const std::string other = str(dir_->filePath("other.ini"));

    // A local object, so it is destroyed and the directory opened again before cleanup() deletes
    // it, also when a check below returns early.
    const ReadOnlyDirectory readOnly(dir_->path());
    if (!readOnly.done())
        QSKIP("this file system cannot make the directory read-only for root");
    QVERIFY(!writeProfileString("A", "k", "2", path));
    QVERIFY(!writeProfileString("A", "k", "2", other));
    QCOMPARE(readRaw(file()), QByteArray("[A]\nk=1\n"));
    QCOMPARE(readProfileString("A", "k", "", path), std::string("1"));
}

// An empty XDG_CONFIG_HOME is expected to act like an unset one: both fall back to .config under
// HOME.
void ProfileFileTest::profileDirectory_data() {
    QTest::addColumn<QByteArray>("config"); // null: unset
    QTest::addColumn<QString>("expected");  // relative to the temporary directory
    QTest::newRow("XDG_CONFIG_HOME") << QByteArray("cfg") << "cfg/quorvane";
    QTest::newRow("empty XDG_CONFIG_HOME") << QByteArray("") << "home/.config/quorvane";
    QTest::newRow("no XDG_CONFIG_HOME") << QByteArray() << "home/.config/quorvane";
}

void ProfileFileTest::profileDirectory() {
    QFETCH(QByteArray, config);
    QFETCH(QString, expected);

    // Points HOME into the temporary directory, so that the fallback rows do not depend on the
    // account running the test. None of the directories is created, as only the computed paths are
    // compared.
    qputenv("HOME", QFile::encodeName(dir_->filePath("home")));
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME",
                config.isEmpty() ? QByteArray() : QFile::encodeName(dir_->filePath(config)));
    // The namespace is needed: inside this class the plain name would find the test slot of the
    // same name.
    QCOMPARE(QString::fromStdString(platform::profileDirectory()), dir_->filePath(expected));
    // A bare name is placed in the profile directory; the same name with ./ in front counts as a
    // path and comes back unchanged.
    QCOMPARE(QString::fromStdString(resolveProfilePath("Quorvane.INI")),
             dir_->filePath(expected + "/Quorvane.INI"));
    QCOMPARE(QString::fromStdString(resolveProfilePath("./Quorvane.INI")),
             QString("./Quorvane.INI"));
}

void ProfileFileTest::bareNameLivesInProfileDirectory() {
    // Neither a nor a/b exists, so the first write has to create three levels: a, a/b and
    // a/b/quorvane.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->filePath("a/b")));
    const QString store = dir_->filePath("a/b/quorvane/Bare.INI");

    // Removing from a store that does not exist creates nothing.
    QVERIFY(deleteProfileKey("S", "k", "Bare.INI"));
    // Checking the topmost level is enough, because nothing below it can exist without it.
    QVERIFY(!QFileInfo::exists(dir_->filePath("a")));

    QVERIFY(writeProfileString("S", "k", "v", "Bare.INI"));
    QCOMPARE(readRaw(store), QByteArray("[S]\nk=v\n"));
    QCOMPARE(readProfileString("S", "k", "", "Bare.INI"), std::string("v"));
    // Every level that was created must be open to its owner only, not just the last one.
    for (const char* created : {"a", "a/b", "a/b/quorvane"})
        QCOMPARE(modeOf(dir_->filePath(created)), mode_t(0700));
    QCOMPARE(modeOf(store), mode_t(0600));
}

// The mode 0640 differs from the 0600 that bareNameLivesInProfileDirectory() expects of a new
// file, so a replacement that did not take over the old mode would show here.
void ProfileFileTest::keepsPermissions() {
    writeRaw(file(), "[A]\nk=1\n");
    QCOMPARE(::chmod(QFile::encodeName(file()).constData(), 0640), 0);
    QVERIFY(writeProfileString("A", "k", "2", str(file())));
    QCOMPARE(modeOf(file()), mode_t(0640));
}

// The two ways leave different traces: a replacement has a new inode, while the rewrite in place
// keeps inode, size and second and differs only in the nanoseconds.
void ProfileFileTest::changeOnDiskIsSeen_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced by another file") << false;
    QTest::newRow("rewritten in place, same size, same second") << true;
}

void ProfileFileTest::changeOnDiskIsSeen() {
    QFETCH(bool, inPlace);
    const std::string path = str(file());
    // The write and the read after it give the layer a chance to hold the value 1; the last read
    // has to notice that the file has changed since then.
    QVERIFY(writeProfileString("A", "k", "1", path));
    QCOMPARE(readProfileString("A", "k", "", path), std::string("1"));

    const struct stat was = statOf(file());
    if (inPlace) {
        writeRaw(file(), "[A]\nk=2\n");
        // Within the same second whatever the clock did: only the nanoseconds differ.
        const long nsec = was.st_mtim.tv_nsec == 0 ? 1 : was.st_mtim.tv_nsec - 1;
        // The second is kept and the nanoseconds move by one, for instance from 500 to 499, or
        // from 0 to 1 so that they do not become negative. The access time is left as it was.
        const timespec stamp[2] = {was.st_atim, {was.st_mtim.tv_sec, nsec}};
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), stamp, 0), 0);
        QCOMPARE(statOf(file()).st_ino, was.st_ino);
    } else {
        // Written beside the file while that still exists, so the two have different inodes, and
        // then renamed over it in one step.
        const QString beside = dir_->filePath("beside");
        writeRaw(beside, "[A]\nk=2\n");
        QCOMPARE(::rename(QFile::encodeName(beside).constData(), path.c_str()), 0);
    }
    // Both versions are 8 bytes long, so the size cannot be what gives the change away.
    QCOMPARE(statOf(file()).st_size, was.st_size);
    QCOMPARE(readProfileString("A", "k", "", path), std::string("2"));
}

// Makes a main() without an application object, so neither these tests nor the functions they call
// may rely on one or on its event loop.
QTEST_APPLESS_MAIN(ProfileFileTest)
#include "tst_profilefile.moc"
