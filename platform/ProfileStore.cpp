#include "platform/ProfileStore.h"

#include <new>
#include <utility>

namespace platform {

namespace {

// A program touches a handful of profile files; this only bounds a caller that makes up names.
constexpr std::size_t MaxFiles = 16;

} // namespace

std::optional<ProfileSnapshot> ProfileStore::take(const std::string& path,
                                                  const FileIdentity& current) {
    const std::lock_guard lock(mutex_);
    const auto it = snapshots_.find(path);
    if (it == snapshots_.end())
        return std::nullopt;
    std::optional<ProfileSnapshot> kept;
    if (it->second.identity == current)
        kept.emplace(std::move(it->second));
    snapshots_.erase(it);
    return kept;
}

void ProfileStore::give(const std::string& path, ProfileSnapshot&& snapshot) noexcept {
    const std::lock_guard lock(mutex_);
    try {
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
