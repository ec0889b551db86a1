#include "platform/FileLock.h"

#include "platform/ProfileNotice.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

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

} // namespace

// The turn of this process's threads at one lock file, kept for the process's life (it touches
// a handful).
struct FileLock::Turn {
    std::mutex mutex;
    // Guarded by the mutex.
    bool yieldNext = false;   // another process waits: it goes first
    bool waiterStuck = false; // the waiter let its moment pass (stopped?): it gets no more
};

namespace {

FileLock::Turn& turnOf(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<FileLock::Turn>> turns;
    const std::lock_guard lock(mutex);
    std::unique_ptr<FileLock::Turn>& turn = turns[path];
    if (!turn)
        turn = std::make_unique<FileLock::Turn>();
    return *turn;
}

// A waiter's mark: a shared lock of the lock file's first byte, apart from flock()'s lock (on
// a network file system, where flock() locks bytes, it is not made).
void mark(int fd, short type) {
    struct flock byte {};
    byte.l_type = type;
    byte.l_whence = SEEK_SET;
    byte.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &byte);
}

// Whether another open of the lock file has a waiter's mark.
bool waiterMarked(int fd) {
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &byte) == 0 && byte.l_type != F_UNLCK && byte.l_pid == -1;
}

// How long a holder that saw a waiter leaves the lock to it before it takes it again: long
// enough for a waiter on a loaded machine to be scheduled, short for a waiter that was stopped.
constexpr std::chrono::milliseconds WaiterFirst{100};

enum class Holder { Working, Idle, Gone };

// The state letter of one thread's stat line ("1234 (name) S ..."), or 0.
char stateOf(const std::string& statPath) {
    std::ifstream file(statPath);
    const std::string stat((std::istreambuf_iterator<char>(file)), {});
    const auto end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? 0 : stat[end + 2];
}

// What the process holding the lock on `fd`'s file is doing: at work (a thread of it running,
// or waiting on its disk for a save's sync: the thread that saves need not be its first), idle,
// or gone (none listed: it let go a moment ago). A live copy on a busy machine can hold the lock
// past the wait; only a holder that sleeps, is stopped or cannot be seen counts as keeping it.
Holder holderOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Holder::Idle;
    std::ostringstream id;
    id << std::hex << std::setfill('0') << std::setw(2) << major(st.st_dev) << ':' << std::setw(2)
       << minor(st.st_dev) << ':' << std::dec << st.st_ino;
    std::ifstream locks("/proc/locks");
    if (!locks)
        return Holder::Idle;
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; a waiter's line has "->".
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        if (!(fields >> number >> kind) || kind != "FLOCK" ||
            !(fields >> mode >> access >> pid >> file) || file != id.str())
            continue;
        if (pid == "0")
            return Holder::Idle; // not among the processes we can see
        const std::string tasks = "/proc/" + pid + "/task";
        const std::unique_ptr<DIR, int (*)(DIR*)> threads(::opendir(tasks.c_str()), &::closedir);
        if (!threads)
            return Holder::Gone; // it has ended
        Holder holder = Holder::Gone;
        while (const dirent* thread = ::readdir(threads.get())) {
            if (thread->d_name[0] == '.')
                continue;
            const char state = stateOf(tasks + '/' + thread->d_name + "/stat");
            if (state == 'R' || state == 'D')
                return Holder::Working;
            if (state != 0)
                holder = Holder::Idle;
        }
        return holder;
    }
    return Holder::Gone;
}

// Wakes a wait when the lock file is closed somewhere, which is when a holder lets go. Without
// it (no inotify to spare, or a holder on another machine) the slices still poll.
class ReleaseWatch {
public:
    explicit ReleaseWatch(const std::string& path)
        : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_CLOSE | IN_DONT_FOLLOW) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ReleaseWatch() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReleaseWatch(const ReleaseWatch&) = delete;
    ReleaseWatch& operator=(const ReleaseWatch&) = delete;

    // Waits up to `slice` for a close; a signal only ends the wait early.
    void wait(std::chrono::milliseconds slice) {
        if (fd_ < 0) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(slice).count();
            timespec t{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            ::nanosleep(&t, nullptr);
            return;
        }
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, int(slice.count())) > 0) {
            alignas(inotify_event) char events[4096];
            while (::read(fd_, events, sizeof events) > 0) {
            }
        }
    }

private:
    int fd_;
};

} // namespace

FileLock::FileLock(const std::string& lockPath, std::chrono::milliseconds patience) {
    try {
        turn_ = &turnOf(lockPath);
        ours_ = std::unique_lock(turn_->mutex);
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
    if (!onlyTry && patience >= FullLockWait && std::exchange(turn_->yieldNext, false)) {
        // A copy that saves back to back would otherwise take the lock again before a waiter
        // wakes; its mark goes once it has the lock (or has given up). A short wait (the GUI
        // thread's) gives no turn away: it never stands still for another process.
        const auto end = std::chrono::steady_clock::now() + WaiterFirst;
        bool marked = waiterMarked(fd);
        while (marked && !abandoned && std::chrono::steady_clock::now() < end) {
            timespec t{0, 1000000};
            ::nanosleep(&t, nullptr);
            marked = waiterMarked(fd);
        }
        // A copy stopped (Ctrl+Z) while it waited keeps its mark: giving it a moment before
        // every save would hold each of them up for as long as it stays stopped.
        turn_->waiterStuck = marked;
    }
    const auto start = std::chrono::steady_clock::now();
    auto deadline = start + patience;
    std::optional<ReleaseWatch> watch;
    // Slices that grow from 1 ms: a holder that is only saving is met at once, and a waiting
    // thread costs next to nothing.
    std::chrono::milliseconds slice(1);
    // Looks at a holder that had let go by then, before the wait counts as run out: bounded,
    // for a holder that /proc/locks never shows.
    int gone = 0;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (watch)
                mark(fd, F_UNLCK);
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
        if (!onlyTry && !watch) {
            // Watched from before the next try, so that no release goes unseen; marked, so that
            // a holder of ours lets us in.
            watch.emplace(lockPath);
            mark(fd, F_RDLCK);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!onlyTry && !abandoned && now >= deadline && patience >= FullLockWait &&
            now < start + WorkingHolderWait) {
            const Holder holder = holderOf(fd);
            if (holder == Holder::Gone && ++gone <= 100)
                continue; // it was free a moment ago: try again at once
            if (holder == Holder::Working)
                deadline = now + slice;
        }
        if (onlyTry || abandoned || now >= deadline) {
            // Our own threads still take turns while we go on without the lock file.
            busy_ = true;
            noteBusy(lockPath, !onlyTry && patience >= FullLockWait);
            ::close(fd);
            return;
        }
        watch->wait(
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

void FileLock::yieldIfWaitedFor() noexcept {
    if (fd_ < 0)
        return;
    if (!waiterMarked(fd_))
        turn_->waiterStuck = false;
    else if (!turn_->waiterStuck)
        turn_->yieldNext = true;
}

void abandonLockWaits() noexcept {
    abandoned = true;
}

} // namespace platform
