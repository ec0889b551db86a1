#include "windows/ActionList.h"

#include "runtime/Event.h"

#include <iterator>

namespace windows {

app::Verdict ActionListController::Initialize() {
    app::EnterProcedure(*this, procedure_);
    const app::Verdict verdict = WindowController::Initialize();
    if (verdict != app::VerdictGoOn)
        return verdict;
    app::PrepareProcedure(*this, link_, 3); // ?STRING4: the focus lands in ?LIST1
    // Never shown with headings: only the current tab's text stands on the window.
    link_.window->setProperty(ActionSheet, rt::Prop::Wizard, 1);
    link_.window->setProperty(ActionSheet, rt::Prop::NoSheet, 1);
    app::FinishInitialize(*this, link_, procedure_);
    return app::VerdictGoOn;
}

app::Verdict ActionListController::Shutdown() {
    const app::Verdict verdict = WindowController::Shutdown();
    if (verdict != app::VerdictGoOn)
        return verdict;
    app::LeaveProcedure(*this, link_, procedure_);
    return app::VerdictGoOn;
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
