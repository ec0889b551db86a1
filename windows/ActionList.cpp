/*
 * Drives a window in which one list picks the tab of a sheet and a second list runs announced
 * actions. RunActionListWindow hands the control ids to the controller, whose OnAccepted compares
 * them with the control the window reports as accepted.
 */
#include "windows/ActionList.h"

#include <iterator>

namespace windows {

app::Verdict ActionListController::Initialize() {
    const rt::SheetId sheet = controls_.sheet1;
    // Never shown with headings: only the current tab's text stands on the window.
    return app::InitializeProcedure(*this, link_, controls_.string4, [sheet](rt::Window& window) {
        window.setWizard(sheet, true);
        window.setNoSheet(sheet, true);
    });
}

app::Verdict ActionListController::Shutdown() {
    return app::ShutdownProcedure(*this, link_);
}

app::Verdict ActionListController::OnAccepted() {
    rt::Window& window = *link_.window;
    const int accepted = window.accepted();
    if (accepted == controls_.list1)
        window.setCurrentTab(controls_.sheet1, window.choice(controls_.list1));
    // The base handler runs before any box opens, and its verdict is returned whatever the box
    // does.
    const app::Verdict verdict = WindowController::OnAccepted();
    if (accepted == controls_.list2) {
        const int choice = window.choice(controls_.list2);
        // Choices count from 1, so choice 2 reads Actions[1]; 0 or anything above 5 shows no box
        // and leaves the focus alone.
        if (choice >= 1 && choice <= static_cast<int>(std::size(Actions))) {
            const Action& action = Actions[choice - 1];
            window.messageBox(action.message);
            if (action.thenSelectList2)
                window.select(controls_.list2);
            else
                window.select(controls_.sheet1);
        }
    }
    return verdict;
}

void RunActionListWindow(std::string_view procedure, const rt::WindowDef& definition,
                         ActionControls controls) {
    app::RunWindowProcedure<ActionListController>(procedure, definition, {}, controls);
}

} // namespace windows
