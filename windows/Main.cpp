/*
 * Runs the application's frame window, whose menu bar starts the demonstration windows. MainMenu
 * describes the menu, DemoWindows pairs three of its labels with procedures, and CommandNumbers
 * turns those labels into the numbers that the window reports when a command is chosen. OnAccepted
 * compares the reported number with them and starts the matching procedure. The entries with a Std
 * action carry it in the menu table and have no code of their own here.
 */
#include "windows/Main.h"

#include "app/WindowProcedure.h"
#include "runtime/Runtime.h"
#include "windows/CallingProcedures.h"
#include "windows/ChangeTabs.h"
#include "windows/Prettier.h"

#include <array>
#include <iterator>

namespace windows {

namespace {

using rt::MenuDef;
using rt::MenuKind;
namespace Std = rt::Std;

// clang-format off
constexpr MenuDef MainMenu[] = {
    // kind              label              text                      message                                action              depth
    {MenuKind::Command,   "?CHANGINGTABS",   "Changing Tabs"},
    {MenuKind::Command,   "?CALLAPROCEDURE", "Call A Procedure"},
    {MenuKind::Command,   "?PRETTIER",       "Prettier"},
    {MenuKind::Menu,      "?FILEMENU",       "&File"},
    {MenuKind::Item,      "?PRINTSETUP",     "P&rint Setup...",        "Setup Printer",                       Std::PrintSetup,     1},
    {MenuKind::Separator, "",                "",                       "",                                    0,                   1},
    {MenuKind::Item,      "?EXIT",           "E&xit",                  "Exit this application",               Std::Close,          1},
    {MenuKind::Menu,      "?EDITMENU",       "&Edit"},
    {MenuKind::Item,      "?CUT",            "Cu&t",                   "Remove item to Windows Clipboard",    Std::Cut,            1},
    {MenuKind::Item,      "?COPY",           "&Copy",                  "Copy item to Windows Clipboard",      Std::Copy,           1},
    {MenuKind::Item,      "?PASTE",          "&Paste",                 "Paste contents of Windows Clipboard", Std::Paste,          1},
    {MenuKind::Menu,      "",                "&Window",                "Create and Arrange windows",          Std::WindowList},
    {MenuKind::Item,      "?TILE",           "T&ile",                  "Make all open windows visible",       Std::TileVertical,   1},
    {MenuKind::Item,      "?CASCADE",        "&Cascade",               "Stack all open windows",              Std::Cascade,        1},
    {MenuKind::Item,      "?ARRANGE",        "&Arrange Icons",         "Align all window icons",              Std::ArrangeIcons,   1},
    {MenuKind::Menu,      "",                "&Help",                  "Windows Help"},
    {MenuKind::Item,      "?HELPINDEX",      "&Contents",              "View the contents of the help file",  Std::HelpContents,   1},
    {MenuKind::Item,      "?HELPSEARCH",     "&Search for Help On...", "Search for help on a subject",        Std::HelpSearch,     1},
    {MenuKind::Item,      "?HELPONHELP",     "&How to Use Help",       "How to use Windows Help",             Std::HelpOnHelp,     1},
};
// clang-format on

// The demonstration windows: the menu command that starts each, and its procedure.
struct DemoWindow {
    // Has to be the label of an entry in MainMenu, since the command's number is looked up by it.
    const char* command;
    void (*procedure)();
};
// A further demonstration window needs a row here and a command in MainMenu; the number array and
// the loop in OnAccepted take their size from this table.
constexpr DemoWindow DemoWindows[] = {
    {"?CHANGINGTABS", &ChangeTabs},
    {"?CALLAPROCEDURE", &CallingProcedures},
    {"?PRETTIER", &Prettier},
};

// Each demonstration window's command number, in the order of DemoWindows.
consteval auto CommandNumbers() {
    std::array<int, std::size(DemoWindows)> numbers{};
    // The same index serves both arrays: "?PRETTIER" stands at index 2 of DemoWindows, so its menu
    // number lands in element 2, and a match there starts DemoWindows[2].procedure. Rows can
    // therefore change places without any other edit.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = rt::menuEntry(MainMenu, DemoWindows[i].command);
    return numbers;
}
constexpr auto DemoCommands = CommandNumbers();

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

// One size for all the started procedures, whichever command was chosen.
constexpr std::size_t ProcedureStack = 25000;
// The frame has no controls and its menu entries have negative numbers: no field is selected.
constexpr app::ControlNumber FirstField = 1;

class MainController final : public app::WindowController {
public:
    explicit MainController(app::ProcedureLink link) : link_(link) {}

    app::Verdict Initialize() override {
        return app::InitializeProcedure(*this, link_, FirstField);
    }
    app::Verdict Shutdown() override { return app::ShutdownProcedure(*this, link_); }

    app::Verdict OnAccepted() override {
        // The base class handles the event first; its verdict is kept and returned whether or not
        // a window is started below.
        const app::Verdict verdict = WindowController::OnAccepted();
        // Every choice starts one more window on a thread of its own; nothing waits for it.
        const int accepted = link_.window->accepted();
        // Numbers that belong to no demonstration window pass through without effect. The loop
        // does not stop at a match, so two rows with the same label would both start. Nothing
        // checks for a window that is already open: choosing "Changing Tabs" twice starts
        // ChangeTabs twice, which is why a procedure listed in DemoWindows must be able to run
        // several times at once.
        for (std::size_t i = 0; i < DemoCommands.size(); ++i)
            if (accepted == DemoCommands[i])
                rt::startProcedure(DemoWindows[i].procedure, ProcedureStack);
        return verdict;
    }

private:
    app::ProcedureLink link_;
};

} // namespace

const rt::WindowDef& MainDefinition() {
    return Definition;
}

void Main() {
    app::RunWindowProcedure<MainController>("Main", Definition, {});
}

} // namespace windows
