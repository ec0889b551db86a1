#include "platform/AtomicFile.h"

#include "platform/ProfilePaths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/random.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view TempInfix = ".tmp-";
constexpr std::size_t TempRandomChars = 6;
// Room for a few added lines without moving the whole buffer.
constexpr std::size_t ReadSlack = 4096;
// And room for a save to grow the file by an eighth in place: only reserved, so the pages
// beyond what is read are not touched until an edit needs them.
constexpr std::size_t GrowthShare = 8;
constexpr int MaxLinks = 40; // as the kernel's own limit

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

std::string randomSuffix() {
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[TempRandomChars] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        unsigned value = static_cast<unsigned>(::getpid()) * 2654435761u ^
                         static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&random));
        for (unsigned char& c : random)
            c = static_cast<unsigned char>(value >>= 3);
    }
    std::string suffix;
    for (unsigned char c : random)
        suffix += Alphabet[c % (sizeof Alphabet - 1)];
    return suffix;
}

// Without a journal (the lock is kept by someone else, whose note it holds) nothing is noted.
bool note(int journal, std::string_view text) {
    if (journal < 0)
        return true;
    return ::ftruncate(journal, 0) == 0 &&
           (text.empty() ||
            ::pwrite(journal, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
}

// Whether `name` has the form of a temporary file that replaceFile() makes for `target`.
bool isTemporaryOf(const std::string& target, std::string_view name) {
    if (name.size() != target.size() + TempInfix.size() + TempRandomChars ||
        !name.starts_with(target) || name.substr(target.size(), TempInfix.size()) != TempInfix)
        return false;
    const auto alphanumeric = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    const std::string_view random = name.substr(target.size() + TempInfix.size());
    return std::all_of(random.begin(), random.end(), alphanumeric);
}

// Puts `temp` in the place of `target`. Where the old file may simply trade names with the new
// one, it does so (both names are there throughout, as with a rename) and then goes under the
// temporary's name, which the journal still notes; a file system that cannot swap names, or a
// target not there yet, takes the plain rename.
bool putInPlace(const std::string& temp, const std::string& target, bool swap) {
    if (swap &&
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temp.c_str());
        return true;
    }
    return ::rename(temp.c_str(), target.c_str()) == 0;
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

FileContent readWholeFile(const std::string& path) noexcept {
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
    content.status = FileStatus::Unreadable;
    try {
        // Read straight into the result: procedure threads have small stacks.
        std::string& bytes = content.bytes;
        std::size_t used = 0;
        const auto size = static_cast<std::size_t>(before.st_size);
        bytes.reserve(size + size / GrowthShare + ReadSlack);
        bytes.resize(size + ReadSlack);
        for (;;) {
            if (used == bytes.size())
                bytes.resize(bytes.size() * 2);
            const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                std::string().swap(bytes);
                return content;
            }
            used += static_cast<std::size_t>(n);
        }
        bytes.resize(used);
    } catch (const std::bad_alloc&) {
        std::string().swap(content.bytes);
        return content;
    }
    content.status = FileStatus::Ok;
    content.ownership = {static_cast<mode_t>(before.st_mode & 07777), before.st_uid, before.st_gid,
                         true};
    struct stat after {};
    if (::fstat(fd.get(), &after) == 0 && identityOf(after) == identityOf(before))
        content.identity = identityOf(after);
    return content;
}

std::optional<std::string> followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0)
            return errno == ENOENT ? std::optional(current) : std::nullopt;
        if (!S_ISLNK(st.st_mode))
            return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return std::nullopt;
        target.resize(static_cast<std::size_t>(n));
        current = target.front() == '/' ? target : directoryOf(current) + "/" + target;
    }
    return std::nullopt;
}

bool userMayWrite(const std::string& path, const struct stat& st) {
    // Root may write anything: the bits say what the user meant.
    return (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

bool replaceFile(const std::string& target, std::string_view bytes, const FileOwnership& ownership,
                 int journal, std::optional<FileIdentity>& written, bool sync, bool dataFirst) {
    written.reset();
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = target;
        temp += TempInfix;
        temp += randomSuffix();
        // Noted before it exists: a writer killed at any later moment leaves a note of it.
        if (!note(journal, temp + "\n"))
            return false;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    const Fd file(fd);
    if (fd < 0) {
        const int error = errno;
        note(journal, {});
        errno = error;
        return false;
    }
    // The user's file stays the user's when root writes it; others cannot give a file away.
    if (ownership.known && (ownership.uid != ::geteuid() || ownership.gid != ::getegid()))
        (void)!::fchown(fd, ownership.uid, ownership.gid);
    const bool swap = !sync && !dataFirst && journal >= 0;
    if (::fchmod(fd, ownership.mode) != 0 || !writeAll(fd, bytes) || (sync && ::fsync(fd) != 0) ||
        !putInPlace(temp, target, swap)) {
        const int error = errno; // what the caller tells the user
        ::unlink(temp.c_str());
        note(journal, {});
        errno = error;
        return false;
    }
    note(journal, {});
    if (sync)
        syncDirectory(directoryOf(target));
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        written = identityOf(st);
    return true;
}

void syncFile(const std::string& target) {
    {
        const Fd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (fd.get() >= 0)
            ::fsync(fd.get());
    }
    syncDirectory(directoryOf(target));
}

bool rewriteInPlace(const std::string& target, std::string_view bytes,
                    std::optional<FileIdentity>& written, bool sync) {
    written.reset();
    const Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // Room for what grows first, so that a full disk stops us before a byte of the file changes.
    const auto size = static_cast<off_t>(bytes.size());
    if (size > st.st_size && ::fallocate(fd.get(), 0, st.st_size, size - st.st_size) != 0 &&
        errno != EOPNOTSUPP)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd.get(), size) != 0 || (sync && ::fsync(fd.get()) != 0))
        return false;
    if (::fstat(fd.get(), &st) == 0)
        written = identityOf(st);
    return true;
}

void removeStaleTemporary(int journal, const std::string& target) {
    char name[PATH_MAX + 2];
    const ssize_t n = ::pread(journal, name, sizeof name - 1, 0);
    if (n <= 1 || name[n - 1] != '\n')
        return;
    name[n - 1] = '\0';
    // Whatever the lock file says (someone may have written it), only a regular file of our own
    // temporary pattern beside the target goes.
    struct stat st {};
    if (isTemporaryOf(target, std::string_view(name, static_cast<std::size_t>(n - 1))) &&
        ::lstat(name, &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(name);
    note(journal, {});
}

} // namespace platform
