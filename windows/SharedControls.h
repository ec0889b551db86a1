#pragma once

// What the demonstration windows' tables share: the sheet of four tabs, each tab with its one
// text, the list beside it that chooses the tab, and the Close button. A window's table starts
// with the sheet and the list: rt::controlTable(FourTabSheet, TabsList(...), ...).

#include "runtime/Definition.h"
#include "runtime/Event.h"

namespace windows {

// clang-format off
inline constexpr rt::ControlDef FourTabSheet[] = {
    // label        kind                  text                owner          x    y    width     height
    {"?SHEET1",   rt::ControlKind::Sheet, "",                 rt::OnWindow,  66,  10,  190,      184},
    {"?TAB1",     rt::ControlKind::Tab,   "Tab 1",            "?SHEET1"},
    {"?STRING4",  rt::ControlKind::Text,  "This is tab 1",    "?TAB1",       121, 65,  rt::Fit,  rt::Fit},
    {"?TAB2",     rt::ControlKind::Tab,   "Tab 2",            "?SHEET1"},
    {"?STRING3",  rt::ControlKind::Text,  "You are on tab 2", "?TAB2",       113, 62,  rt::Fit,  rt::Fit},
    {"?TAB3",     rt::ControlKind::Tab,   "Tab 3",            "?SHEET1"},
    {"?STRING2",  rt::ControlKind::Text,  "You are on tab 3", "?TAB3",       111, 66,  rt::Fit,  rt::Fit},
    {"?TAB4",     rt::ControlKind::Tab,   "Tab 4",            "?SHEET1"},
    {"?STRING1",  rt::ControlKind::Text,  "You are on tab 4", "?TAB4",       108, 74,  rt::Fit,  rt::Fit},
};
// clang-format on

// The list that chooses the tab, beside the sheet in every window; `attributes` give its look.
constexpr rt::ControlDef TabsList(std::uint32_t attributes) {
    return {.label = "?LIST1",
            .kind = rt::ControlKind::List,
            .text = " Applications| Projects| Imports| Project Subsets",
            .x = 3,
            .y = 33,
            .width = 60,
            .height = 48,
            .attributes = attributes,
            .accessibleName = "Tabs"};
}

inline constexpr rt::ControlDef CloseButton{.label = "?BUTTON1",
                                            .kind = rt::ControlKind::Button,
                                            .text = "&Close",
                                            .x = 10,
                                            .y = 178,
                                            .width = 45,
                                            .height = 14,
                                            .standardAction = rt::Std::Close};

} // namespace windows
