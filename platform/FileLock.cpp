#include "platform/FileLock.h"

#include "platform/ProfileNotice.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Whether the process holding the lock on `fd`'s file is at work: running, or waiting on its disk
// (a save's sync). A live copy on a busy machine can hold the lock past the wait; only a holder
// that sleeps, is stopped or cannot be seen counts as keeping it.
bool holderIsWorking(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    std::ostringstream id;
    id << std::hex << std::setfill('0') << std::setw(2) << major(st.st_dev) << ':' << std::setw(2)
       << minor(st.st_dev) << ':' << std::dec << st.st_ino;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; a waiter's line has "->".
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        if (!(fields >> number >> kind) || kind != "FLOCK" ||
            !(fields >> mode >> access >> pid >> file) || file != id.str())
            continue;
        std::ifstream statFile("/proc/" + pid + "/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), {});
        const auto end = stat.rfind(')');
        if (end == std::string::npos || end + 2 >= stat.size())
            return false;
        const char state = stat[end + 2];
        return state == 'R' || state == 'D';
    }
    return false;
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
    const auto start = std::chrono::steady_clock::now();
    auto deadline = start + patience;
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
        if (!onlyTry && !abandoned && now >= deadline && patience >= FullLockWait &&
            now < start + WorkingHolderWait && holderIsWorking(fd))
            deadline = now + slice;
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
