/*
 * Puts a tab sheet, two lists and a close button into one constant table and runs it with the
 * shared action-list controller.
 */
#include "windows/CallingProcedures.h"

#include "windows/ActionList.h"
#include "windows/SharedControls.h"

namespace windows {

namespace {

// Must stay constexpr: ActionControlsOf is consteval and looks up its four labels in this table.
constexpr auto Controls = rt::controlTable(FourTabSheet, TabsList(rt::Attr::None),
                                           ActionsList(rt::Attr::None), CloseButton);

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
    RunActionListWindow("CallingProcedures", Definition, ActionControlsOf(Controls));
}

} // namespace windows
