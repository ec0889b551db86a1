#pragma once

// Window definitions as data: a window is a table of controls in declaration order plus a few
// window properties. Control numbers are positions in that table (from 1); menu entries carry
// their own (negative) numbers. Positions and sizes are dialog units of the window's font.

#include <climits>
#include <cstdint>
#include <span>

namespace rt {

// "No value" for a position or size: applying it leaves that coordinate unchanged.
inline constexpr std::int32_t NoValue = INT32_MIN;
// A width or height of Fit sizes the control to its text.
inline constexpr std::int32_t Fit = -1;
// Owner of a control that stands on the window itself rather than on a tab or sheet.
inline constexpr int OnWindow = 0;

enum class ControlKind : std::uint8_t { None, Sheet, Tab, Text, List, Check, Button };

// Control attribute bits.
namespace Attr {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Flat = 1u << 0;        // no three-dimensional or themed edges
inline constexpr std::uint32_t Transparent = 1u << 1; // no border, no background of its own
} // namespace Attr

struct FontDef {
    const char* family = nullptr; // null: the window's font
    int points = 0;
    int weight = 400;
};

struct ControlDef {
    const char* label;
    ControlKind kind;
    const char* text = ""; // caption; for a list box the entries, separated by '|'
    int owner = OnWindow;  // number of the sheet or tab the control belongs to
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = Fit;
    std::int32_t height = Fit;
    std::uint32_t attributes = Attr::None;
    std::int32_t standardAction = 0;
    FontDef font = {};
    // What screen readers call the control where its own text does not name it (a list box).
    const char* accessibleName = nullptr;
};

enum class MenuKind : std::uint8_t { Command, Menu, Item, Separator };

struct MenuDef {
    MenuKind kind;
    const char* label = "";
    const char* text = "";
    const char* message = ""; // shown in the first status zone while highlighted
    std::int32_t number = 0;
    std::int32_t standardAction = 0;
    int depth = 0; // 0: on the bar; 1: inside the menu above it
};

enum class WindowKind : std::uint8_t { ApplicationFrame, OwnedWindow };

struct WindowDef {
    const char* caption;
    WindowKind kind;
    std::int32_t width; // client area
    std::int32_t height;
    std::int32_t x = NoValue; // NoValue: the default place
    std::int32_t y = NoValue;
    bool resizable = false;
    bool maximizeBox = false;
    bool minimizeBox = false;
    bool immediateEvents = false; // report every move, resize and state change at once
    std::span<const ControlDef> controls = {};
    std::span<const MenuDef> menu = {};
    std::span<const std::int32_t> statusZones = {}; // widths; negative: takes the leftover
};

} // namespace rt
