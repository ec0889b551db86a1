// Loaded with LD_PRELOAD, it makes the disk look slow to sync: every fsync() and fdatasync()
// first sleeps $QV_FSYNC_DELAY_MS milliseconds (25 unless set), then does its real work. So a
// start-up or an exit can be timed on such a disk without one (no FUSE, no device mapper).

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

using SyncCall = int (*)(int);

long delayMs() {
    static const long ms = [] {
        const char* text = std::getenv("QV_FSYNC_DELAY_MS");
        return text && *text ? std::strtol(text, nullptr, 10) : 25L;
    }();
    return ms;
}

void waitAsTheDisk() {
    timespec left{delayMs() / 1000, (delayMs() % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int slowed(const char* name, int fd) {
    const int saved = errno;
    waitAsTheDisk();
    errno = saved;
    const auto real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd);
}

} // namespace

extern "C" int fsync(int fd) {
    return slowed("fsync", fd);
}

extern "C" int fdatasync(int fd) {
    return slowed("fdatasync", fd);
}
