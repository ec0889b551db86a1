/*
 * Defines the events a window's queue carries and the action codes for the standardAction fields
 * of controls and menu entries.
 */
#pragma once

#include <cstdint>

namespace rt {

// None is what a default QueuedEvent holds. The others count up from 1, so one inserted in the
// middle renumbers those after it.
enum class Event : std::int32_t {
    None = 0,
    Accepted,
    NewSelection,
    Selected,
    Rejected,
    AlertKey,
    Completed,
    Notify,
    OpenWindow,
    CloseWindow,
    CloseDown,
    GainFocus,
    LoseFocus,
    Sized,
    Moved,
    Maximized,
    Restored,
    Iconized,
};

inline bool isCloseRequest(Event e) {
    return e == Event::CloseWindow || e == Event::CloseDown;
}

// Standard action codes of menu entries and buttons.
namespace Std {
// No code here is 0, the default of standardAction, so a control or entry that sets none matches
// none of them.
inline constexpr int WindowList = 1;
inline constexpr int TileVertical = 2;
inline constexpr int Cascade = 3;
inline constexpr int ArrangeIcons = 4;
inline constexpr int HelpContents = 5;
inline constexpr int HelpOnHelp = 6;
inline constexpr int HelpSearch = 7;
inline constexpr int HelpContext = 8;
inline constexpr int Cut = 10;
inline constexpr int Copy = 11;
inline constexpr int Paste = 12;
inline constexpr int Clear = 13;
inline constexpr int Undo = 14;
inline constexpr int Close = 15;
inline constexpr int PrintSetup = 16;
inline constexpr int TileHorizontal = 17;
inline constexpr int Tile = 18;
} // namespace Std

} // namespace rt
