#pragma once

// What the profile-file suites share: a fresh temporary directory per case, raw reads and writes
// of the files in it, the UTF-16 forms Windows editors save, and the table of a write and what
// it leaves.

#include "platform/ProfileFile.h"
#include "platform/ProfileLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace profiletest {

// The suites' base: each case gets a temporary directory of its own, test.ini in it the file
// under test. Qt Test finds init() and cleanup() here; only private slots count as cases.
class ProfileDirTest : public QObject {
    Q_OBJECT

protected slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void cleanup() { dir_.reset(); }

protected:
    QString file() const { return dir_->filePath("test.ini"); }

    std::unique_ptr<QTemporaryDir> dir_;
};

// In the tables a null QByteArray stands for "no file" (contents) or "remove the key" (value).
inline const QByteArray NoFile;
inline const QByteArray Remove;

inline std::string_view sv(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline std::string str(const QString& path) {
    return path.toStdString();
}

inline QByteArray readRaw(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A UTF-16 file with its mark, little-endian (FF FE) or big-endian (FE FF), as Windows editors
// save one.
inline QByteArray utf16(const char16_t* text, bool bigEndian = false) {
    QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (; *text; ++text) {
        const char low = static_cast<char>(*text & 0xFF), high = static_cast<char>(*text >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}
inline QByteArray utf16Be(const char16_t* text) {
    return utf16(text, true);
}

inline struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

inline mode_t modeOf(const QString& path) {
    return statOf(path).st_mode & 07777;
}

// A write table: the file before, the key and value written (null: removed), whether the
// write succeeds, and the file after (null: no file).
inline void addWriteColumns() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("after");
}

// One row of a write table on test.ini in `dir`.
inline void checkWrite(const QTemporaryDir& dir) {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(bool, ok);
    QFETCH(QByteArray, after);

    const QString file = dir.filePath("test.ini");
    const std::string path = str(file);
    if (!before.isNull()) {
        writeRaw(file, before);
        // An old time stamp, so that a rewrite would show even within the same clock tick.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    }
    const struct stat was = statOf(file);
    // A read first, so that the write must replace what the layer holds.
    platform::readProfileString(sv(section), sv(key), "", path);

    const std::optional<std::string_view> newValue =
        value.isNull() ? std::nullopt : std::optional(sv(value));
    QCOMPARE(platform::writeProfileString(sv(section), sv(key), newValue, path), ok);

    if (after.isNull()) {
        QVERIFY(!QFileInfo::exists(file));
    } else {
        QCOMPARE(readRaw(file), after);
    }
    if (!before.isNull() && after == before) {
        const struct stat is = statOf(file);
        QCOMPARE(is.st_ino, was.st_ino);
        QCOMPARE(is.st_mtim.tv_sec, was.st_mtim.tv_sec);
    }
    if (ok) {
        const std::string reread =
            platform::readProfileString(sv(section), sv(key), "<gone>", path);
        QCOMPARE(QByteArray::fromStdString(reread), value.isNull() ? QByteArray("<gone>") : value);
    }
    // Only the file and its lock file: no temporary file is left behind.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        QVERIFY2(name == "test.ini" || name == "test.ini.lock", qPrintable(name));
}

} // namespace profiletest
