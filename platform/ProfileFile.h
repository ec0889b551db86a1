#pragma once

// Quorvane's profile-file layer: the only access to its INI files. It reads and writes
// "name=value" entries in "[section]" blocks the way the Windows profile-file functions do.
// On Windows it is those functions. Elsewhere every change is atomic and durable (lock,
// re-check, write a temporary file, sync, rename) so that a crash or a second running copy
// never loses or truncates what the file holds.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// How long profile calls on this thread wait for another process that holds a file's lock
// before they go on without it (about a second unless set). The GUI thread sets a
// short one: it never stands still for another process.
void setProfileLockPatience(std::chrono::milliseconds patience) noexcept;

// The process is ending: every wait for a profile file's lock ends now, and later ones only try.
// Safe in a signal handler.
void abandonProfileLockWaits() noexcept;

// Reads a profile buffer's worth of text: at most bufferSize - 1 characters come back.
inline constexpr std::size_t ProfileBufferSize = 1024;

// The directory that holds profile files named without a directory:
// $XDG_CONFIG_HOME/quorvane, or ~/.config/quorvane when XDG_CONFIG_HOME is unset or empty.
std::string profileDirectory();

// A name without a directory lies in profileDirectory(); a name with one is used as given.
std::string resolveProfilePath(std::string_view fileName);

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key
// is missing (or the file cannot be read). Cut to bufferSize - 1 characters.
std::string readProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::string_view fileName,
                              std::size_t bufferSize = ProfileBufferSize);

// Sets `key` in `section` to `value`, creating file, section and key as needed; with no value
// the key is removed. Returns false when nothing could be written (or the request cannot be
// represented in the format); a write that changes nothing succeeds and leaves the file alone.
bool writeProfileString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, std::string_view fileName);

inline bool deleteProfileKey(std::string_view section, std::string_view key,
                             std::string_view fileName) {
    return writeProfileString(section, key, std::nullopt, fileName);
}

// Profile calls on one file that belong together. Its reads all see one look at the file (and
// its own writes); its writes reach the file together when it commits, so another process, or
// the next run after a crash, finds all of them or none. Between two running copies the last
// write of each key wins: a commit re-applies only this transaction's own writes over what the
// file holds by then. Where the system's profile functions hold the files, each call goes
// straight to them. No member throws: a file that does not fit in memory reads as unreadable
// (defaults for every key) and takes no writes.
// Waits until what the file holds now is on disk.
void syncProfileFile(std::string_view fileName);

class ProfileTransaction {
public:
    using KeyValue = std::pair<std::string, std::optional<std::string>>;
    // The same, pointing into texts the caller keeps for the call.
    using KeyValueView = std::pair<std::string_view, std::optional<std::string_view>>;

    explicit ProfileTransaction(std::string_view fileName) noexcept;
    ~ProfileTransaction(); // commits
    ProfileTransaction(const ProfileTransaction&) = delete;
    ProfileTransaction& operator=(const ProfileTransaction&) = delete;

    // As readProfileString.
    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue,
                     std::size_t bufferSize = ProfileBufferSize) noexcept;
    // read() of each key in one pass over the section; empty when memory runs out.
    std::vector<std::string> readMany(std::string_view section, std::span<const std::string> keys,
                                      std::string_view defaultValue,
                                      std::size_t bufferSize = ProfileBufferSize) noexcept;

    // Every entry of the section in file order, as key and text (cut as read() cuts it), the
    // texts valid during the call; a key that comes more than once may come each time, and a
    // reader sees the first. False when memory ran out (in `take` too): the file then counts as
    // unreadable.
    bool readSection(std::string_view section,
                     const std::function<void(std::string_view, std::string_view)>& take,
                     std::size_t bufferSize = ProfileBufferSize) noexcept;

    // As writeProfileString, but stored at commit(); false when it cannot be stored at all.
    bool write(std::string_view section, std::string_view key,
               std::optional<std::string_view> value) noexcept;
    // write() of each entry, in one pass over the section.
    bool writeMany(std::string_view section, std::span<const KeyValue> entries) noexcept;
    // writeMany() of entries made elsewhere: a list of 10000 needs no 20000 strings of its own.
    bool writeMany(std::string_view section, std::span<const KeyValueView> entries) noexcept;

    // The commit does not wait for its replacement to reach the disk: every reader sees it at
    // once, and a crash soon after may lose it. For stores whose lost write leaves no worse a
    // state than a crash would; syncProfileFile() makes it durable later. Where the system's
    // profile functions hold the files, the system decides.
    void withoutSync() noexcept;
    // With withoutSync(), for a store whose empty file reads as its defaults and no worse than
    // its old content: the commit does not ask the file system to write the data ahead of the
    // new file's name (ext4 does when a rename replaces a file, and the caller waits for the
    // disk's queue), so a crash soon after may leave the file empty.
    void allowEmptyAfterCrash() noexcept;
    // Whether a commit stored writes without that sync: syncProfileFile() makes them durable.
    bool storedUnsynced() const noexcept { return storedUnsynced_; }

    // True once the file proved unreadable, or too large to hold: it then takes no writes.
    bool unreadable() const noexcept;

    // Stores the writes and ends the transaction (a later call does nothing and succeeds).
    // False when they could not be stored; the file then is as it was.
    bool commit() noexcept;

    struct State;

private:
    std::unique_ptr<State> state_;
    bool storedUnsynced_ = false;
};

} // namespace platform
