// The drag setting over its store, Desktop.INI in a private profile directory.

#include "platform/DragSetting.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace platform;

// Checks the setting through queryDragFullWindows and setDragFullWindows, and compares the raw
// bytes of the store with what they should leave there. init runs before each test function and
// each data row and points the configuration at a new empty directory, so no store exists until a
// test makes one and no order between tests matters. Queries start from the value 7, which no row
// expects, so an output left unwritten shows up.
class DragSettingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void query_data();
    void query();
    void setPersists();
    void switchReplacesTheStoreWhole();
    void setWithoutPersistStoresNothing();
    void unreadableStore();

private:
    QString store() const { return dir_->filePath("quorvane/Desktop.INI"); }
    // A store that cannot be opened gives the same empty result as an empty one, so callers
    // compare with the full expected text.
    QByteArray storeBytes() const {
        QFile f(store());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

void DragSettingTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Must come before the first call into the setting, which has to resolve to the same path as
    // store().
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->path()));
}

void DragSettingTest::query_data() {
    QTest::addColumn<QByteArray>("contents"); // null: no store
    QTest::addColumn<int>("expected");
    QTest::newRow("no store") << QByteArray() << 1;
    QTest::newRow("no key") << QByteArray("[Desktop]\nWallpaper=none\n") << 1;
    QTest::newRow("key in another section") << QByteArray("[Other]\nDragFullWindows=0\n") << 1;
    QTest::newRow("off") << QByteArray("[Desktop]\nDragFullWindows=0\n") << 0;
    QTest::newRow("on") << QByteArray("[Desktop]\nDragFullWindows=1\n") << 1;
    // Names match in any case, blanks around key and value are dropped, as are the quotes, and
    // CRLF line endings are accepted.
    QTest::newRow("spelled otherwise")
        << QByteArray("[DESKTOP]\r\n  dragfullwindows = \"0\"\r\n") << 0;
    QTest::newRow("other number is on") << QByteArray("[Desktop]\nDragFullWindows=2\n") << 1;
    QTest::newRow("negative is on") << QByteArray("[Desktop]\nDragFullWindows=-1\n") << 1;
    QTest::newRow("leading number counts") << QByteArray("[Desktop]\nDragFullWindows=1x\n") << 1;
    // Parsing stops at the x, so this is 0 and not hexadecimal 1.
    QTest::newRow("leading zero counts") << QByteArray("[Desktop]\nDragFullWindows=0x1\n") << 0;
    QTest::newRow("no number is off") << QByteArray("[Desktop]\nDragFullWindows=yes\n") << 0;
    // A key that is present but empty counts as 0; only a missing key or store gives the default
    // of 1.
    QTest::newRow("empty is off") << QByteArray("[Desktop]\nDragFullWindows=\n") << 0;
}

void DragSettingTest::query() {
    QFETCH(QByteArray, contents);
    QFETCH(int, expected);
    if (!contents.isNull()) {
        QVERIFY(QDir().mkpath(QFileInfo(store()).path()));
        // The file closes at the end of this block, which flushes the contents before the query
        // reads them.
        QFile f(store());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    std::int32_t value = 7;
    QVERIFY(queryDragFullWindows(value));
    QCOMPARE(value, expected);
}

void DragSettingTest::setPersists() {
    QVERIFY(setDragFullWindows(false, true));
    QCOMPARE(storeBytes(), QByteArray("[Desktop]\nDragFullWindows=0\n"));
    std::int32_t value = 7;
    QVERIFY(queryDragFullWindows(value));
    QCOMPARE(value, 0);

    // The second switch has to replace the line, not add another.
    QVERIFY(setDragFullWindows(true, true));
    QCOMPARE(storeBytes(), QByteArray("[Desktop]\nDragFullWindows=1\n"));
    QVERIFY(queryDragFullWindows(value));
    QCOMPARE(value, 1);
}

void DragSettingTest::switchReplacesTheStoreWhole() {
    // Each switch puts a new file in the store's place: a reader that has the old one open
    // reads it whole, what else the store holds stays, and nothing else is left beside it (the
    // old file goes once the new one has its name).
    QVERIFY(QDir().mkpath(QFileInfo(store()).path()));
    const QByteArray before = "[Other]\nKept=yes\n[Desktop]\nDragFullWindows=1\n";
    {
        QFile f(store());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(before), before.size());
    }
    // The store starts at 1, so both rounds change it: 1 to 0, then 0 to 1.
    for (const bool on : {false, true}) {
        QFile old(store());
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray was = storeBytes();
        QVERIFY(setDragFullWindows(on, true));
        // The open handle still refers to the replaced file; a rewrite in place would show the new
        // value here.
        QCOMPARE(old.readAll(), was);
        QCOMPARE(storeBytes(), QByteArray("[Other]\nKept=yes\n[Desktop]\nDragFullWindows=") +
                                   (on ? "1" : "0") + "\n");
        // Hidden files are listed too, so a leftover temporary with a dot name would fail this.
        QCOMPARE(QDir(QFileInfo(store()).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Desktop.INI", "Desktop.INI.lock"}));
    }
}

void DragSettingTest::setWithoutPersistStoresNothing() {
    QVERIFY(setDragFullWindows(false, false));
    QVERIFY(!QFileInfo::exists(store()));
    std::int32_t value = 7;
    QVERIFY(queryDragFullWindows(value));
    // The unsaved "off" is not remembered: the query finds no store and gives the default.
    QCOMPARE(value, 1);
}

void DragSettingTest::unreadableStore() {
    QVERIFY(QDir().mkpath(store())); // a directory where the file belongs
    std::int32_t value = 7;
    QVERIFY(!queryDragFullWindows(value));
    // A failed query leaves the caller's value alone.
    QCOMPARE(value, 7);
    QVERIFY(!setDragFullWindows(true, true));
    // Without persisting, the unusable store does not matter.
    QVERIFY(setDragFullWindows(true, false));
}

QTEST_APPLESS_MAIN(DragSettingTest)
#include "tst_dragsetting.moc"
