#pragma once

// Another process that keeps a lock file, as a copy of the program stopped with Ctrl+Z or hung
// in its exit does: flock(1) holding it around a long sleep, in a process group of its own so
// that the sleep goes with it.

#include <QFile>
#include <QProcess>
#include <QString>

#include <chrono>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

class LockHolder {
public:
    explicit LockHolder(const QString& lockPath) : path_(lockPath) {
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        process_.start("flock", {"-x", "-o", lockPath, "sleep", "120"});
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether it holds the lock by now (waits up to five seconds for it).
    bool holding() {
        for (int i = 0; i < 500; ++i) {
            if (process_.state() == QProcess::NotRunning)
                return false;
            const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CLOEXEC);
            if (fd >= 0) {
                const bool kept = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
                ::close(fd);
                if (kept)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void release() {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(-pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(5000);
    }

private:
    QString path_;
    QProcess process_;
};

} // namespace testsupport
