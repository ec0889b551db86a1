/*
 * Assembles one window's control table at compile time from shared pieces plus a single text of
 * its own, then hands it to the shared action list runner.
 */
#include "windows/Prettier.h"

#include "windows/ActionList.h"
#include "windows/SharedControls.h"

namespace windows {

namespace {

using K = rt::ControlKind;
using rt::Fit;
using rt::OnWindow;
// Both lists take this same value, so a change here alters them together.
constexpr std::uint32_t FlatTransparent = rt::Attr::Flat | rt::Attr::Transparent;

// clang-format off
constexpr rt::ControlDef OwnControls[] = {
    // label        kind       text                              owner     x    y    width height
    {"?STRING5",  K::Text,   "Lists are flat and transparent", OnWindow, 99,  117, Fit, Fit},
};
// clang-format on

constexpr auto Controls = rt::controlTable(FourTabSheet, TabsList(FlatTransparent),
                                           ActionsList(FlatTransparent), OwnControls, CloseButton);

constexpr rt::WindowDef Definition{
    .caption = "Aesthetics",
    .kind = rt::WindowKind::OwnedWindow,
    .width = 260,
    .height = 203,
    .controls = Controls,
};

} // namespace

// The reference stays valid for the whole run, since Definition has static storage.
const rt::WindowDef& PrettierDefinition() {
    return Definition;
}

void Prettier() {
    // Controls must be the table Definition holds, so both arguments describe the same window.
    RunActionListWindow("Prettier", Definition, ActionControlsOf(Controls));
}

} // namespace windows
