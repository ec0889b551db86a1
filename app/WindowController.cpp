/*
 * Takes a window from set-up to shutdown: RunWindow calls Initialize, ProcessEvents hands the
 * runtime's events one by one to OnEvent, and Shutdown releases the lists. The handlers answer
 * with a Verdict; the first one other than VerdictGoOn ends the handling of that event and tells
 * the loop to stop or to skip the runtime's default. Components in CL get their turn after the
 * window's own handlers. CL exists only between Initialize and Shutdown, so the methods that use
 * it test it first.
 */
#include "app/WindowController.h"

#include "app/ThreadValues.h"
#include "runtime/Runtime.h"
#include "runtime/Window.h"

namespace app {

using rt::Event;

ResponseCode WindowController::RunWindow() {
    if (Initialize() == VerdictGoOn)
        ProcessEvents();
    Shutdown(); // whatever Initialize answered
    // A window closed before any response was set counts as cancelled, so the caller never gets
    // ResponseNone.
    return RESPONSE != ResponseNone ? RESPONSE : ResponseCancelled;
}

Verdict WindowController::Initialize() {
    // Copies REQUEST, so the caller must have set it before this runs.
    ORIGINALREQUEST = REQUEST;
    CL = std::make_unique<std::vector<ComponentEntry>>();
    BUTTONS = std::make_unique<std::vector<ButtonEntry>>();
    INSERTACTION = InitialRecordAction;
    DELETEACTION = InitialRecordAction;
    CHANGEACTION = InitialRecordAction;
    CANCELACTION = InitialCancelAction;
    AUTOTOOLBAR = 1;
    AUTOREFRESH = 1;
    OWNERWINDOW = nullptr;
    return VerdictGoOn;
}

void WindowController::ProcessEvents() {
    // Without a window there is nothing to wait on, and after Shutdown the lists are gone.
    if (DEAD || !MYWINDOW)
        return;
    LASTINSERTEDPOSITION.clear();
    while (MYWINDOW->nextEvent()) {
        const Verdict verdict = OnEvent();
        if (verdict == VerdictStop)
            break;
        if (verdict == VerdictSkip)
            continue;
        // The default handling can end the loop too, by answering false.
        if (!MYWINDOW->applyDefault())
            break;
    }
}

Verdict WindowController::OnEvent() {
    Verdict verdict = VerdictGoOn;
    const int field = MYWINDOW->field();
    // Field 0 marks an event of the window itself. It still goes through the switch below if
    // OnWindowEvent answers VerdictGoOn.
    if (field == 0) {
        verdict = OnWindowEvent();
        if (verdict != VerdictGoOn)
            return verdict;
    }
    switch (MYWINDOW->event()) {
    case Event::Accepted:
        verdict = OnAccepted();
        break;
    case Event::Rejected:
        verdict = OnRejected();
        break;
    case Event::Selected:
        verdict = OnSelected();
        break;
    case Event::NewSelection:
        verdict = OnNewSelection();
        break;
    case Event::AlertKey:
        // Recalls a field's earlier value; no window here declares a history key.
        if (HISTORYKEY != 0)
            RecallFieldHistory(field);
        break;
    default:
        break;
    }
    if (verdict != VerdictGoOn)
        return verdict;
    if (field != 0) {
        verdict = OnControlEvent();
        if (verdict != VerdictGoOn)
            return verdict;
    }
    if (CL) {
        for (ComponentEntry& entry : *CL) {
            verdict = entry.WC->TakeEvent();
            if (verdict != VerdictGoOn)
                return verdict;
        }
        if (AUTOREFRESH)
            for (ComponentEntry& entry : *CL)
                if (entry.WC->RefreshDue()) {
                    // One refresh resets and updates every component, so the first one that is due
                    // settles it for all.
                    Refresh(0);
                    break;
                }
    }
    return verdict;
}

Verdict WindowController::OnWindowEvent() {
    switch (MYWINDOW->event()) {
    case Event::OpenWindow:
        // Opening and gaining focus both lead here, in either order; the InitedShown bit makes
        // sure CompleteOpen runs for the first of them only.
        if (!(INITED & InitedShown))
            CompleteOpen();
        if (FIRSTFIELD != 0)
            MYWINDOW->select(FIRSTFIELD);
        return VerdictGoOn;
    case Event::GainFocus:
        if (INITED & InitedShown)
            Refresh(0);
        else
            CompleteOpen();
        return VerdictGoOn;
    case Event::LoseFocus:
        // Remembered until the next Refresh: when focus returns, Refresh(0) adds this 1 and the
        // components are reset with force 1.
        if (RESETONGAINFOCUS)
            FORCEDRESET = 1;
        return VerdictGoOn;
    case Event::Sized:
        // The first resize is only recorded; later ones refresh the window.
        if (INITED & InitedSized)
            Refresh(0);
        else
            INITED |= InitedSized;
        return VerdictGoOn;
    case Event::Completed:
        return OnCompleted();
    case Event::CloseWindow:
    case Event::CloseDown:
        return OnCloseRequest();
    case Event::Notify:
        // The runtime keeps no notifications for this program's windows.
        return VerdictGoOn;
    default:
        return VerdictGoOn;
    }
}

Verdict WindowController::OnNewSelection() {
    // Only a change of tab on a sheet needs a refresh; a new selection in another control changes
    // nothing here.
    if (MYWINDOW->controlKind(MYWINDOW->field()) == rt::ControlKind::Sheet) {
        Refresh(0);
        if (AUTOTOOLBAR && TOOLBAR)
            TOOLBAR->SelectTarget(0);
    }
    return VerdictGoOn;
}

void WindowController::Refresh(std::uint8_t force) {
    // A window in the runtime's accept-all pass would not be redisplayed; the runtime never
    // runs one, so there is nothing to ask.
    if (!MYWINDOW)
        return;
    // The pending reset is used up here, so it reaches the components once and the next Refresh(0)
    // is an ordinary one.
    force = static_cast<std::uint8_t>(force + FORCEDRESET);
    FORCEDRESET = 0;
    if (CL) {
        // All components are reset before the first one updates, so none updates while another
        // still awaits its reset.
        for (ComponentEntry& entry : *CL)
            entry.WC->Reset(force);
        for (ComponentEntry& entry : *CL)
            entry.WC->UpdateWindow();
    }
    MYWINDOW->display();
}

void WindowController::CompleteOpen() {
    // No translator: the window's texts stand as defined.
    Refresh(0);
    INITED |= InitedShown;
}

void WindowController::OpenManagedWindow(rt::Window& window, rt::Window* owner) {
    MYWINDOW = &window;
    if (owner)
        OWNERWINDOW = owner;
    // The runtime itself makes the frame the owner of every other window.
    window.open();
    // ShutdownProcedure saves the placement only if this is set.
    OPENED = 1;
}

// Redisplays the window if the control has a history entry; with no list or no match it does
// nothing.
void WindowController::RecallFieldHistory(ControlNumber control) {
    if (!HISTORY)
        return;
    for (const FieldHistory& field : *HISTORY)
        if (field.control == control) {
            MYWINDOW->display();
            return;
        }
}

void WindowController::ArmAlertKeys() {
    if (CL)
        for (ComponentEntry& entry : *CL)
            entry.WC->ArmKeys();
    // Fields with a history would get HISTORYKEY as an alert key; there are none.
}

void WindowController::SetResponseCode(ResponseCode code) {
    RESPONSE = code;
    // Closing is only requested here: the posted event comes back through the loop and
    // OnCloseRequest, so the current handler can finish first.
    if (MYWINDOW)
        MYWINDOW->post(Event::CloseWindow);
    // Cancelling also drops any navigation request still waiting on this thread.
    if (code == ResponseCancelled && TOOLBAR)
        ThreadVcrRequest() = 0;
}

Verdict WindowController::OnAccepted() {
    if (TOOLBAR && VCRREQUEST)
        TOOLBAR->ForwardEvent(*VCRREQUEST, *this);
    const ControlNumber accepted = MYWINDOW->accepted();
    // A listed button sets the response and asks for the close itself, hence VerdictSkip; the
    // first entry for the control counts.
    if (BUTTONS)
        for (const ButtonEntry& button : *BUTTONS)
            if (button.CONTROL == accepted) {
                SetResponseCode(button.ACTION);
                return VerdictSkip;
            }
    // 0 means that no such control is set, so it is ruled out before the comparison and cannot
    // match an accepted() of 0.
    if ((OKCONTROL != 0 && OKCONTROL == accepted) || (SAVECONTROL != 0 && SAVECONTROL == accepted))
        return OnCompleted();
    return VerdictGoOn;
}

Verdict WindowController::OnCompleted() {
    // Stores field history (none), then runs the form action named by REQUEST (none here).
    return VerdictGoOn;
}

// Every path lets the close go on to the runtime's default handling; RESPONSE is left as it is.
Verdict WindowController::OnCloseRequest() {
    if (RESPONSE == ResponseCompleted)
        return VerdictGoOn;
    if (!PRIMARY)
        return VerdictGoOn;
    // A form would check its unsaved changes here.
    return VerdictGoOn;
}

// Signals the refused entry, redraws the window and puts the user back in the same field.
Verdict WindowController::OnRejected() {
    rt::beep();
    MYWINDOW->display();
    MYWINDOW->select(MYWINDOW->field());
    return VerdictGoOn;
}

void WindowController::UpdateBuffers() {
    if (CL)
        for (ComponentEntry& entry : *CL)
            entry.WC->UpdateBuffers();
}

// Turns the flag round for the runtime, which takes "enabled": disabled 1 becomes
// setEnabled(control, false). Control 0 is ignored.
void WindowController::SetControlDisabled(ControlNumber control, Flag disabled) {
    if (control == 0 || !MYWINDOW)
        return;
    MYWINDOW->setEnabled(control, !disabled);
}

Verdict WindowController::Shutdown() {
    // A second call, or one without a prior Initialize, answers VerdictSkip, which tells
    // ShutdownProcedure to leave its own steps out.
    if (DEAD || !CL)
        return VerdictSkip;
    while (!CL->empty()) {
        WindowComponent* component = CL->front().WC;
        // The entry leaves the list before Kill runs, so a component is never killed twice and the
        // loop ends whatever Kill does.
        CL->erase(CL->begin());
        if (component)
            component->Kill();
    }
    CL.reset();
    BUTTONS.reset();
    HISTORY.reset();
    FILES.reset();
    if (TOOLBAR)
        TOOLBAR->Teardown();
    DEAD = 1;
    return VerdictGoOn;
}

// Keeps a plain pointer, so the toolbar must live until Shutdown has called its Teardown. Targets
// have to be added after this call, because PrepareTargets starts a new list.
void WindowController::AttachToolbar(ToolbarManager& toolbar) {
    TOOLBAR = &toolbar;
    toolbar.PrepareTargets();
}

// Works only after Initialize has made the list; before that, or after Shutdown, the component is
// silently left out. The controller calls Kill on it but does not delete it.
void WindowController::AttachComponent(WindowComponent& component) {
    if (CL)
        CL->push_back({0, &component});
}

} // namespace app
