#pragma once

// Where the system's profile functions hold the files: one transaction at a time on a file,
// across processes, through a named mutex derived from the file's full path. Each call of those
// functions is a read-modify-write of the whole file, so two running copies that write at once
// would otherwise lose each other's keys.

#include <string>

namespace platform {

class ProfileMutex {
public:
    // Blocks until the file's mutex is held. A holder that ended without releasing it leaves
    // it to us; one that cannot be made leaves this unheld and the writes unguarded.
    explicit ProfileMutex(const std::string& path);
    ~ProfileMutex();
    ProfileMutex(const ProfileMutex&) = delete;
    ProfileMutex& operator=(const ProfileMutex&) = delete;

private:
    void* handle_ = nullptr;
};

} // namespace platform
