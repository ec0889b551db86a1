#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view TempInfix = ".tmp-";
constexpr std::size_t TempRandomChars = 6; // the XXXXXX of mkstemp

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The rename is only durable once the directory entry is on disk.
void syncDirectory(const std::string& dir) {
    const Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

} // namespace

FileIdentity identityOf(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::int64_t>(st.st_size);
    id.mtimeSec = st.st_mtim.tv_sec;
    id.mtimeNsec = st.st_mtim.tv_nsec;
    // ctime too: a tool that rewrites a file in place and restores its mtime still moves it.
    id.ctimeSec = st.st_ctim.tv_sec;
    id.ctimeNsec = st.st_ctim.tv_nsec;
    return id;
}

FileContent readWholeFile(const std::string& path) {
    FileContent content;
    // O_NONBLOCK so that a FIFO in the file's place cannot hang us before the check below.
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        content.status = errno == ENOENT ? FileStatus::Missing : FileStatus::Unreadable;
        return content;
    }
    struct stat before {};
    if (::fstat(fd.get(), &before) != 0 || !S_ISREG(before.st_mode)) {
        content.status = FileStatus::Unreadable;
        return content;
    }
    // Read straight into the result, growing it as needed: procedure threads have small
    // stacks, so no large buffer on the stack.
    std::string& bytes = content.bytes;
    std::size_t used = 0;
    bytes.resize(static_cast<std::size_t>(before.st_size) + 1);
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2 + 4096);
        const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            content.status = FileStatus::Unreadable;
            bytes.clear();
            return content;
        }
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    content.status = FileStatus::Ok;
    content.mode = before.st_mode & 07777;
    struct stat after {};
    if (::fstat(fd.get(), &after) == 0 && identityOf(after) == identityOf(before))
        content.identity = identityOf(after);
    return content;
}

bool replaceFile(const std::string& path, std::string_view bytes, mode_t mode,
                 std::optional<FileIdentity>& written) {
    written.reset();
    std::string temp = path;
    temp += TempInfix;
    temp.append(TempRandomChars, 'X');
    const Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    if (::fchmod(fd.get(), mode) != 0 || !writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
        ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    syncDirectory(directoryOf(path));
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0)
        written = identityOf(st);
    return true;
}

void removeStaleTemporaries(const std::string& path) {
    const std::string prefix = baseNameOf(path) + std::string(TempInfix);
    DIR* dir = ::opendir(directoryOf(path).c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + TempRandomChars && name.starts_with(prefix))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace platform
