#pragma once

// The behaviour the call procedures window and the aesthetics window share: a headingless
// sheet that follows ?LIST1, and ?LIST2 whose five actions announce themselves in a message
// box and then put the focus back on one of the lists.

#include "app/WindowProcedure.h"

#include <string_view>

namespace windows {

struct Action {
    const char* message;
    int thenSelect; // control selected after the box has closed
};

inline constexpr int ActionSheet = 1;
inline constexpr int ActionList1 = 10;
inline constexpr int ActionList2 = 11;

inline constexpr Action Actions[] = {
    {"You have called the configuration program.", ActionSheet},
    {"You want to empty the log.", ActionSheet},
    {"View events selected", ActionSheet},
    {"Print Log selected", ActionList2},
    {"Start Korvex selected", ActionList2},
};

class ActionListController final : public app::WindowController {
public:
    ActionListController(app::ProcedureLink link, std::string_view procedure)
        : link_(link), procedure_(procedure) {}

    app::Verdict Initialize() override;
    app::Verdict Shutdown() override;
    app::Verdict OnAccepted() override;

private:
    app::ProcedureLink link_;
    std::string_view procedure_;
};

// The window procedure body with this controller, for the procedure named `procedure`.
void RunActionListWindow(const rt::WindowDef& definition, std::string_view procedure);

} // namespace windows
