// The exact bytes a profile write leaves: where new keys and sections go, what stays byte for
// byte, removal, writes that change nothing, and what is refused.

#include "ProfileFiles.h"

using namespace platform;
using namespace profiletest;

// Checks the exact bytes left in a file by single writes and by a series of edits in one
// ProfileTransaction. The rows of write_data() go through the shared checkWrite(): a file, a
// section, a key, a value or Remove, whether the write must succeed, and the file afterwards.
// editsInOneTransaction() reads back every key written so far after each edit, before anything is
// committed, and compares the file once the transaction is gone. A refused write must leave the
// file as it was, so those rows name the same contents twice.
class ProfileWriteTest : public ProfileDirTest {
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void editsInOneTransaction_data();
    void editsInOneTransaction();
};

void ProfileWriteTest::write_data() {
    addWriteColumns();

    // Creation.
    QTest::newRow("new file") << NoFile << QByteArray("Window") << QByteArray("X")
                              << QByteArray("10") << true << QByteArray("[Window]\nX=10\n");
    QTest::newRow("new section at the end")
        << QByteArray("[A]\nk=1\n") << QByteArray("B") << QByteArray("k") << QByteArray("2") << true
        << QByteArray("[A]\nk=1\n[B]\nk=2\n");
    // The unended k=1 gets its line ending first; otherwise the header would join that line and
    // become part of its value.
    QTest::newRow("new section after an unended line")
        << QByteArray("[A]\nk=1") << QByteArray("B") << QByteArray("k") << QByteArray("2") << true
        << QByteArray("[A]\nk=1\n[B]\nk=2\n");
    // The new key follows b=2, not the end of the section, so the blank line and the comment above
    // [B] stay next to [B].
    QTest::newRow("new key after the last entry")
        << QByteArray("[A]\na=1\nb=2\n\n; about B\n[B]\nx=1\n") << QByteArray("A")
        << QByteArray("c") << QByteArray("3") << true
        << QByteArray("[A]\na=1\nb=2\nc=3\n\n; about B\n[B]\nx=1\n");
    // With no entry to follow, the key goes directly under the header, above the section's
    // comment.
    QTest::newRow("new key under a bare header")
        << QByteArray("[A]\n; note\n\n[B]\nx=1\n") << QByteArray("A") << QByteArray("k")
        << QByteArray("v") << true << QByteArray("[A]\nk=v\n; note\n\n[B]\nx=1\n");
    QTest::newRow("new key under an unended header")
        << QByteArray("[A]") << QByteArray("A") << QByteArray("k") << QByteArray("v") << true
        << QByteArray("[A]\nk=v\n");
    // Reading looks only in the first of two like-named sections, so a key added to the second
    // could not be read back.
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
    QTest::newRow("first of duplicate keys")
        << QByteArray("[A]\nk=1\nk=2\n") << QByteArray("A") << QByteArray("k") << QByteArray("3")
        << true << QByteArray("[A]\nk=3\nk=2\n");
    QTest::newRow("first of duplicate sections")
        << QByteArray("[A]\nk=1\n[a]\nk=2\n") << QByteArray("A") << QByteArray("k")
        << QByteArray("3") << true << QByteArray("[A]\nk=3\n[a]\nk=2\n");
    // Only the X under [Main] changes. The X under [Other] keeps both its value and its missing
    // line ending.
    QTest::newRow("other lines byte for byte")
        << QByteArray("; Quorvane\r\n\r\n[Main]\r\nTitle = \"Q\" \r\n\tUnknown=keep me\r\n"
                      "not an entry\r\nX=1\r\n[Other]\r\nX=1")
        << QByteArray("Main") << QByteArray("X") << QByteArray("2") << true
        << QByteArray("; Quorvane\r\n\r\n[Main]\r\nTitle = \"Q\" \r\n\tUnknown=keep me\r\n"
                      "not an entry\r\nX=2\r\n[Other]\r\nX=1");
    QTest::newRow("CRLF for a new key")
        << QByteArray("[A]\r\nk=1\r\n") << QByteArray("A") << QByteArray("j") << QByteArray("2")
        << true << QByteArray("[A]\r\nk=1\r\nj=2\r\n");
    QTest::newRow("CR for a new section")
        << QByteArray("[A]\rk=1") << QByteArray("B") << QByteArray("j") << QByteArray("2") << true
        << QByteArray("[A]\rk=1\r[B]\rj=2\r");
    // The new lines take CRLF from the first line, while k=1 keeps its own LF.
    QTest::newRow("first line ending sets the style")
        << QByteArray("[A]\r\nk=1\n") << QByteArray("B") << QByteArray("j") << QByteArray("2")
        << true << QByteArray("[A]\r\nk=1\n[B]\r\nj=2\r\n");
    QTest::newRow("byte-order mark stays")
        << QByteArray("\xEF\xBB\xBF[A]\nk=1\n") << QByteArray("A") << QByteArray("k")
        << QByteArray("2") << true << QByteArray("\xEF\xBB\xBF[A]\nk=2\n");
    QTest::newRow("blanks kept by quotes")
        << NoFile << QByteArray("A") << QByteArray("k") << QByteArray(" padded ") << true
        << QByteArray("[A]\nk=\" padded \"\n");
    // Stored bare, 'q' would read back as q. Since reading removes one pair, the added double
    // quotes go and the single ones stay.
    QTest::newRow("quotes kept by quotes")
        << NoFile << QByteArray("A") << QByteArray("k") << QByteArray("'q'") << true
        << QByteArray("[A]\nk=\"'q'\"\n");
    QTest::newRow("empty value") << QByteArray("[A]\nk=1\n") << QByteArray("A") << QByteArray("k")
                                 << QByteArray("") << true << QByteArray("[A]\nk=\n");

    // Removal.
    QTest::newRow("remove") << QByteArray("[A]\nk=1\nj=2\n") << QByteArray("A") << QByteArray("K")
                            << Remove << true << QByteArray("[A]\nj=2\n");
    QTest::newRow("remove the unended last line")
        << QByteArray("[A]\nj=2\nk=1") << QByteArray("A") << QByteArray("k") << Remove << true
        << QByteArray("[A]\nj=2\n");
    // A replacement changes the first match only, but a removal takes them all: were K = 2 left
    // behind, it would become the value of k.
    QTest::newRow("remove every spelling in the section")
        << QByteArray("[A]\nk=1\nK = 2\n[B]\nk=3\n") << QByteArray("A") << QByteArray("k") << Remove
        << true << QByteArray("[A]\n[B]\nk=3\n");

    // Nothing to change: the file is not rewritten.
    QTest::newRow("same value") << QByteArray("[A]\n k = \"1\"\r\n") << QByteArray("A")
                                << QByteArray("k") << QByteArray("1") << true
                                << QByteArray("[A]\n k = \"1\"\r\n");
    // Removing what is not there succeeds, since the key is gone either way.
    QTest::newRow("remove a missing key")
        << QByteArray("[A]\nj=2\n") << QByteArray("A") << QByteArray("k") << Remove << true
        << QByteArray("[A]\nj=2\n");
    QTest::newRow("remove from a missing section")
        << QByteArray("[A]\nk=2\n") << QByteArray("B") << QByteArray("k") << Remove << true
        << QByteArray("[A]\nk=2\n");
    // A removal with nothing to remove must not create the file.
    QTest::newRow("remove without a file")
        << NoFile << QByteArray("A") << QByteArray("k") << Remove << true << NoFile;

    // Cannot be stored so that it reads back: refused, nothing written.
    const QByteArray file("[A]\nk=1\n");
    // The value would spill over into a second line, "3", and k would read back as 2.
    QTest::newRow("line feed in value")
        << file << QByteArray("A") << QByteArray("k") << QByteArray("2\n3") << false << file;
    QTest::newRow("carriage return in key")
        << file << QByteArray("A") << QByteArray("k\r") << QByteArray("2") << false << file;
    QTest::newRow("line break in section")
        << file << QByteArray("A\nB") << QByteArray("k") << QByteArray("2") << false << file;
    // The length is passed because the constructor would otherwise stop at the NUL. The escape
    // takes three octal digits, so the bytes are 2, NUL, 3.
    QTest::newRow("NUL in value") << file << QByteArray("A") << QByteArray("k")
                                  << QByteArray("2\0003", 3) << false << file;
    QTest::newRow("NUL in key") << file << QByteArray("A") << QByteArray("k\0", 2)
                                << QByteArray("2") << false << file;
    // Names are trimmed, which leaves this key empty.
    QTest::newRow("blank key") << file << QByteArray("A") << QByteArray(" \t") << QByteArray("2")
                               << false << file;
    QTest::newRow("empty section")
        << file << QByteArray("") << QByteArray("k") << QByteArray("2") << false << file;
    // The line would be k=j=2, which splits at the first equals sign into the key k and the value
    // j=2.
    QTest::newRow("equals in key")
        << file << QByteArray("A") << QByteArray("k=j") << QByteArray("2") << false << file;
    QTest::newRow("key read as a comment")
        << file << QByteArray("A") << QByteArray(";k") << QByteArray("2") << false << file;
    // Refused even though "[k=2" has no closing bracket: with a value such as "a]", the line
    // "[k=a]" would read as a header.
    QTest::newRow("key read as a header")
        << file << QByteArray("A") << QByteArray("[k") << QByteArray("2") << false << file;
    QTest::newRow("refused without a file")
        << NoFile << QByteArray("A") << QByteArray("k") << QByteArray("1\n") << false << NoFile;
}

void ProfileWriteTest::write() {
    checkWrite(*dir_);
}

// Edits that move the lines below them, made one after another in one transaction, with
// sections above and below them looked up between: each read sees every earlier write.
using Edits = QList<QByteArrayList>; // section, key, value (none: removed)
Q_DECLARE_METATYPE(Edits)

void ProfileWriteTest::editsInOneTransaction_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QByteArray>("after");

    // The first edit pushes everything under [A] down by 6 bytes, and the later ones must still
    // hit their lines. [B] loses its only key but keeps its header.
    QTest::newRow("the top grows, then sections below change and one is added")
        << QByteArray("[A]\na=1\n[B]\nb=1\n[C]\nc=1\n")
        << Edits{{"A", "a", "1111111"}, {"C", "c", "2"}, {"B", "b"},
                 {"A", "z", "9"},       {"D", "d", "4"}, {"C", "c", "33"}}
        << QByteArray("[A]\na=1111111\nz=9\n[B]\n[C]\nc=33\n[D]\nd=4\n");
    // [C] is first looked up after [B] has gained a line and [A] has lost 9 bytes, so its place
    // must take both moves into account.
    QTest::newRow("a section above shrinks while the headers below wait to be read")
        << QByteArray("[A]\na=1111111111\n[B]\n[C]\nc=1\n")
        << Edits{{"B", "b", "1"}, {"A", "a", "1"}, {"C", "c", "2"}}
        << QByteArray("[A]\na=1\n[B]\nb=1\n[C]\nc=2\n");
    QTest::newRow("a key under a bare header, then the header below it")
        << QByteArray("[A]\n[B]\nb=1\n") << Edits{{"A", "k", "v"}, {"B", "b", "2"}, {"A", "j", "w"}}
        << QByteArray("[A]\nk=v\nj=w\n[B]\nb=2\n");
    // The line under [X] grows by 5 bytes and then disappears, moving both sections up and down;
    // a=2 must stay untouched throughout.
    QTest::newRow("the first of two sections stays first when lines above it move")
        << QByteArray("[X]\nx=1\n[A]\na=1\n[a]\na=2\n")
        << Edits{{"X", "x", "longer"}, {"A", "a", "3"}, {"X", "x"}, {"A", "a", "4"}}
        << QByteArray("[X]\n[A]\na=4\n[a]\na=2\n");
    // Adding c has to end the unended b=1 line first, and b is then replaced in place with the
    // section [C] already below it.
    QTest::newRow("a CRLF file without its last line ending")
        << QByteArray("[A]\r\na=1\r\n[B]\r\nb=1")
        << Edits{{"A", "a", "22"}, {"B", "c", "3"}, {"C", "c", "1"}, {"B", "b", "0"}}
        << QByteArray("[A]\r\na=22\r\n[B]\r\nb=0\r\nc=3\r\n[C]\r\nc=1\r\n");
    // The file's first line ends in a CR alone, so the line added under [A] ends so too and
    // takes the blank line's LF below it into its ending; removing it takes both.
    QTest::newRow("a line added and removed again where a CR meets the LF below it")
        << QByteArray(";x\r[A]\n\n[B]\nb=1\n")
        << Edits{{"A", "k", "v"}, {"A", "k"}, {"B", "b", "2"}} << QByteArray(";x\r[A]\n[B]\nb=2\n");
    Edits many;
    QByteArray grown = "[A]\n";
    // Each pass adds one line above [M] and [Z]: nine of 5 bytes and thirty-one of 7, so the two
    // headers end up 262 bytes further down.
    for (int i = 1; i <= 40; ++i) {
        many.append({"A", "k" + QByteArray::number(i), QByteArray::number(i)});
        grown += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    }
    // The lower section is edited before the upper one, so neither edit can rely on the file being
    // walked from top to bottom.
    many.append({{"Z", "z", "1"}, {"M", "m", "2"}});
    QTest::newRow("many moves at the top, then the end of the file")
        << QByteArray("[A]\n[M]\nm=1\n[Z]\nz=0\n") << many << grown + "[M]\nm=2\n[Z]\nz=1\n";
}

void ProfileWriteTest::editsInOneTransaction() {
    QFETCH(QByteArray, before);
    QFETCH(Edits, edits);
    QFETCH(QByteArray, after);
    writeRaw(file(), before);
    // A removed key gives the same "(none)" that is passed as the default to read() below, so a
    // key that is gone compares equal.
    const auto valueOf = [](const QByteArrayList& e) { return e.size() > 2 ? e[2] : "(none)"; };
    {
        // The inner block ends the transaction's life before the file is read back.
        ProfileTransaction transaction(str(file()));
        for (qsizetype i = 0; i < edits.size(); ++i) {
            const QByteArrayList& e = edits[i];
            // An edit with two entries has no value and passes nullopt, which removes the key.
            QVERIFY(transaction.write(sv(e[0]), sv(e[1]),
                                      e.size() > 2 ? std::optional(sv(e[2])) : std::nullopt));
            // Going back over all earlier edits catches a write that damaged or misplaced another
            // section's line.
            for (qsizetype j = 0; j <= i; ++j) {
                // The last write of each key is what it reads.
                bool later = false;
                // The names are compared exactly here, although the profile functions ignore case,
                // so a row must spell a key the same way in all its edits. In the first row, C/c
                // is edited at 1 and 5: up to edit 4 it must read 2, and after edit 5 only the
                // later entry is checked, against 33.
                for (qsizetype k = j + 1; k <= i; ++k)
                    later = later || (edits[k][0] == edits[j][0] && edits[k][1] == edits[j][1]);
                if (!later)
                    QCOMPARE(QByteArray::fromStdString(
                                 transaction.read(sv(edits[j][0]), sv(edits[j][1]), "(none)")),
                             valueOf(edits[j]));
            }
        }
        // The reads above were answered with the edits still pending; the comparison below needs
        // them in the file.
        QVERIFY(transaction.commit());
    }
    QCOMPARE(readRaw(file()), after);
}

QTEST_APPLESS_MAIN(ProfileWriteTest)
#include "tst_profilewrite.moc"
