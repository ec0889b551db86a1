#include "windows/CallingProcedures.h"

#include "runtime/Event.h"
#include "windows/ActionList.h"

namespace windows {

namespace {

using rt::ControlDef;
using rt::Fit;
using rt::OnWindow;
using K = rt::ControlKind;

// clang-format off
constexpr ControlDef Controls[] = {
    // label        kind       text                                                         owner     x    y    width height
    {"?SHEET1",   K::Sheet,  "",                                                          OnWindow, 66,  10,  190, 184},
    {"?TAB1",     K::Tab,    "Tab 1",                                                     ActionSheet},
    {"?STRING4",  K::Text,   "This is tab 1",                                             2,        121, 65,  Fit, Fit},
    {"?TAB2",     K::Tab,    "Tab 2",                                                     ActionSheet},
    {"?STRING3",  K::Text,   "You are on tab 2",                                          4,        113, 62,  Fit, Fit},
    {"?TAB3",     K::Tab,    "Tab 3",                                                     ActionSheet},
    {"?STRING2",  K::Text,   "You are on tab 3",                                          6,        111, 66,  Fit, Fit},
    {"?TAB4",     K::Tab,    "Tab 4",                                                     ActionSheet},
    {"?STRING1",  K::Text,   "You are on tab 4",                                          8,        108, 74,  Fit, Fit},
    {"?LIST1",    K::List,   " Applications| Projects| Imports| Project Subsets",         OnWindow, 3,   33,  60,  48,
     rt::Attr::None, 0, {}, "Tabs"},
    {"?LIST2",    K::List,   " Configure QVR| Empty Log| View Log| Print Log| Start Korvex", OnWindow, 3, 96,  60,  48,
     rt::Attr::None, 0, {}, "Actions"},
    {"?BUTTON1",  K::Button, "&Close",                                                    OnWindow, 10,  178, 45,  14,
     rt::Attr::None, rt::Std::Close},
};
// clang-format on

constexpr rt::WindowDef Definition{
    .caption = "Call procedures",
    .kind = rt::WindowKind::OwnedWindow,
    .width = 260,
    .height = 203,
    .controls = Controls,
};

} // namespace

const rt::WindowDef& CallingProceduresDefinition() {
    return Definition;
}

void CallingProcedures() {
    RunActionListWindow(Definition, "CallingProcedures");
}

} // namespace windows
