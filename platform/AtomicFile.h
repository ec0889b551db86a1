#pragma once

// Whole-file reads and atomic replacement for the profile layer. A replacement is written to
// a temporary file beside the target (named "<target>.tmp-XXXXXX"), synced and renamed over
// the target, so a reader or a crash sees the old file or the new one, never part of either.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace platform {

// What tells one content of a path from another without reading it.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identityOf(const struct stat& st);

enum class FileStatus { Ok, Missing, Unreadable };

struct FileContent {
    FileStatus status = FileStatus::Missing;
    std::string bytes;
    mode_t mode = 0;
    // Set when the file did not change while it was read.
    std::optional<FileIdentity> identity;
};

// Anything but a regular file (a directory, say) counts as unreadable.
FileContent readWholeFile(const std::string& path);

// Replaces `path` by `bytes` with permissions `mode`. On success `written` holds the new
// file's identity (when it could be taken). On failure the old file is untouched.
bool replaceFile(const std::string& path, std::string_view bytes, mode_t mode,
                 std::optional<FileIdentity>& written);

// Deletes temporary files that writers of `path` left behind when they died mid-write. Only
// safe while holding the lock that every writer of `path` takes.
void removeStaleTemporaries(const std::string& path);

} // namespace platform
