#include "windows/ActionList.h"

#include "runtime/Event.h"

#include <iterator>

namespace windows {

namespace {

constexpr app::ControlNumber FirstField = 3; // ?STRING4 takes no focus: it lands in ?LIST1

// Never shown with headings: only the current tab's text stands on the window.
void hideSheet(rt::Window& window) {
    window.setProperty(ActionSheet, rt::Prop::Wizard, 1);
    window.setProperty(ActionSheet, rt::Prop::NoSheet, 1);
}

} // namespace

app::Verdict ActionListController::Initialize() {
    return app::InitializeProcedure(*this, link_, procedure_, FirstField, &hideSheet);
}

app::Verdict ActionListController::Shutdown() {
    return app::ShutdownProcedure(*this, link_, procedure_);
}

app::Verdict ActionListController::OnAccepted() {
    rt::Window& window = *link_.window;
    const int accepted = window.accepted();
    if (accepted == ActionList1)
        window.setProperty(ActionSheet, rt::Prop::Selected, window.choice(ActionList1));
    const app::Verdict verdict = WindowController::OnAccepted();
    if (accepted == ActionList2) {
        const int choice = window.choice(ActionList2);
        if (choice >= 1 && choice <= static_cast<int>(std::size(Actions))) {
            const Action& action = Actions[choice - 1];
            window.messageBox(action.message);
            window.select(action.thenSelect);
        }
    }
    return verdict;
}

void RunActionListWindow(const rt::WindowDef& definition, std::string_view procedure) {
    app::RunWindowProcedure<ActionListController>(definition, {}, procedure);
}

} // namespace windows
