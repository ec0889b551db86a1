#include "windows/ChangeTabs.h"

#include "app/WindowProcedure.h"
#include "runtime/Event.h"

namespace windows {

namespace {

using rt::ControlDef;
using rt::Fit;
using rt::OnWindow;
using K = rt::ControlKind;

constexpr int SHEET1 = 1;
constexpr int LIST1 = 10;
constexpr int HIDESHEET = 11;
constexpr app::ControlNumber FirstField = 3; // ?STRING4 takes no focus: it lands in ?LIST1

// clang-format off
constexpr ControlDef Controls[] = {
    // label         kind       text                                                 owner     x    y    width height
    {"?SHEET1",    K::Sheet,  "",                                                  OnWindow, 66,  10,  190, 184},
    {"?TAB1",      K::Tab,    "Tab 1",                                             SHEET1},
    {"?STRING4",   K::Text,   "This is tab 1",                                     2,        121, 65,  Fit, Fit},
    {"?TAB2",      K::Tab,    "Tab 2",                                             SHEET1},
    {"?STRING3",   K::Text,   "You are on tab 2",                                  4,        113, 62,  Fit, Fit},
    {"?TAB3",      K::Tab,    "Tab 3",                                             SHEET1},
    {"?STRING2",   K::Text,   "You are on tab 3",                                  6,        111, 66,  Fit, Fit},
    {"?TAB4",      K::Tab,    "Tab 4",                                             SHEET1},
    {"?STRING1",   K::Text,   "You are on tab 4",                                  8,        108, 74,  Fit, Fit},
    {"?LIST1",     K::List,   " Applications| Projects| Imports| Project Subsets", OnWindow, 3,   33,  60,  48,
     rt::Attr::None, 0, {}, "Tabs"},
    {"?HIDESHEET", K::Check,  " Hide Sheet",                                       OnWindow, 6,   121, Fit, Fit},
    {"?STRING5",   K::Text,   "(This is the way it will appear to the end user.)", OnWindow, 9,   133, Fit, Fit,
     rt::Attr::None, 0, {"Arial", 8, 400}},
    {"?BUTTON1",   K::Button, "&Close",                                            OnWindow, 10,  178, 45,  14,
     rt::Attr::None, rt::Std::Close},
};
// clang-format on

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
        return app::InitializeProcedure(*this, link_, "ChangeTabs", FirstField);
    }
    app::Verdict Shutdown() override { return app::ShutdownProcedure(*this, link_, "ChangeTabs"); }

    app::Verdict OnAccepted() override {
        rt::Window& window = *link_.window;
        const int accepted = window.accepted();
        if (accepted == LIST1) {
            window.setProperty(SHEET1, rt::Prop::Selected, window.choice(LIST1));
        } else if (accepted == HIDESHEET) {
            // Clearing the box hides the headings just the same: there is no way back.
            window.setProperty(SHEET1, rt::Prop::Wizard, 1);
            window.setProperty(SHEET1, rt::Prop::NoSheet, 1);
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
    std::uint8_t hideSheet = 0;
    const rt::Binding bindings[] = {{HIDESHEET, &hideSheet}};
    app::RunWindowProcedure<ChangeTabsController>(Definition, bindings);
}

} // namespace windows
