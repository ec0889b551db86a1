#pragma once

// The lifecycle every window procedure shares: initialise, open the window, run its event
// loop, hand each event to an overridable operation, let close requests through, shut down.
// A window's subclass overrides Initialize, Shutdown and OnAccepted and inherits the rest.
// The members for data-entry forms stay, idle, so that the class keeps its shape.

#include "app/ErrorManager.h"
#include "app/ToolbarManager.h"
#include "app/Verdict.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Window;
}

namespace app {

using Flag = std::uint8_t;

// A component attached to a window (a browse, a resizer, ...); none in this program.
class WindowComponent {
public:
    virtual ~WindowComponent() = default;
    virtual void Reset(std::uint8_t /*force*/) {}
    virtual void UpdateWindow() {}
    virtual void UpdateBuffers() {}
    virtual Verdict TakeEvent() { return VerdictGoOn; }
    virtual bool RefreshDue() { return false; }
    virtual void ArmKeys() {}
    virtual void Kill() {}
};

struct ButtonEntry {
    ControlNumber CONTROL;
    std::uint8_t ACTION;
};

struct ComponentEntry {
    std::int32_t TYPE;
    WindowComponent* WC;
};

struct FieldHistory {
    ControlNumber control;
    std::string value;
};

class WindowController {
public:
    virtual ~WindowController() = default;

    Flag AUTOREFRESH = 0;
    Flag AUTOTOOLBAR = 0;
    Flag BATCHPROCESSING = 0;
    std::uint8_t BEFORESAVEREQUEST = 0;
    std::unique_ptr<std::vector<ButtonEntry>> BUTTONS;
    std::uint8_t CANCELACTION = 0;
    std::uint8_t CHANGEACTION = 0;
    std::unique_ptr<std::vector<ComponentEntry>> CL;
    Flag DEAD = 0;
    std::uint8_t DELETEACTION = 0;
    Flag DISABLECANCELBUTTON = 0;
    ErrorManager* ERRORS = nullptr;
    std::unique_ptr<std::vector<std::string>> FILES;
    Flag FILESOPENED = 0;
    ControlNumber FIRSTFIELD = 0;
    std::uint8_t FORCEDRESET = 0;
    void* FORMVCR = nullptr;
    std::unique_ptr<std::vector<FieldHistory>> HISTORY;
    std::int32_t HISTORYKEY = 0;
    std::uint8_t INITED = 0;
    std::uint8_t INSERTACTION = 0;
    std::string LASTINSERTEDPOSITION; // up to 1024 characters
    ControlNumber OKCONTROL = 0;
    Flag OPENED = 0;
    std::uint8_t ORIGINALREQUEST = 0;
    void* PRIMARY = nullptr;
    Flag RECORDSAVED = 0;
    std::uint8_t REQUEST = 0;
    Flag RESETONGAINFOCUS = 0;
    void* RESIZE = nullptr;
    std::uint8_t RESPONSE = 0;
    std::int16_t SAVED = 0;
    ControlNumber SAVECONTROL = 0;
    ToolbarManager* TOOLBAR = nullptr;
    void* TRANSLATOR = nullptr;
    std::int32_t* VCRREQUEST = nullptr;
    rt::Window* MYWINDOW = nullptr;
    rt::Window* OWNERWINDOW = nullptr;

    static constexpr std::uint8_t InitedShown = 1; // shown and refreshed once
    static constexpr std::uint8_t InitedSized = 2; // first resize seen

    // A form's actions as Initialize sets them: after an insert, a change or a delete, and on
    // cancel. No window here is a form, so no code reads them.
    static constexpr std::uint8_t InitialRecordAction = 2;
    static constexpr std::uint8_t InitialCancelAction = 3;

    // Virtual operations, in slot order.
    virtual void ProcessEvents();
    virtual Verdict Initialize();
    virtual Verdict Shutdown();
    virtual void CompleteOpen();
    virtual void OpenManagedWindow(rt::Window& window, rt::Window* owner);
    virtual void PrimeNewRecord() {}
    virtual Verdict PrepareRecordSave() { return VerdictGoOn; }
    virtual void Refresh(std::uint8_t force);
    virtual void RecallFieldHistory(ControlNumber control);
    virtual ResponseCode RunWindow();
    virtual ResponseCode RunAlternative() { return ResponseCancelled; }
    virtual void ArmAlertKeys();
    virtual void SetResponseCode(ResponseCode code);
    virtual Verdict OnAccepted();
    virtual Verdict OnCompleted();
    virtual Verdict OnCloseRequest();
    virtual Verdict OnEvent();
    virtual Verdict OnControlEvent() { return VerdictGoOn; }
    virtual Verdict OnNewSelection();
    virtual Verdict OnNotify(std::int32_t /*code*/, std::int32_t /*thread*/,
                             std::int32_t /*parameter*/) {
        return VerdictGoOn;
    }
    virtual Verdict OnRejected();
    virtual Verdict OnSelected() { return VerdictGoOn; }
    virtual Verdict OnWindowEvent();
    virtual void UpdateBuffers();
    virtual void SetControlDisabled(ControlNumber control, Flag disabled);
    virtual Verdict DoInsert() { return VerdictGoOn; }
    virtual Verdict DoChange() { return VerdictGoOn; }
    virtual Verdict DoDelete() { return VerdictGoOn; }
    virtual Verdict DoSaveOnChange() { return VerdictGoOn; }
    virtual Verdict DoSaveOnInsert() { return VerdictGoOn; }

    void AttachToolbar(ToolbarManager& toolbar);
    void AttachComponent(WindowComponent& component);
};

} // namespace app
