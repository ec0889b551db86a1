// The settings manager's own section across runs, a count beyond what it can hold, and the
// field and integer readings of stored values.

#include "SettingsFiles.h"

using namespace settingstest;

// Checks how the settings manager reads and rewrites the section it keeps for itself. Most tests
// write a file, take a SettingsFile through OpenSettings and CloseSettings, and compare what is
// then on disk; the last one calls the field and integer readers directly. Closing is the step
// that writes, so the file is looked at only after it.
class TestSettingsOwnSection : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row as well, so an entry written for one row cannot turn up in the
    // next.
    void init() { harness::removeSettings(); }

    void ownSection_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries"); // after a run: Sectors, then each entry key
        QTest::newRow("none") << QByteArray() << QStringList{"0"};
        QTest::newRow("one short entry of two")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=2\nSectors_1=a,b\n")
            << QStringList{"2", "a,b,a", "---Unknown---,---Unknown---,---Unknown---"};
        QTest::newRow("fields beyond the third dropped")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=1\nSectors_1=f,i,t,x\n")
            << QStringList{"1", "f,i,t"};
        // The entry is cut first, the fields after it. In Sectors_1 the first 999 characters still
        // hold 150 f, the i and 846 t, and the long fields then shrink to 99. In Sectors_2 the cut
        // falls right before the first comma, so y and z are lost and the one field left serves
        // for all three.
        QTest::newRow("fields cut to 99 characters, the entry to 999")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=2\nSectors_1=" + QByteArray(150, 'f') +
                          ",i," + QByteArray(2000, 't') + "\nSectors_2=" + QByteArray(999, 'x') +
                          ",y,z\n")
            << QStringList{"2", QString(99, 'f') + ",i," + QString(99, 't'),
                           QString(99, 'x') + "," + QString(99, 'x') + "," + QString(99, 'x')};
        // The count is corrected to 0, but the entry outside it is neither removed nor brought to
        // three fields.
        QTest::newRow("negative count")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=-4\nSectors_1=kept\n")
            << QStringList{"0", "kept"};
        QTest::newRow("entry keys in any case, the first of each, decimal only")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=2\nSECTORS_2=b,b,b\nsectors_1=a,a,a\n"
                          "Sectors_1=z,z,z\nSectors_01=q,q,q\n")
            << QStringList{"2", "a,a,a", "b,b,b"};
        // Up to the bound the count is the manager's own and written as a number; only one
        // above it stays the text it was.
        QTest::newRow("the bound, with text after it")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=10000 entries\n") << QStringList{"10000"};
        // Text that does not start with a number reads as 0, and that 0 replaces the text when the
        // section is written.
        QTest::newRow("not a number")
            << QByteArray("[__Dont_Touch_Me__]\nSectors=many\n") << QStringList{"0"};
    }
    void ownSection() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        writeSettings(file);
        // A separate manager for each row, so that it holds nothing from an earlier file.
        app::SettingsFile settings;
        settings.OpenSettings("Quorvane.INI");
        settings.CloseSettings();
        settings.CloseSettings(); // a second close finds no list and writes nothing
        QCOMPARE(value("__Dont_Touch_Me__", "Sectors"), entries[0]);
        for (int i = 1; i < entries.size(); ++i)
            QCOMPARE(value("__Dont_Touch_Me__", QString("Sectors_%1").arg(i).toUtf8().constData()),
                     entries[i]);
    }

    // The first row sits exactly on the bound and the second just above it; both must give 10000
    // entries.
    void hugeCountIsBounded_data() {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<int>("read"); // entries the manager holds
        QTest::newRow("the bound itself") << QByteArray("10000") << 10000;
        QTest::newRow("one above the bound") << QByteArray("10001") << 10000;
        QTest::newRow("largest 32-bit count") << QByteArray("2147483647") << 10000;
        QTest::newRow("beyond 32 bits") << QByteArray("99999999999") << 10000;
    }
    void hugeCountIsBounded() {
        QFETCH(QByteArray, count);
        QFETCH(int, read);
        QByteArray file("[__Dont_Touch_Me__]\nSectors=" + count + "\n");
        // Writes 10005 entries whatever the count says, so in each row at least five lie beyond
        // what the manager holds and must survive the rewrite.
        for (int i = 1; i <= 10005; ++i)
            file += QByteArray("Sectors_") + QByteArray::number(i) + "=f,i,t\n";
        writeSettings(file);
        app::SettingsFile settings;
        settings.OpenSettings("Quorvane.INI");
        // The cast gives both sides the same type, which QCOMPARE asks for.
        QCOMPARE(int(settings.SectorCount()), read);
        settings.CloseSettings();
        // Nothing the file held is lost, the count included, as the text it was.
        QCOMPARE(harness::settingsText().toUtf8(), file);
    }

    // The file starts with a count and no entries. Comparing all of it shows that the missing ones
    // are appended after the count, from 1 to 3000, with nothing else added.
    void missingEntriesAreWrittenBack() {
        QByteArray file("[__Dont_Touch_Me__]\nSectors=3000\n");
        writeSettings(file);
        app::SettingsFile settings;
        settings.OpenSettings("Quorvane.INI");
        settings.CloseSettings();
        // Every missing entry key written back, in order, in one rewrite of the file.
        QByteArray expected = file;
        for (int i = 1; i <= 3000; ++i)
            expected +=
                "Sectors_" + QByteArray::number(i) + "=---Unknown---,---Unknown---,---Unknown---\n";
        QCOMPARE(harness::settingsText().toUtf8(), expected);
    }

    void fieldsAndIntegers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("integer");
        QTest::newRow("three fields") << "a,b,c" << QStringList{"a", "b", "c"} << 0;
        QTest::newRow("wraps to the start") << "a,b" << QStringList{"a", "b", "a"} << 0;
        QTest::newRow("no comma") << "---Unknown---"
                                  << QStringList{"---Unknown---", "---Unknown---", "---Unknown---"}
                                  << 0;
        // Two commas enclose three fields that are present but empty, so nothing wraps here.
        QTest::newRow("empty fields") << ",," << QStringList{"", "", ""} << 0;
        QTest::newRow("number") << "  -42x" << QStringList{"  -42x", "  -42x", "  -42x"} << -42;
        QTest::newRow("marker") << "-2147483648"
                                << QStringList{"-2147483648", "-2147483648", "-2147483648"}
                                << INT32_MIN;
        // 99999999999 does not fit into 32 bits and becomes the largest value instead of wrapping
        // round to some other number.
        QTest::newRow("overflow clamps")
            << "99999999999" << QStringList{"99999999999", "99999999999", "99999999999"}
            << INT32_MAX;
        // A sign with no digit after it is no number and gives 0.
        QTest::newRow("sign alone") << "-" << QStringList{"-", "-", "-"} << 0;
    }
    void fieldsAndIntegers() {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QFETCH(int, integer);
        const std::string t = text.toStdString();
        // Three is the number of fields in an entry, so k covers each position an entry can have.
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(QString::fromStdString(app::SettingsField(t, k)), fields[k - 1]);
        QCOMPARE(app::SettingsInteger(t), integer);
    }
};

QUORVANE_TEST_MAIN(TestSettingsOwnSection)
#include "tst_settingsownsection.moc"
