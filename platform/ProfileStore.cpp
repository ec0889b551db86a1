/*
 * Keeps parsed profile files by path between transactions. A snapshot is first tied to its file by
 * holdFile, then stored with give, and take hands it out again only if the file's identity still
 * matches. One mutex guards the map alone: a snapshot that was taken out has left it and belongs
 * to the caller.
 */
#include "platform/ProfileStore.h"

#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A program touches a handful of profile files; this only bounds a caller that makes up names.
constexpr std::size_t MaxFiles = 16;

} // namespace

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void HeldFile::reset() noexcept {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

bool holdFile(const std::string& path, ProfileSnapshot& snapshot) noexcept {
    if (snapshot.file.held())
        return true;
    // O_NONBLOCK keeps the open from hanging if a FIFO now stands at the path.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    HeldFile file(fd);
    struct stat st {};
    // The identity is read from the open descriptor, not the path, so the file compared is the
    // very one held. On a mismatch the local HeldFile closes it.
    if (fd < 0 || ::fstat(fd, &st) != 0 || identityOf(st) != snapshot.identity)
        return false;
    snapshot.file = std::move(file);
    return true;
}

std::optional<ProfileSnapshot> ProfileStore::take(const std::string& path,
                                                  const FileIdentity& current) {
    const std::lock_guard lock(mutex_);
    const auto it = snapshots_.find(path);
    if (it == snapshots_.end())
        return std::nullopt;
    std::optional<ProfileSnapshot> kept;
    if (it->second.identity == current)
        kept.emplace(std::move(it->second));
    // Erased on a mismatch too: a stale snapshot is dropped, and its descriptor closed with it.
    snapshots_.erase(it);
    return kept;
}

void ProfileStore::give(const std::string& path, ProfileSnapshot&& snapshot) noexcept {
    const std::lock_guard lock(mutex_);
    try {
        // A 17th path empties the whole store before it goes in; a path already present just
        // replaces its own entry.
        if (snapshots_.size() >= MaxFiles && !snapshots_.contains(path))
            snapshots_.clear();
        snapshots_.insert_or_assign(path, std::move(snapshot));
    } catch (const std::bad_alloc&) {
        // Not kept: the next transaction reads the file again.
    }
}

ProfileStore& profileStore() {
    static ProfileStore store;
    return store;
}

} // namespace platform
