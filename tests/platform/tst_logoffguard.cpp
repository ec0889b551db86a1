// Drives the log-off guard through a real XSMP session: a small session manager process asks
// a real Qt client (on a private Xvfb) to shut down, and we watch both sides.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>

namespace {

constexpr int kWait = 10000;

// A child process whose stdout is read line by line.
class Child {
public:
    explicit Child(const QString& name) : name_(name) {
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&proc_, &QProcess::readyReadStandardOutput, [this] {
            while (proc_.canReadLine())
                lines_ << QString::fromUtf8(proc_.readLine()).trimmed();
        });
    }
    ~Child() { stop(); }

    QProcess& process() { return proc_; }
    const QStringList& lines() const { return lines_; }

    // Waits for the next line, after those already taken, that starts with `prefix`, and
    // takes it. Returns the rest of that line; nothing on timeout, or once this process or
    // `partner` ended.
    std::optional<QString> take(const QString& prefix, const Child* partner = nullptr,
                                int timeout = kWait) {
        std::optional<QString> found;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (; next_ < lines_.size(); ++next_) {
                    if (lines_[next_].startsWith(prefix)) {
                        found = lines_[next_++].mid(prefix.size()).trimmed();
                        return true;
                    }
                }
                return proc_.state() == QProcess::NotRunning ||
                       (partner && partner->proc_.state() == QProcess::NotRunning);
            },
            timeout));
        return found;
    }

    bool has(const QString& prefix) const {
        for (const QString& l : lines_)
            if (l.startsWith(prefix))
                return true;
        return false;
    }

    // Written through at once: a later wait on another process would not flush it.
    void send(const QByteArray& command) {
        proc_.write(command + '\n');
        proc_.waitForBytesWritten(kWait);
    }

    // Asks first (the X wrapper cleans up on SIGTERM), then insists.
    void stop() {
        if (proc_.state() == QProcess::NotRunning)
            return;
        proc_.terminate();
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }

    QString dump() const { return name_ + ":\n  " + lines_.join("\n  "); }

private:
    QString name_;
    QProcess proc_;
    QStringList lines_;
    qsizetype next_ = 0;
};

} // namespace

class TestLogoffGuard : public QObject {
    Q_OBJECT
private slots:
    void refusesLogoff_data();
    void refusesLogoff();
    void signalWhileWarningUp();
};

void TestLogoffGuard::refusesLogoff_data() {
    QTest::addColumn<QByteArray>("saveType");
    QTest::addColumn<QByteArray>("interact");
    QTest::addColumn<bool>("askedWindow");
    QTest::addColumn<bool>("box");
    // Whether the refusal comes as the end of an interaction, or only as a failed save.
    QTest::addColumn<bool>("viaInteraction");

    QTest::newRow("interaction allowed")
        << QByteArray("both") << QByteArray("any") << true << true << true;
    QTest::newRow("interaction allowed, global save")
        << QByteArray("global") << QByteArray("any") << true << true << true;
    QTest::newRow("interaction allowed, no asked window")
        << QByteArray("both") << QByteArray("any") << false << true << true;
    // Qt asks for error interaction by itself to cancel; the guard shows nothing.
    QTest::newRow("errors only") << QByteArray("both") << QByteArray("errors") << true << false
                                 << true;
    QTest::newRow("no interaction")
        << QByteArray("both") << QByteArray("none") << true << false << false;
}

// Both sides' output, for failure messages.
#define TRACE (manager->dump() + '\n' + client->dump()).toLocal8Bit().constData()

void TestLogoffGuard::refusesLogoff() {
    QFETCH(QByteArray, saveType);
    QFETCH(QByteArray, interact);
    QFETCH(bool, askedWindow);
    QFETCH(bool, box);
    QFETCH(bool, viaInteraction);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ICEAUTHORITY", home.filePath("ICEauthority")); // none: no stale cookies
    env.remove("SESSION_MANAGER");
    env.insert("QT_QPA_PLATFORM", "xcb"); // the only platform that speaks XSMP

    auto manager = std::make_unique<Child>("session manager");
    manager->process().setProcessEnvironment(env);
    manager->process().start(XSMP_MANAGER, {});
    const QString ids = manager->take("listening ").value_or(QString());
    QVERIFY2(!ids.isEmpty(), qPrintable(manager->dump()));
    QVERIFY2(ids.startsWith("local/") && !ids.contains(','), qPrintable(ids));

    auto client = std::make_unique<Child>("client");
    env.insert("SESSION_MANAGER", ids);
    client->process().setProcessEnvironment(env);
    QStringList args{"--", LOGOFF_CLIENT};
    if (!askedWindow)
        args << "--no-asked-window";
    client->process().start(WITH_XVFB, args);

    // Registration and the initial save, which is no log-off but must keep the session
    // manager from ever restarting us.
    QVERIFY2(manager->take("registered ", client.get()), TRACE);
    QVERIFY2(manager->take("save-yourself-done ", client.get()) == "success=1", TRACE);
    QVERIFY2(client->take("ready", manager.get()), TRACE);
    QVERIFY2(manager->has("property RestartStyleHint 3"), TRACE);

    manager->send("save " + saveType + " shutdown " + interact);
    if (viaInteraction) {
        QVERIFY2(manager->take("interact-done ", client.get()) == "cancel-shutdown=1", TRACE);
        QVERIFY2(manager->take("sent shutdown-cancelled", client.get()), TRACE);
    }
    QVERIFY2(manager->take("save-yourself-done ", client.get()) == "success=0", TRACE);
    QVERIFY2(!manager->has("interact-done cancel-shutdown=0"), TRACE);

    // Still running and answering the session.
    manager->send("save local checkpoint none");
    QVERIFY2(manager->take("save-yourself-done ", client.get()) == "success=1", TRACE);
    QCOMPARE(client->process().state(), QProcess::Running);

    manager->send("die");
    QVERIFY2(client->process().waitForFinished(kWait), TRACE);
    QCOMPARE(client->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(client->process().exitCode(), 0);
    manager->send("quit");
    QVERIFY(manager->process().waitForFinished(kWait));

    QStringList boxes;
    for (const QString& l : client->lines())
        if (l.startsWith("box "))
            boxes << l.mid(4);
    QVERIFY2(client->lines().contains("commit-data-request"), TRACE);
    if (!box) {
        QVERIFY2(boxes.isEmpty(), TRACE);
        return;
    }
    QCOMPARE(boxes.size(), 1);
    const QJsonObject seen = QJsonDocument::fromJson(boxes.first().toUtf8()).object();
    QCOMPARE(seen["icon"].toString(), "warning");
    QCOMPARE(seen["buttons"].toString(), "ok");
    QCOMPARE(seen["modality"].toString(), "application");
    QVERIFY(seen["onTop"].toBool());
    QVERIFY(seen["plainText"].toBool());
    QCOMPARE(seen["title"].toString(), "quorvane");
    QCOMPARE(seen["text"].toString(),
             "Application still active.\n\nQuit the application before quitting Windows.");
    QCOMPARE(seen["frameRaised"].toBool(), askedWindow);
}

// The real program, asked to log off: while its warning waits for an answer, SIGTERM closes it
// as File > Exit does, saving the frame's placement.
void TestLogoffGuard::signalWhileWarningUp() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ICEAUTHORITY", home.filePath("ICEauthority"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.remove("SESSION_MANAGER");
    env.insert("QT_QPA_PLATFORM", "xcb");

    auto manager = std::make_unique<Child>("session manager");
    manager->process().setProcessEnvironment(env);
    manager->process().start(XSMP_MANAGER, {});
    const QString ids = manager->take("listening ").value_or(QString());
    QVERIFY2(!ids.isEmpty(), qPrintable(manager->dump()));

    auto client = std::make_unique<Child>("quorvane");
    env.insert("SESSION_MANAGER", ids);
    client->process().setProcessEnvironment(env);
    // exec keeps the shell's process id: the program's own, to be signalled.
    client->process().start(WITH_XVFB,
                            {"--", "sh", "-c", "echo pid $$; exec \"$0\"", QUORVANE_BINARY});
    const QString pid = client->take("pid ").value_or(QString());
    QVERIFY2(!pid.isEmpty(), TRACE);
    QVERIFY2(manager->take("registered ", client.get()), TRACE);
    QVERIFY2(manager->take("save-yourself-done ", client.get()) == "success=1", TRACE);

    manager->send("save both shutdown any");
    QVERIFY2(manager->take("sent interact", client.get()), TRACE);
    QTest::qWait(300); // the warning is up and waits in its own loop
    QCOMPARE(::kill(pid.toInt(), SIGTERM), 0);
    QVERIFY2(client->process().waitForFinished(kWait), TRACE);
    QCOMPARE(client->process().exitCode(), 0);
    QVERIFY2(manager->take("interact-done ") == "cancel-shutdown=1", TRACE);
    QFile settings(home.filePath("config/quorvane/Quorvane.INI"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("[Main]\nMaximize=No\n"));
    manager->send("quit");
    QVERIFY(manager->process().waitForFinished(kWait));
}

QTEST_GUILESS_MAIN(TestLogoffGuard)
#include "tst_logoffguard.moc"
