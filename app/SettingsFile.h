#pragma once

// The settings file: where each window stood, how large it was and whether it was maximised or
// minimised, one section per window procedure, plus the settings manager's own section. Every
// access is a profile-file call made under the object's recursive lock, and each outermost hold
// of the lock is one transaction on the file: one look at it, and at most one write, when the
// hold ends. So another process, or the next run after a crash, sees a section as it was before
// an operation or after it, never halfway. No operation throws.

#include "app/SectorList.h"
#include "platform/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Window;
}

namespace app {

struct PlacementRecord {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t W;
    std::int32_t H;
    std::uint8_t MAXIMIZED = 0;
    std::uint8_t MINIMIZED = 0;
    std::uint8_t GOT = 0;
};

class SettingsFile {
public:
    // A hand-edited "Sectors" count above this reads only the first MaxSectors entries; the
    // count itself and the entries above it are written back unchanged.
    static constexpr std::int32_t MaxSectors = 10000;
    // The fields' sizes, their terminating zero not counted.
    static constexpr std::size_t FileNameLength = 259;
    static constexpr std::size_t EntryTextLength = 999;
    static constexpr std::size_t FieldLength = SectorList::FieldLength;

    void OpenSettings(std::string_view fileName) noexcept;
    void CloseSettings() noexcept;
    void RestorePlacement(std::string_view procedure, rt::Window& window) noexcept;
    void SavePlacement(std::string_view procedure, rt::Window& window) noexcept;

    std::string ReadValue(std::string_view section, std::string_view key,
                          std::string_view defaultValue) noexcept;
    void WriteValue(std::string_view section, std::string_view key,
                    std::string_view value) noexcept;
    void DeleteValue(std::string_view section, std::string_view key) noexcept;

    // Entries in the settings manager's list; 0 while it has none (before OpenSettings, after
    // CloseSettings).
    std::size_t SectorCount() noexcept {
        std::lock_guard lock(CRITSECT);
        return SECTORS ? SECTORS->size() : 0;
    }

private:
    // Shared by all threads: only the operations above reach them, each under CRITSECT.
    std::string FILENAME;
    std::unique_ptr<SectorList> SECTORS;
    std::recursive_mutex CRITSECT;

    class Hold;
    platform::ProfileTransaction& transaction();
    // Ends the outermost hold's transaction, noting a store made without a sync.
    void commitTransaction() noexcept;

    int holds_ = 0; // of CRITSECT, by the thread that holds it
    std::optional<platform::ProfileTransaction> transaction_; // while held, once used
    std::string sectorsText_; // the count as read, written back as it was when above MaxSectors
    bool listUnread_ = false; // the list could not be read: it is not written back either
    bool unsynced_ = false;   // stored without a sync while the program closed its windows
};

// "Field k of t": the k-th comma-separated field, starting again at the beginning of t when it
// has fewer fields than asked for.
std::string SettingsField(std::string_view text, int k);
// Leading blanks, an optional minus sign and digits; anything else reads as 0.
std::int32_t SettingsInteger(std::string_view text);

} // namespace app
