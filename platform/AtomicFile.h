#pragma once

// Whole-file reads and durable atomic replacement for the profile layer. A replacement is
// written to a temporary file in the directory of the file it replaces (named
// "<target>.tmp-XXXXXX"), synced, renamed over the target and the directory synced, so a
// reader or a crash sees the old file or the new one, never part of either. The name of the
// temporary is noted in the lock file first, so that the next writer removes exactly what a
// writer that died left behind, and nothing of the user's: a note that names anything but a
// temporary of that pattern beside the file is not followed.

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

// Who owns a file and how it may be used; a replacement keeps them.
struct FileOwnership {
    mode_t mode = 0600;
    uid_t uid = 0;
    gid_t gid = 0;
    bool known = false; // false for a file we create
};

struct FileContent {
    FileStatus status = FileStatus::Missing;
    std::string bytes;
    FileOwnership ownership;
    // Set when the file did not change while it was read.
    std::optional<FileIdentity> identity;
};

// Anything but a regular file (a directory, say) counts as unreadable, and so does a file
// that does not fit in memory.
FileContent readWholeFile(const std::string& path) noexcept;

// The file that `path` names once its symbolic links are followed (it may not exist yet);
// nothing when the links loop or cannot be read.
std::optional<std::string> followLinks(const std::string& path);

// Whether the user may change the existing file `st` describes: its permission bits and the
// system both allow writing it. A read-only file is never replaced behind the user's back.
bool userMayWrite(const std::string& path, const struct stat& st);

// Replaces `target` (no symbolic link) by `bytes` with `ownership`. `journal` is the open lock
// file that every writer of the target holds, or -1 when another process keeps it (a temporary
// of a writer killed then is left behind). On success `written` holds the new file's identity
// (when it could be taken). On failure the old file is untouched and errno says why. Without
// `sync` the replacement is not waited for on disk: readers see it at once, and a crash may
// leave the old file (or, where the file system does not order the rename after the data, an
// empty one). Without `dataFirst` as well (and with the lock held) the replacement is swapped
// in without asking the file system to write its data before the new name: ext4 starts that
// write when a rename replaces a file, and the caller waits for the disk's queue. A crash soon
// after may then leave an empty file.
bool replaceFile(const std::string& target, std::string_view bytes, const FileOwnership& ownership,
                 int journal, std::optional<FileIdentity>& written, bool sync = true,
                 bool dataFirst = true);

// Waits until what `target` holds now, and its directory entry, are on disk.
void syncFile(const std::string& target);

// Rewrites `target` in place, so that the file keeps its inode, and with it its other names, its
// owner and its mode: for a file that a rename would take from them. Not atomic, so only under
// the lock; flushed, and synced unless told otherwise. On failure errno says why (a full disk is
// found before the file changes).
bool rewriteInPlace(const std::string& target, std::string_view bytes,
                    std::optional<FileIdentity>& written, bool sync = true);

// Removes the temporary file of `target` that a writer noted in `journal` and did not finish;
// a note that names anything else is only cleared. Only safe while holding the lock.
void removeStaleTemporary(int journal, const std::string& target);

} // namespace platform
