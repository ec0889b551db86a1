/*
 * Answers a load from a kept parse while a fresh stat() gives the same file identity, and
 * otherwise reads, parses and keeps the file. The mutex guards only the map, so two threads may
 * parse one file at once, and the later store() wins. Replaced documents live on with the readers
 * that share them.
 */
#include "platform/ProfileCache.h"

#include <cerrno>
#include <utility>

namespace platform {

namespace {

// A program touches a handful of profile files; this only bounds a caller that makes up names.
constexpr std::size_t MaxFiles = 64;

} // namespace

ProfileCache::Loaded ProfileCache::load(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Taken before forget(), whose locking and erasing may change errno.
        const bool missing = errno == ENOENT;
        forget(path);
        return {missing ? FileStatus::Missing : FileStatus::Unreadable, nullptr};
    }
    if (!S_ISREG(st.st_mode))
        return {FileStatus::Unreadable, nullptr};
    {
        const std::lock_guard lock(mutex_);
        const auto it = slots_.find(path);
        if (it != slots_.end() && it->second.identity == identityOf(st))
            return {FileStatus::Ok, it->second.document};
    }
    // Parsed outside the lock: other threads keep reading their files meanwhile.
    FileContent content = readWholeFile(path);
    if (content.status != FileStatus::Ok)
        return {content.status, nullptr};
    auto document = std::make_shared<const IniDocument>(IniDocument::parse(content.bytes));
    // Kept under the identity that came with the read, since the file may have been replaced after
    // the stat() above.
    if (content.identity)
        store(path, *content.identity, document);
    return {FileStatus::Ok, std::move(document)};
}

void ProfileCache::store(const std::string& path, const FileIdentity& identity,
                         std::shared_ptr<const IniDocument> document) {
    const std::lock_guard lock(mutex_);
    // A 65th path empties the whole map first; a path already held only has its slot replaced.
    if (slots_.size() >= MaxFiles && !slots_.contains(path))
        slots_.clear();
    slots_.insert_or_assign(path, Slot{identity, std::move(document)});
}

void ProfileCache::forget(const std::string& path) {
    const std::lock_guard lock(mutex_);
    slots_.erase(path);
}

ProfileCache& profileCache() {
    static ProfileCache cache;
    return cache;
}

} // namespace platform
