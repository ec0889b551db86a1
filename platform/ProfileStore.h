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

namespace platform {

struct ProfileSnapshot {
    FileIdentity identity;
    FileOwnership ownership;
    IniDocument document;
};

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
