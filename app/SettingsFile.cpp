#include "app/SettingsFile.h"

#include "platform/ProfileFile.h"
#include "runtime/Definition.h"
#include "runtime/Window.h"

#include <limits>

namespace app {

namespace {

constexpr std::string_view OwnSection = "__Dont_Touch_Me__";
constexpr std::string_view Unknown = "---Unknown---";
constexpr std::string_view NoValueText = "-2147483648";

std::string cut(std::string_view text, std::size_t length) {
    return std::string(text.substr(0, length));
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string sectorKey(std::int32_t i) {
    return "Sectors_" + std::to_string(i);
}

} // namespace

std::string SettingsField(std::string_view text, int k) {
    std::size_t p = 0; // 0-based here
    for (int i = 1; i < k; ++i) {
        const std::size_t comma = text.find(',', p);
        p = comma == std::string_view::npos ? 0 : comma + 1;
    }
    const std::size_t end = text.find(',', p);
    return std::string(
        text.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p));
}

std::int32_t SettingsInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            value = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::string SettingsFile::ReadValue(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) {
    std::lock_guard lock(CRITSECT);
    return platform::readProfileString(section, key, defaultValue, FILENAME,
                                       platform::ProfileBufferSize);
}

void SettingsFile::WriteValue(std::string_view section, std::string_view key,
                              std::string_view value) {
    std::lock_guard lock(CRITSECT);
    platform::writeProfileString(section, key, value.substr(0, platform::ProfileBufferSize - 1),
                                 FILENAME);
}

void SettingsFile::DeleteValue(std::string_view section, std::string_view key) {
    std::lock_guard lock(CRITSECT);
    platform::writeProfileString(section, key, std::nullopt, FILENAME);
}

void SettingsFile::OpenSettings(std::string_view fileName) {
    std::lock_guard lock(CRITSECT);
    FILENAME = cut(fileName, 259);
    SECTORS = std::make_unique<std::vector<SectorEntry>>();
    sectorsCount_ = SettingsInteger(ReadValue(OwnSection, "Sectors", ""));
    const std::int32_t n = std::min(sectorsCount_, MaxSectors);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string t = cut(ReadValue(OwnSection, sectorKey(i), Unknown), 999);
        SECTORS->push_back({cut(SettingsField(t, 1), 99), cut(SettingsField(t, 2), 99),
                            cut(SettingsField(t, 3), 99)});
    }
}

void SettingsFile::CloseSettings() {
    std::lock_guard lock(CRITSECT);
    if (!SECTORS)
        return;
    const auto n = static_cast<std::int32_t>(SECTORS->size());
    // A count above the bound was read only in part: keep it as the file had it.
    const std::int32_t count = sectorsCount_ > MaxSectors ? sectorsCount_ : n;
    WriteValue(OwnSection, "Sectors", std::to_string(count));
    for (std::int32_t i = 1; i <= n; ++i) {
        const SectorEntry& e = (*SECTORS)[static_cast<std::size_t>(i - 1)];
        WriteValue(OwnSection, sectorKey(i), e.FAMILY + "," + e.ITEM + "," + e.TYPE);
    }
    SECTORS.reset();
}

void SettingsFile::SavePlacement(std::string_view procedure, rt::Window& window) {
    PlacementRecord p{rt::NoValue, rt::NoValue, rt::NoValue, rt::NoValue};
    p.MAXIMIZED = window.isMaximized() ? 1 : 0;
    p.MINIMIZED = window.isMinimized() ? 1 : 0;
    if (!p.MINIMIZED && !p.MAXIMIZED) {
        p.X = window.x();
        p.Y = window.y();
        if (window.isResizable()) {
            p.W = window.width();
            p.H = window.height();
        }
    }
    std::lock_guard lock(CRITSECT);
    WriteValue(procedure, "Maximize", p.MAXIMIZED ? "Yes" : "No");
    WriteValue(procedure, "Minimize", p.MINIMIZED ? "Yes" : "No");
    const std::pair<std::string_view, std::int32_t> keys[] = {
        {"XPos", p.X}, {"YPos", p.Y}, {"Width", p.W}, {"Height", p.H}};
    for (const auto& [key, value] : keys) {
        if (value == rt::NoValue)
            DeleteValue(procedure, key);
        else
            WriteValue(procedure, key, std::to_string(value));
    }
}

void SettingsFile::RestorePlacement(std::string_view procedure, rt::Window& window) {
    PlacementRecord p{rt::NoValue, rt::NoValue, rt::NoValue, rt::NoValue};
    {
        std::lock_guard lock(CRITSECT);
        const std::string m = ReadValue(procedure, "Maximize", "");
        const std::string_view maximize = withoutTrailingBlanks(m);
        if (maximize == "No" || maximize == "Yes") {
            p.MAXIMIZED = maximize == "Yes" ? 1 : 0;
            p.MINIMIZED =
                withoutTrailingBlanks(ReadValue(procedure, "Minimize", "")) == "Yes" ? 1 : 0;
            p.X = SettingsInteger(ReadValue(procedure, "XPos", NoValueText));
            p.Y = SettingsInteger(ReadValue(procedure, "YPos", NoValueText));
            p.W = SettingsInteger(ReadValue(procedure, "Width", NoValueText));
            p.H = SettingsInteger(ReadValue(procedure, "Height", NoValueText));
            p.GOT = 1;
        }
    }
    if (!p.GOT)
        return;
    const bool wasMaximized = window.isMaximized();
    if (!p.MAXIMIZED && wasMaximized)
        window.setMaximized(false);
    window.setPosition(p.X, p.Y);
    if (window.isResizable())
        window.setSize(p.W, p.H);
    if (p.MAXIMIZED && !wasMaximized)
        window.setMaximized(true);
    window.setMinimized(p.MINIMIZED != 0);
}

} // namespace app
