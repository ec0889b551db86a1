#pragma once

// Parsed profile files kept between transactions, so that a transaction on a file that has not
// changed costs one stat() instead of a read and a parse. A transaction takes the snapshot out
// and gives it back when it ends, so no two transactions ever edit one snapshot.

#include "platform/AtomicFile.h"
#include "platform/IniDocument.h"

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform {

// The file a snapshot was taken from, kept open: while it is, its inode number cannot go to a
// file that replaces it, so a replacement always shows in the inode, even one of the same size
// made within the same tick of a coarse file system clock.
class HeldFile {
public:
    HeldFile() = default;
    explicit HeldFile(int fd) noexcept : fd_(fd) {}
    HeldFile(HeldFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    HeldFile& operator=(HeldFile&& other) noexcept;
    ~HeldFile() { reset(); }

    bool held() const { return fd_ >= 0; }
    void reset() noexcept;

private:
    int fd_ = -1;
};

struct ProfileSnapshot {
    FileIdentity identity;
    FileOwnership ownership;
    IniDocument document;
    HeldFile file; // the file `identity` describes, once the snapshot is kept
};

// Opens `path` for `snapshot` when it is still the file the snapshot describes.
bool holdFile(const std::string& path, ProfileSnapshot& snapshot) noexcept;

class ProfileStore {
public:
    // The kept snapshot of `path` if it is still what the file holds.
    std::optional<ProfileSnapshot> take(const std::string& path, const FileIdentity& current);
    void give(const std::string& path, ProfileSnapshot&& snapshot) noexcept;

private:
    std::mutex mutex_;
    std::unordered_map<std::string, ProfileSnapshot> snapshots_;
};

ProfileStore& profileStore();

} // namespace platform
