#pragma once

// Parsed profile files, kept while the file on disk is the one that was parsed, so that a run
// of reads costs one stat() each instead of one parse each. Shared by all threads.

#include "platform/AtomicFile.h"
#include "platform/IniDocument.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform {

class ProfileCache {
public:
    struct Loaded {
        FileStatus status = FileStatus::Missing;
        std::shared_ptr<const IniDocument> document; // set when status is Ok
    };

    // The current content of `path`, parsed again only when it changed on disk.
    Loaded load(const std::string& path);

    // Records what a write of ours just put on disk.
    void store(const std::string& path, const FileIdentity& identity,
               std::shared_ptr<const IniDocument> document);
    void forget(const std::string& path);

private:
    struct Slot {
        FileIdentity identity;
        std::shared_ptr<const IniDocument> document;
    };

    std::mutex mutex_;
    std::unordered_map<std::string, Slot> slots_;
};

ProfileCache& profileCache();

} // namespace platform
