#pragma once

// The settings file: where each window stood, how large it was and whether it was maximised or
// minimised, one section per window procedure, plus the settings manager's own section. Every
// access is a single profile-file call made under the object's recursive lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Window;
}

namespace app {

struct SectorEntry {
    std::string FAMILY;
    std::string ITEM;
    std::string TYPE;
};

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
    std::string FILENAME;
    std::unique_ptr<std::vector<SectorEntry>> SECTORS;
    std::recursive_mutex CRITSECT;

    // A hand-edited "Sectors" count above this reads only the first MaxSectors entries; the
    // count itself and the entries above it are written back unchanged.
    static constexpr std::int32_t MaxSectors = 10000;

    void OpenSettings(std::string_view fileName);
    void CloseSettings();
    void RestorePlacement(std::string_view procedure, rt::Window& window);
    void SavePlacement(std::string_view procedure, rt::Window& window);

    std::string ReadValue(std::string_view section, std::string_view key,
                          std::string_view defaultValue);
    void WriteValue(std::string_view section, std::string_view key, std::string_view value);
    void DeleteValue(std::string_view section, std::string_view key);

private:
    std::int32_t sectorsCount_ = 0; // the count as read, kept when above MaxSectors
};

// "Field k of t": the k-th comma-separated field, starting again at the beginning of t when it
// has fewer fields than asked for.
std::string SettingsField(std::string_view text, int k);
// Leading blanks, an optional minus sign and digits; anything else reads as 0.
std::int32_t SettingsInteger(std::string_view text);

} // namespace app
