// Files as Windows reads and writes them: blanks, headers, UTF-16 files, the cut and defaults,
// as the real profile functions answer.

#include "ProfileFiles.h"
#include "WindowsReadings.h"

using namespace platform;
using namespace profiletest;

class ProfileWindowsTest : public ProfileDirTest {
    Q_OBJECT

private slots:
    void readsAsWindows_data();
    void readsAsWindows();
    void writesAsWindows_data();
    void writesAsWindows();
    void valueTailsAsWindows_data();
    void valueTailsAsWindows();
};

// What GetPrivateProfileStringA answers for these files, taken from the real functions (under
// Wine). One deliberate difference: a UTF-16 file's text comes back as UTF-8, the system's
// code page here, where Windows gives its ANSI code page.
void ProfileWindowsTest::readsAsWindows_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("defaultValue");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QByteArray>("expected");

    const int full = int(ProfileBufferSize);
    const QByteArray twoSections("[A]\nk=1\n%[b]\nk=2\n");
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
    QTest::newRow("every blank around names and values")
        << QByteArray("[\x1A"
                      "A\f]\n\x1Ak\v=\f 2\t\x1A\x1A\n")
        << QByteArray("A") << QByteArray("k") << QByteArray("d") << full << QByteArray("2");
    QTest::newRow("blanks around the names asked for")
        << QByteArray("[A]\nk=1\n") << QByteArray(" A\v") << QByteArray(" k\x1A") << QByteArray("d")
        << full << QByteArray("1");
    QTest::newRow("blanks inside a value stay")
        << QByteArray("[A]\n k = v  w \n") << QByteArray("A") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("v  w");
    QTest::newRow("quotes inside the blanks go")
        << QByteArray("[A]\nk= \"v\"\v\n") << QByteArray("A") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("v");
    QTest::newRow("a bracketless line is no header")
        << QByteArray("[B]\n[A\nk=1\n") << QByteArray("B") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("1");
    QTest::newRow("text after the bracket")
        << QByteArray("  [A] ;note\nk=1\n") << QByteArray("A") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("1");
    QTest::newRow("UTF-16LE") << utf16(u"[A]\nk=1\n") << QByteArray("A") << QByteArray("k")
                              << QByteArray("d") << full << QByteArray("1");
    QTest::newRow("UTF-16LE, CRLF, accented")
        << utf16(u"[A]\r\nk=\u00e9\r\n") << QByteArray("A") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("\xC3\xA9");
    QTest::newRow("UTF-16BE") << utf16Be(u"[A]\nk=1\n") << QByteArray("A") << QByteArray("k")
                              << QByteArray("d") << full << QByteArray("1");
    QTest::newRow("UTF-16BE, CRLF, accented")
        << utf16Be(u"[A]\r\nk=\u00e9\r\n") << QByteArray("A") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("\xC3\xA9");
    QTest::newRow("UTF-16BE, an odd last byte")
        << utf16Be(u"[A]\r\nk=1\r\n") + "!" << QByteArray("A") << QByteArray("k") << QByteArray("d")
        << full << QByteArray("1");
    QTest::newRow("cut keeps the last byte that fits")
        << QByteArray("[A]\nk=12\xC3\xA9\n") << QByteArray("A") << QByteArray("k")
        << QByteArray("d") << 4 << QByteArray("12\xC3");
    QTest::newRow("cut after the quotes go")
        << QByteArray("[A]\nk=\"abcdef\"\n") << QByteArray("A") << QByteArray("k")
        << QByteArray("d") << 4 << QByteArray("abc");
    QTest::newRow("buffer of one") << QByteArray("[A]\nk=1\n") << QByteArray("A") << QByteArray("k")
                                   << QByteArray("d") << 1 << QByteArray("");

    for (const WindowsReading& r : BracketReadings)
        QTest::newRow(r.name) << QByteArray(r.contents.data(), qsizetype(r.contents.size()))
                              << QByteArray(r.section) << QByteArray(r.key) << QByteArray("d")
                              << full
                              << QByteArray(r.expected.data(), qsizetype(r.expected.size()));

    // Defaults lose their trailing spaces, then one pair of enclosing quotes; nothing else.
    const struct {
        const char* name;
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
    for (const auto& d : defaults)
        QTest::newRow(d.name) << QByteArray("[A]\nk=1\n") << QByteArray("A") << QByteArray("x")
                              << d.given << d.bufferSize << d.read;
}

void ProfileWindowsTest::readsAsWindows() {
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

// Written where Windows reads them, in the file's own encoding.
void ProfileWindowsTest::writesAsWindows_data() {
    addWriteColumns();

    QTest::newRow("^Z before a header: the section is found")
        << QByteArray("[A]\nk=1\n\x1A[b]\nk=2\n") << QByteArray("b") << QByteArray("k")
        << QByteArray("3") << true << QByteArray("[A]\nk=1\n\x1A[b]\nk=3\n");
    QTest::newRow("a bracketless line is no header")
        << QByteArray("[A\nk=1\n") << QByteArray("A") << QByteArray("k") << QByteArray("3") << true
        << QByteArray("[A\nk=1\n[A]\nk=3\n");
    const QByteArray wide = utf16(u"[A]\r\nk=1\r\n");
    QTest::newRow("UTF-16LE stays UTF-16LE") << wide << QByteArray("A") << QByteArray("k")
                                             << QByteArray("2") << true << utf16(u"[A]\r\nk=2\r\n");
    QTest::newRow("UTF-16LE: a new accented key")
        << wide << QByteArray("A") << QByteArray("j") << QByteArray("\xC3\xA9") << true
        << utf16(u"[A]\r\nk=1\r\nj=\u00e9\r\n");
    QTest::newRow("UTF-16LE: a new section")
        << wide << QByteArray("B") << QByteArray("j") << QByteArray("x") << true
        << utf16(u"[A]\r\nk=1\r\n[B]\r\nj=x\r\n");
    QTest::newRow("UTF-16LE: an odd last byte stays")
        << wide + "!" << QByteArray("A") << QByteArray("k") << QByteArray("2") << true
        << utf16(u"[A]\r\nk=2\r\n") + "!";
    QTest::newRow("UTF-16LE: bytes that are no UTF-8 are refused")
        << wide << QByteArray("A") << QByteArray("k") << QByteArray("\xE9") << false << wide;
    const QByteArray wideBe = utf16Be(u"[A]\r\nk=1\r\n");
    QTest::newRow("UTF-16BE stays UTF-16BE")
        << wideBe << QByteArray("A") << QByteArray("k") << QByteArray("2") << true
        << utf16Be(u"[A]\r\nk=2\r\n");
    QTest::newRow("UTF-16BE: a new accented key")
        << wideBe << QByteArray("A") << QByteArray("j") << QByteArray("\xC3\xA9") << true
        << utf16Be(u"[A]\r\nk=1\r\nj=\u00e9\r\n");
    QTest::newRow("UTF-16BE: a new key beyond 16 bits")
        << wideBe << QByteArray("A") << QByteArray("j") << QByteArray("\xF0\x9F\x98\x80") << true
        << utf16Be(u"[A]\r\nk=1\r\nj=\U0001F600\r\n");
    QTest::newRow("UTF-16BE: a new section")
        << wideBe << QByteArray("B") << QByteArray("j") << QByteArray("x") << true
        << utf16Be(u"[A]\r\nk=1\r\n[B]\r\nj=x\r\n");
    QTest::newRow("UTF-16BE: an odd last byte stays")
        << wideBe + "!" << QByteArray("A") << QByteArray("k") << QByteArray("2") << true
        << utf16Be(u"[A]\r\nk=2\r\n") + "!";
    QTest::newRow("UTF-16BE: bytes that are no UTF-8 are refused")
        << wideBe << QByteArray("A") << QByteArray("k") << QByteArray("\xE9") << false << wideBe;
}

void ProfileWindowsTest::writesAsWindows() {
    checkWrite(*dir_);
}

// Form feeds, vertical tabs and ^Z that end a value stay in the file after it and are dropped
// when it is read, as Windows reads it. Other blanks at an end are quoted, so that they
// read back: there the file differs from the one Windows writes, which loses them.
void ProfileWindowsTest::valueTailsAsWindows_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("readBack");

    for (const WindowsWrite& w : TailWrites) {
        const QByteArray value(w.value.data(), qsizetype(w.value.size()));
        QTest::newRow(w.name) << value << "k=" + value
                              << QByteArray(w.readBack.data(), qsizetype(w.readBack.size()));
    }
    QTest::newRow("a space before the tail is quoted")
        << QByteArray("abc ") << QByteArray("k=\"abc \"\f") << QByteArray("abc ");
}

void ProfileWindowsTest::valueTailsAsWindows() {
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, readBack);

    const std::string path = str(file());
    writeRaw(file(), "[A]\nk=old\n[B]\nj=1\n");
    QVERIFY(writeProfileString("A", "k", sv(value), path));
    QCOMPARE(readRaw(file()), "[A]\n" + line + "\n[B]\nj=1\n");
    QCOMPARE(QByteArray::fromStdString(readProfileString("A", "k", "<gone>", path)), readBack);
    // Written again, it reads the same: the file is left alone.
    const struct stat was = statOf(file());
    QVERIFY(writeProfileString("A", "k", sv(value), path));
    QCOMPARE(statOf(file()).st_ino, was.st_ino);
}

QTEST_APPLESS_MAIN(ProfileWindowsTest)
#include "tst_profilewindows.moc"
