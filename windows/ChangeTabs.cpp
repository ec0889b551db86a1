/*
 * Shows a window whose list picks the tab of a sheet and whose check box takes the sheet's
 * headings away. ChangeTabs binds the check box to a local byte and runs the definition with the
 * controller. On each accepted control the controller compares the reported number with ids taken
 * from the control table, changes the sheet if one matches, and then lets the base class handle
 * the event.
 */
#include "windows/ChangeTabs.h"

#include "app/WindowProcedure.h"
#include "windows/SharedControls.h"

namespace windows {

namespace {

using K = rt::ControlKind;
using rt::Fit;
using rt::OnWindow;

// clang-format off
constexpr rt::ControlDef OwnControls[] = {
    // label         kind       text                                                 owner     x    y    width height
    {"?HIDESHEET", K::Check,  " Hide Sheet",                                       OnWindow, 6,   121, Fit, Fit},
    {"?STRING5",   K::Text,   "(This is the way it will appear to the end user.)", OnWindow, 9,   133, Fit, Fit,
     rt::Attr::None, 0, {"Arial", 8, 400}},
};
// clang-format on

constexpr auto Controls =
    rt::controlTable(FourTabSheet, TabsList(rt::Attr::None), OwnControls, CloseButton);

// The ids are looked up by label at compile time, so reordering the table needs no change here.
constexpr rt::SheetId Sheet1 = rt::control<K::Sheet>(Controls, "?SHEET1");
constexpr rt::ListId List1 = rt::control<K::List>(Controls, "?LIST1");
constexpr rt::CheckId HideSheet = rt::control<K::Check>(Controls, "?HIDESHEET");
// ?STRING4 takes no focus: the focus lands in ?LIST1, the next control that can take it.
constexpr app::ControlNumber FirstField = rt::control<K::Text>(Controls, "?STRING4");

constexpr rt::WindowDef Definition{
    .caption = "Tabs ...",
    .kind = rt::WindowKind::OwnedWindow,
    .width = 260,
    .height = 203,
    .controls = Controls,
};

class ChangeTabsController final : public app::WindowController {
public:
    explicit ChangeTabsController(app::ProcedureLink link) : link_(link) {}

    app::Verdict Initialize() override {
        return app::InitializeProcedure(*this, link_, FirstField);
    }
    app::Verdict Shutdown() override { return app::ShutdownProcedure(*this, link_); }

    app::Verdict OnAccepted() override {
        rt::Window& window = *link_.window;
        const int accepted = window.accepted();
        if (accepted == List1) {
            // The choice goes in unchanged as the tab number, so rows and tabs must keep the same
            // order: row 3 shows tab 3.
            window.setCurrentTab(Sheet1, window.choice(List1));
        } else if (accepted == HideSheet) {
            // Clearing the box hides the headings just the same: there is no way back.
            window.setWizard(Sheet1, true);
            window.setNoSheet(Sheet1, true);
        }
        return WindowController::OnAccepted();
    }

private:
    app::ProcedureLink link_;
};

} // namespace

const rt::WindowDef& ChangeTabsDefinition() {
    return Definition;
}

void ChangeTabs() {
    // Each call has its own byte, so windows open at once do not share it. The binding keeps its
    // address, which is valid only until this function returns.
    std::uint8_t hideSheet = 0;
    const rt::Binding bindings[] = {{HideSheet, &hideSheet}};
    app::RunWindowProcedure<ChangeTabsController>("ChangeTabs", Definition, bindings);
}

} // namespace windows
