#pragma once

// An exclusive lock between processes, held from construction to destruction: flock() on a
// lock file that stays beside the file it guards. Threads of one process take turns first on a
// mutex of that file, for as long as it takes: they all make progress.
//
// A waiter is woken as the holder lets go, and a holder of ours that changed the file while
// another process waited lets that one go first: a copy that saves back to back does not starve
// the others. Another process is waited for only so long: a copy stopped with Ctrl+Z, hung in its
// exit or on a network file system would otherwise hold this one for as long as it holds the lock;
// a holder seen at work (a live copy on a busy machine) is given longer. Once a wait has run out,
// later locks of that file only try, until one gets it again.

#include <chrono>
#include <mutex>
#include <string>

namespace platform {

// A wait this long that runs out marks the lock as kept by someone who will not let go soon.
inline constexpr std::chrono::milliseconds FullLockWait{1000};
// How long a full wait goes on while the holder is seen at work (running or syncing): a live
// copy on a loaded machine, not a stuck one.
inline constexpr std::chrono::milliseconds WorkingHolderWait{5000};

class FileLock {
public:
    // Waits up to `patience` for the lock (FullLockWait or more to mark it as kept when it runs
    // out); creates the lock file (mode 0600) when needed.
    FileLock(const std::string& lockPath, std::chrono::milliseconds patience);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Not held because another process kept it past the wait (not for want of a lock file);
    // this process's own turn is held all the same.
    bool busy() const { return busy_; }
    // Why the lock file could not be opened (an errno), when it could not.
    int error() const { return error_; }
    // The lock file, open for reading and writing, for notes that only the holder may make.
    int descriptor() const { return fd_; }

    // After a change made under the lock: when another process waits for it, this process's
    // next full wait (FullLockWait or more) for the file lets it go first, for a moment, rather
    // than take the lock again at once; a waiter that let its moment pass gets no more until it
    // has gone.
    void yieldIfWaitedFor() noexcept;

    struct Turn;

private:
    Turn* turn_ = nullptr;
    std::unique_lock<std::mutex> ours_;
    int fd_ = -1;
    bool busy_ = false;
    int error_ = 0;
};

// Ends every wait for a lock at once and makes later locks only try: the process is ending.
// Safe in a signal handler.
void abandonLockWaits() noexcept;

} // namespace platform
