#pragma once

// Window definitions as data: a window is a table of controls in declaration order plus a few
// window properties. Control numbers are positions in that table (from 1); a labelled menu
// entry's number is -1 for the first, -2 for the next and so on. Code names a control or an
// entry by its label through the lookups below, checked when it compiles, never by a number
// counted by hand. Positions and sizes are dialog units of the window's font.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace rt {

// "No value" for a position or size: applying it leaves that coordinate unchanged.
inline constexpr std::int32_t NoValue = INT32_MIN;
// A width or height of Fit sizes the control to its text.
inline constexpr std::int32_t Fit = -1;
// Owner of a control that stands on the window itself rather than on a tab or sheet.
inline constexpr const char* OnWindow = nullptr;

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
    const char* text = "";        // caption; for a list box the entries, separated by '|'
    const char* owner = OnWindow; // label of the sheet or tab the control belongs to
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

// The number of the control labelled `label`, 0 when the table has none.
constexpr int controlNumber(std::span<const ControlDef> controls, std::string_view label) {
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].label && label == controls[i].label)
            return static_cast<int>(i) + 1;
    return 0;
}

// The number of the menu entry at `index`: labelled entries count down from -1 in table order,
// an entry without a label (a separator, a menu nobody names) has none (0).
constexpr int menuNumber(std::span<const MenuDef> menu, std::size_t index) {
    if (index >= menu.size() || !menu[index].label || !*menu[index].label)
        return 0;
    int number = 0;
    for (std::size_t i = 0; i <= index; ++i)
        if (menu[i].label && *menu[i].label)
            --number;
    return number;
}

// A control of a known kind, by its number. Converts to the number, so that it compares with
// the fields of events and goes wherever a control number does.
template <ControlKind Kind> struct ControlId {
    int number = 0;
    constexpr operator int() const { return number; }
};
using SheetId = ControlId<ControlKind::Sheet>;
using TabId = ControlId<ControlKind::Tab>;
using TextId = ControlId<ControlKind::Text>;
using ListId = ControlId<ControlKind::List>;
using CheckId = ControlId<ControlKind::Check>;
using ButtonId = ControlId<ControlKind::Button>;

namespace detail {
// Never defined: a lookup that reaches one of these does not compile, and the error names it.
void noControlHasThisLabel();
void twoControlsHaveThisLabel();
void theControlIsOfAnotherKind();
void noMenuEntryHasThisLabel();
void twoMenuEntriesHaveThisLabel();
void anOwnerIsNoEarlierSheetOrTab();

template <class T> struct PartSize;
template <> struct PartSize<ControlDef> : std::integral_constant<std::size_t, 1> {};
template <std::size_t N> struct PartSize<ControlDef[N]> : std::integral_constant<std::size_t, N> {};
template <std::size_t N>
struct PartSize<std::array<ControlDef, N>> : std::integral_constant<std::size_t, N> {};

template <class Table> constexpr void append(Table& table, std::size_t& next, const ControlDef& c) {
    table[next++] = c;
}
template <class Table, class Part>
constexpr void append(Table& table, std::size_t& next, const Part& part) {
    for (const ControlDef& c : part)
        table[next++] = c;
}
} // namespace detail

// The control labelled `label`, which must be of kind `Kind`: constexpr ListId List1 =
// rt::control<ControlKind::List>(Controls, "?LIST1"). A label the table lacks or holds twice,
// or a control of another kind, fails to compile.
template <ControlKind Kind>
consteval ControlId<Kind> control(std::span<const ControlDef> controls, std::string_view label) {
    const int number = controlNumber(controls, label);
    if (number == 0)
        detail::noControlHasThisLabel();
    if (controlNumber(controls.subspan(static_cast<std::size_t>(number)), label) != 0)
        detail::twoControlsHaveThisLabel();
    if (controls[static_cast<std::size_t>(number) - 1].kind != Kind)
        detail::theControlIsOfAnotherKind();
    return {number};
}

// The number of the menu entry labelled `label`; a label the menu lacks or holds twice fails
// to compile.
consteval int menuEntry(std::span<const MenuDef> menu, std::string_view label) {
    int found = 0;
    for (std::size_t i = 0; i < menu.size(); ++i)
        if (menu[i].label && label == menu[i].label) {
            if (found != 0)
                detail::twoMenuEntriesHaveThisLabel();
            found = menuNumber(menu, i);
        }
    if (found == 0)
        detail::noMenuEntryHasThisLabel();
    return found;
}

// A window's table of controls made of parts in order: tables (a shared sheet, the window's
// own controls) and single controls. It fails to compile when a label stands twice or an owner
// is not a sheet (for a tab) or a tab or sheet defined before the control.
template <class... Parts> consteval auto controlTable(const Parts&... parts) {
    std::array<ControlDef, (detail::PartSize<Parts>::value + ...)> table{};
    std::size_t next = 0;
    (detail::append(table, next, parts), ...);
    const std::span<const ControlDef> all(table);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (controlNumber(all.subspan(i + 1), table[i].label) != 0)
            detail::twoControlsHaveThisLabel();
        if (table[i].owner == OnWindow)
            continue;
        const int owner = controlNumber(all.first(i), table[i].owner);
        const ControlKind kind =
            owner == 0 ? ControlKind::None : table[static_cast<std::size_t>(owner) - 1].kind;
        const bool fits = table[i].kind == ControlKind::Tab
                              ? kind == ControlKind::Sheet
                              : (kind == ControlKind::Tab || kind == ControlKind::Sheet);
        if (!fits)
            detail::anOwnerIsNoEarlierSheetOrTab();
    }
    return table;
}

} // namespace rt
