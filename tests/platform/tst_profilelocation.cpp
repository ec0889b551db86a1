// Where a bare file name lives: the profile directory from XDG_CONFIG_HOME or HOME, made with
// the user's own permissions.

#include "ProfileFiles.h"

using namespace platform;
using namespace profiletest;

// Points XDG_CONFIG_HOME and HOME at places under a temporary directory, then checks which path a
// bare file name gets and what a write creates there. initTestCase() records the process's own
// values once, the tests overwrite them, and QtTest runs cleanup() after every test row to put
// them back. A test that changes another variable has to add it to both functions.
class ProfileLocationTest : public ProfileDirTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void profileDirectory_data();
    void profileDirectory();
    void bareNameLivesInProfileDirectory();

private:
    QByteArray savedConfig_, savedHome_;
    // Tells unset from set but empty, so that cleanup() restores the right one of the two.
    bool hadConfig_ = false, hadHome_ = false;
};

void ProfileLocationTest::initTestCase() {
    hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    hadHome_ = qEnvironmentVariableIsSet("HOME");
    savedHome_ = qgetenv("HOME");
}

void ProfileLocationTest::cleanup() {
    if (hadConfig_)
        qputenv("XDG_CONFIG_HOME", savedConfig_);
    else
        qunsetenv("XDG_CONFIG_HOME");
    if (hadHome_)
        qputenv("HOME", savedHome_);
    else
        qunsetenv("HOME");
    // This cleanup() stands in for the base one, so the base has to be called explicitly.
    ProfileDirTest::cleanup();
}

void ProfileLocationTest::profileDirectory_data() {
    QTest::addColumn<QByteArray>("config"); // null: unset
    QTest::addColumn<QString>("expected");  // relative to the temporary directory
    QTest::newRow("XDG_CONFIG_HOME") << QByteArray("cfg") << "cfg/quorvane";
    QTest::newRow("empty XDG_CONFIG_HOME") << QByteArray("") << "home/.config/quorvane";
    QTest::newRow("no XDG_CONFIG_HOME") << QByteArray() << "home/.config/quorvane";
}

void ProfileLocationTest::profileDirectory() {
    QFETCH(QByteArray, config);
    QFETCH(QString, expected);

    qputenv("HOME", QFile::encodeName(dir_->filePath("home")));
    // A null config means unset and an empty one means set to nothing; both must fall back to
    // HOME.
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME",
                config.isEmpty() ? QByteArray() : QFile::encodeName(dir_->filePath(config)));
    QCOMPARE(QString::fromStdString(platform::profileDirectory()), dir_->filePath(expected));
    QCOMPARE(QString::fromStdString(resolveProfilePath("Quorvane.INI")),
             dir_->filePath(expected + "/Quorvane.INI"));
    // A name with a slash in it is no bare name and comes back unchanged.
    QCOMPARE(QString::fromStdString(resolveProfilePath("./Quorvane.INI")),
             QString("./Quorvane.INI"));
}

void ProfileLocationTest::bareNameLivesInProfileDirectory() {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->filePath("a/b")));
    const QString store = dir_->filePath("a/b/quorvane/Bare.INI");

    // Removing from a store that does not exist creates nothing.
    QVERIFY(deleteProfileKey("S", "k", "Bare.INI"));
    // Checking the topmost missing directory is enough: nothing below it can exist without it.
    QVERIFY(!QFileInfo::exists(dir_->filePath("a")));

    QVERIFY(writeProfileString("S", "k", "v", "Bare.INI"));
    QCOMPARE(readRaw(store), QByteArray("[S]\nk=v\n"));
    QCOMPARE(readProfileString("S", "k", "", "Bare.INI"), std::string("v"));
    // The write had to make all three levels, so each one's mode is checked, not just the last.
    for (const char* created : {"a", "a/b", "a/b/quorvane"})
        QCOMPARE(modeOf(dir_->filePath(created)), mode_t(0700));
    QCOMPARE(modeOf(store), mode_t(0600));
}

QTEST_APPLESS_MAIN(ProfileLocationTest)
#include "tst_profilelocation.moc"
