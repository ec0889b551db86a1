#pragma once

// An exclusive lock between processes, held from construction to destruction: flock() on a
// lock file that stays beside the file it guards. Each lock opens its own descriptor, so two
// threads of one process exclude each other just as two processes do.

#include <string>

namespace platform {

class FileLock {
public:
    // Blocks until the lock is held; creates the lock file (mode 0600) when needed.
    explicit FileLock(const std::string& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // The lock file, open for reading and writing, for notes that only the holder may make.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace platform
