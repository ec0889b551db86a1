#include "windows/Main.h"

#include "app/WindowProcedure.h"
#include "runtime/Runtime.h"
#include "windows/CallingProcedures.h"
#include "windows/ChangeTabs.h"
#include "windows/Prettier.h"

namespace windows {

namespace {

using rt::MenuDef;
using rt::MenuKind;
namespace Std = rt::Std;

// The entries that start the demonstration windows.
constexpr std::int32_t CHANGINGTABS = -1;
constexpr std::int32_t CALLAPROCEDURE = -2;
constexpr std::int32_t PRETTIER = -3;

// clang-format off
constexpr MenuDef MainMenu[] = {
    // kind              label              text                      message                                number action        depth
    {MenuKind::Command,   "?CHANGINGTABS",   "Changing Tabs",          "",                                    CHANGINGTABS},
    {MenuKind::Command,   "?CALLAPROCEDURE", "Call A Procedure",       "",                                    CALLAPROCEDURE},
    {MenuKind::Command,   "?PRETTIER",       "Prettier",               "",                                    PRETTIER},
    {MenuKind::Menu,      "?FILEMENU",       "&File",                  "",                                    -4},
    {MenuKind::Item,      "?PRINTSETUP",     "P&rint Setup...",        "Setup Printer",                       -5, Std::PrintSetup, 1},
    {MenuKind::Separator, "",                "",                       "",                                     0, 0,               1},
    {MenuKind::Item,      "?EXIT",           "E&xit",                  "Exit this application",               -6, Std::Close,      1},
    {MenuKind::Menu,      "?EDITMENU",       "&Edit",                  "",                                    -7},
    {MenuKind::Item,      "?CUT",            "Cu&t",                   "Remove item to Windows Clipboard",    -8, Std::Cut,        1},
    {MenuKind::Item,      "?COPY",           "&Copy",                  "Copy item to Windows Clipboard",      -9, Std::Copy,       1},
    {MenuKind::Item,      "?PASTE",          "&Paste",                 "Paste contents of Windows Clipboard", -10, Std::Paste,     1},
    {MenuKind::Menu,      "",                "&Window",                "Create and Arrange windows",           0, Std::WindowList},
    {MenuKind::Item,      "?TILE",           "T&ile",                  "Make all open windows visible",       -11, Std::TileVertical, 1},
    {MenuKind::Item,      "?CASCADE",        "&Cascade",               "Stack all open windows",              -12, Std::Cascade,   1},
    {MenuKind::Item,      "?ARRANGE",        "&Arrange Icons",         "Align all window icons",              -13, Std::ArrangeIcons, 1},
    {MenuKind::Menu,      "",                "&Help",                  "Windows Help",                         0},
    {MenuKind::Item,      "?HELPINDEX",      "&Contents",              "View the contents of the help file",  -14, Std::HelpContents, 1},
    {MenuKind::Item,      "?HELPSEARCH",     "&Search for Help On...", "Search for help on a subject",        -15, Std::HelpSearch, 1},
    {MenuKind::Item,      "?HELPONHELP",     "&How to Use Help",       "How to use Windows Help",             -16, Std::HelpOnHelp, 1},
};
// clang-format on

constexpr std::int32_t StatusZones[] = {-1, 80, 120, 45};

constexpr rt::WindowDef Definition{
    .caption = "Orvella Demo APP",
    .kind = rt::WindowKind::ApplicationFrame,
    .width = 310,
    .height = 195,
    .resizable = true,
    .maximizeBox = true,
    .minimizeBox = false, // only a window with an icon gets one, and the frame has none
    .immediateEvents = true,
    .menu = MainMenu,
    .statusZones = StatusZones,
};

constexpr std::size_t ProcedureStack = 25000;
// The frame has no controls and its menu entries have negative numbers: no field is selected.
constexpr app::ControlNumber FirstField = 1;

class MainController final : public app::WindowController {
public:
    explicit MainController(app::ProcedureLink link) : link_(link) {}

    app::Verdict Initialize() override {
        return app::InitializeProcedure(*this, link_, "Main", FirstField);
    }
    app::Verdict Shutdown() override { return app::ShutdownProcedure(*this, link_, "Main"); }

    app::Verdict OnAccepted() override {
        const app::Verdict verdict = WindowController::OnAccepted();
        // Every choice starts one more window on a thread of its own; nothing waits for it.
        switch (link_.window->accepted()) {
        case CHANGINGTABS:
            rt::startProcedure(&ChangeTabs, ProcedureStack);
            break;
        case CALLAPROCEDURE:
            rt::startProcedure(&CallingProcedures, ProcedureStack);
            break;
        case PRETTIER:
            rt::startProcedure(&Prettier, ProcedureStack);
            break;
        default:
            break;
        }
        return verdict;
    }

private:
    app::ProcedureLink link_;
};

} // namespace

const rt::WindowDef& MainWindowDefinition() {
    return Definition;
}

void Main() {
    app::RunWindowProcedure<MainController>(Definition, {});
}

} // namespace windows
