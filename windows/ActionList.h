#pragma once

// The behaviour the call procedures window and the aesthetics window share: a headingless
// sheet that follows ?LIST1, and ?LIST2 whose five actions announce themselves in a message
// box and then put the focus back on one of the lists.

#include "app/WindowProcedure.h"

#include <string_view>

namespace windows {

// The controls the shared behaviour acts on, by their labels in a window's table.
struct ActionControls {
    rt::TextId string4; // the first field: it takes no focus, which lands in ?LIST1
    rt::SheetId sheet1;
    rt::ListId list1;
    rt::ListId list2;
};

template <class Table> consteval ActionControls ActionControlsOf(const Table& controls) {
    return {rt::control<rt::ControlKind::Text>(controls, "?STRING4"),
            rt::control<rt::ControlKind::Sheet>(controls, "?SHEET1"),
            rt::control<rt::ControlKind::List>(controls, "?LIST1"),
            rt::control<rt::ControlKind::List>(controls, "?LIST2")};
}

// The list of actions, below the list that chooses the tab; `attributes` give its look.
constexpr rt::ControlDef ActionsList(std::uint32_t attributes) {
    return {.label = "?LIST2",
            .kind = rt::ControlKind::List,
            .text = " Configure QVR| Empty Log| View Log| Print Log| Start Korvex",
            .x = 3,
            .y = 96,
            .width = 60,
            .height = 48,
            .attributes = attributes,
            .accessibleName = "Actions"};
}

struct Action {
    const char* message;
    bool thenSelectList2; // after the box has closed: ?LIST2, else ?SHEET1
};

inline constexpr Action Actions[] = {
    {"You have called the configuration program.", false},
    {"You want to empty the log.", false},
    {"View events selected", false},
    {"Print Log selected", true},
    {"Start Korvex selected", true},
};

class ActionListController final : public app::WindowController {
public:
    ActionListController(app::ProcedureLink link, ActionControls controls)
        : link_(link), controls_(controls) {}

    app::Verdict Initialize() override;
    app::Verdict Shutdown() override;
    app::Verdict OnAccepted() override;

private:
    app::ProcedureLink link_;
    ActionControls controls_;
};

// The window procedure body with this controller, for the procedure named `procedure`.
void RunActionListWindow(std::string_view procedure, const rt::WindowDef& definition,
                         ActionControls controls);

} // namespace windows
