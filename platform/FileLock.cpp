#include "platform/FileLock.h"

#include "platform/ProfileNotice.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> abandoned = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The lock files whose last wait ran out.
struct Stuck {
    std::mutex mutex;
    std::set<std::string> paths;
};

Stuck& stuck() {
    static Stuck s;
    return s;
}

bool isStuck(const std::string& path) {
    Stuck& s = stuck();
    const std::lock_guard lock(s.mutex);
    return s.paths.contains(path);
}

// After a wait that ran out; `remember` when it was a full one, not a short try.
void noteBusy(const std::string& path, bool remember) noexcept {
    {
        Stuck& s = stuck();
        const std::lock_guard lock(s.mutex);
        try {
            if (remember)
                s.paths.insert(path);
        } catch (const std::bad_alloc&) {
        }
    }
    try {
        noticeOnce("lock", path,
                   path + " is kept by another process (a copy stopped or hung?); going on "
                          "without it");
    } catch (const std::bad_alloc&) {
    }
}

void noteHeld(const std::string& path) noexcept {
    Stuck& s = stuck();
    const std::lock_guard lock(s.mutex);
    s.paths.erase(path);
}

// One mutex per lock file, kept for the process's life (it touches a handful).
std::mutex& turnOf(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<std::mutex>> turns;
    const std::lock_guard lock(mutex);
    std::unique_ptr<std::mutex>& turn = turns[path];
    if (!turn)
        turn = std::make_unique<std::mutex>();
    return *turn;
}

void pause(std::chrono::milliseconds slice) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(slice).count();
    timespec t{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    ::nanosleep(&t, nullptr); // a signal only ends the slice early
}

} // namespace

FileLock::FileLock(const std::string& lockPath, std::chrono::milliseconds patience) {
    try {
        ours_ = std::unique_lock(turnOf(lockPath));
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
        return;
    }
    // The lock file takes notes (it is truncated and written): never through a link to a file
    // of someone's, nor one with a second name.
    const int fd = ::open(lockPath.c_str(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
        ::close(fd);
        error_ = S_ISREG(st.st_mode) ? EMLINK : EINVAL;
        ours_ = {};
        return;
    }
    if (fd < 0) {
        error_ = errno;
        ours_ = {};
        return;
    }
    const bool onlyTry = abandoned || isStuck(lockPath);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Slices that grow from 1 ms: a holder that is only saving is met at once, and a waiting
    // thread costs next to nothing.
    std::chrono::milliseconds slice(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            noteHeld(lockPath);
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            error_ = errno;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (onlyTry || abandoned || now >= deadline) {
            // Our own threads still take turns while we go on without the lock file.
            busy_ = true;
            noteBusy(lockPath, !onlyTry && patience >= FullLockWait);
            ::close(fd);
            return;
        }
        pause(
            std::min(slice, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                std::chrono::milliseconds(1)));
        slice = std::min(slice * 2, std::chrono::milliseconds(20));
    }
    ::close(fd);
    ours_ = {};
}

FileLock::~FileLock() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

void abandonLockWaits() noexcept {
    abandoned = true;
}

} // namespace platform
