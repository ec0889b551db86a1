// What the profile functions read from given bytes: names, quotes, line endings, marks and the
// cut to the caller's buffer.

#include "ProfileFiles.h"

using namespace platform;
using namespace profiletest;

// Feeds raw bytes to readProfileString() and compares the answer byte for byte. Each row of
// read_data() gives a file, the names to ask for, a buffer size and the expected answer; read()
// writes the file and makes the one call. Every call passes "<default>" as the default, a text no
// row stores, so a row expecting it states that the key must not be found.
class ProfileReadTest : public ProfileDirTest {
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void ProfileReadTest::read_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QByteArray>("expected");

    // A size of n returns at most n - 1 bytes, so rows about the cut expect full - 1 bytes and the
    // others stay far below that.
    const int full = int(ProfileBufferSize);
    const QByteArray x2000(2000, 'x');
    QTest::newRow("plain") << QByteArray("[Window]\nX=10\n") << QByteArray("Window")
                           << QByteArray("X") << full << QByteArray("10");
    QTest::newRow("names ignore case")
        << QByteArray("[Window]\nWidth=640\n") << QByteArray("wINDOW") << QByteArray("WIDTH")
        << full << QByteArray("640");
    // The names asked for are trimmed as well as those in the file: " Window " finds "[
    // Window\t]", and "\tWidth" finds "  Width \t".
    QTest::newRow("blanks around names and values")
        << QByteArray(" \t[ Window\t] \n  Width \t=\t 640  \n") << QByteArray(" Window ")
        << QByteArray("\tWidth") << full << QByteArray("640");
    QTest::newRow("first section wins")
        << QByteArray("[A]\nk=1\n[a]\nk=2\nj=3\n") << QByteArray("A") << QByteArray("k") << full
        << QByteArray("1");
    // Sections of the same name are not merged: j stands only under the second header, so the
    // search ends in the first section without it.
    QTest::newRow("later section of the same name is hidden")
        << QByteArray("[A]\nk=1\n[a]\nk=2\nj=3\n") << QByteArray("A") << QByteArray("j") << full
        << QByteArray("<default>");
    QTest::newRow("first key wins") << QByteArray("[A]\nk=1\nK=2\n") << QByteArray("A")
                                    << QByteArray("k") << full << QByteArray("1");
    QTest::newRow("double quotes go") << QByteArray("[A]\nk=\"two words\"\n") << QByteArray("A")
                                      << QByteArray("k") << full << QByteArray("two words");
    QTest::newRow("single quotes go") << QByteArray("[A]\nk='v'\n") << QByteArray("A")
                                      << QByteArray("k") << full << QByteArray("v");
    // Blanks are trimmed outside the quotes before the quotes go, so those inside survive.
    QTest::newRow("quotes keep blanks") << QByteArray("[A]\nk=\" v \"\n") << QByteArray("A")
                                        << QByteArray("k") << full << QByteArray(" v ");
    // Only the outer pair is removed: ""v"" becomes "v", still with one quote on each side.
    QTest::newRow("one pair only") << QByteArray("[A]\nk=\"\"v\"\"\n") << QByteArray("A")
                                   << QByteArray("k") << full << QByteArray("\"v\"");
    QTest::newRow("unmatched quotes stay") << QByteArray("[A]\nk=\"v'\n") << QByteArray("A")
                                           << QByteArray("k") << full << QByteArray("\"v'");
    // One character cannot be both the opening and the closing quote, so the value stays as it is.
    QTest::newRow("lone quote stays") << QByteArray("[A]\nk=\"\n") << QByteArray("A")
                                      << QByteArray("k") << full << QByteArray("\"");
    QTest::newRow("split at first equals") << QByteArray("[A]\nk=a=b\n") << QByteArray("A")
                                           << QByteArray("k") << full << QByteArray("a=b");
    QTest::newRow("CRLF") << QByteArray("[A]\r\nk=1\r\nj=2\r\n") << QByteArray("A")
                          << QByteArray("j") << full << QByteArray("2");
    QTest::newRow("CR") << QByteArray("[A]\rk=1\rj=2\r") << QByteArray("A") << QByteArray("j")
                        << full << QByteArray("2");
    QTest::newRow("no final line ending")
        << QByteArray("[A]\nk=1") << QByteArray("A") << QByteArray("k") << full << QByteArray("1");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[A]\nk=1\n") << QByteArray("A")
                                     << QByteArray("k") << full << QByteArray("1");
    // The name ends at the last bracket of the line, not the first, so "[A]B]" names the section
    // A]B.
    QTest::newRow("header runs to the last bracket")
        << QByteArray("[A]B]\nk=1\n") << QByteArray("A]B") << QByteArray("k") << full
        << QByteArray("1");
    // "[A" opens no section, which leaves k=1 outside any section and out of reach.
    QTest::newRow("no header without its bracket")
        << QByteArray("[A\nk=1\n") << QByteArray("A") << QByteArray("k") << full
        << QByteArray("<default>");
    QTest::newRow("comment is no key") << QByteArray("[A]\n  ;k=1\n") << QByteArray("A")
                                       << QByteArray("k") << full << QByteArray("<default>");
    // The bare k is passed over instead of ending the search, so the k=1 below it is still found.
    QTest::newRow("line without equals is no key") << QByteArray("[A]\nk\nk=1\n") << QByteArray("A")
                                                   << QByteArray("k") << full << QByteArray("1");
    QTest::newRow("key before any section is unreachable")
        << QByteArray("k=1\n[A]\n") << QByteArray("A") << QByteArray("k") << full
        << QByteArray("<default>");
    QTest::newRow("key of the next section") << QByteArray("[A]\n[B]\nk=1\n") << QByteArray("A")
                                             << QByteArray("k") << full << QByteArray("<default>");
    // The key is there, so its empty value is the answer; the default is for a key that is not
    // found.
    QTest::newRow("empty value is no default")
        << QByteArray("[A]\nk=\n") << QByteArray("A") << QByteArray("k") << full << QByteArray("");
    QTest::newRow("missing key") << QByteArray("[A]\nj=1\n") << QByteArray("A") << QByteArray("k")
                                 << full << QByteArray("<default>");
    QTest::newRow("missing section") << QByteArray("[B]\nk=1\n") << QByteArray("A")
                                     << QByteArray("k") << full << QByteArray("<default>");
    // NoFile has to be null, not merely empty, for read() to skip writing the file.
    QTest::newRow("missing file") << NoFile << QByteArray("A") << QByteArray("k") << full
                                  << QByteArray("<default>");
    // This row tests a cut only while full is at most 2000; with a larger size, left() would
    // return all of x2000.
    QTest::newRow("long value cut")
        << "[A]\nk=" + x2000 + "\n"
        << QByteArray("A") << QByteArray("k") << full << x2000.left(full - 1);
    QTest::newRow("small buffer") << QByteArray("[A]\nk=12345\n") << QByteArray("A")
                                  << QByteArray("k") << 4 << QByteArray("123");
    // The default obeys the same limit as a stored value: size 4 leaves 3 bytes of "<default>".
    QTest::newRow("default cut too")
        << QByteArray("[A]\n") << QByteArray("A") << QByteArray("k") << 4 << QByteArray("<de");
    // The value is full - 2 letters and a two-byte character, full bytes in all. With room for
    // full - 1, the cut falls inside the character and keeps its first byte, \xC3, alone.
    QTest::newRow("cut keeps every byte that fits")
        << "[A]\nk=" + QByteArray(full - 2, 'x') + "\xC3\xA9\n"
        << QByteArray("A") << QByteArray("k") << full << QByteArray(full - 2, 'x') + "\xC3";
}

void ProfileReadTest::read() {
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(int, bufferSize);
    QFETCH(QByteArray, expected);

    // An empty array would still be written, as an empty file.
    if (!contents.isNull())
        writeRaw(file(), contents);
    const std::string got = readProfileString(sv(section), sv(key), "<default>", str(file()),
                                              static_cast<std::size_t>(bufferSize));
    QCOMPARE(QByteArray::fromStdString(got), expected);
}

QTEST_APPLESS_MAIN(ProfileReadTest)
#include "tst_profileread.moc"
