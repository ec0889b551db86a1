#pragma once

// A window as a procedure sees it. The widgets live on the GUI thread; every operation here may
// be called from the procedure's own thread and hops to the GUI thread and back (or runs
// directly when the caller is the GUI thread). Events reach the procedure through the window's
// own queue, so a procedure thread never touches a widget.

#include "runtime/Definition.h"
#include "runtime/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rt {

struct WindowCore;
class WindowHost;

// A one-byte variable of the procedure shown by a check box: the box shows it, and the user's
// changes are written into it when they are reported.
struct Binding {
    CheckId control;
    std::uint8_t* variable;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(Window&&) noexcept;
    Window& operator=(Window&&) noexcept;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Builds the window from its definition, hidden. Its widgets are made on the GUI thread
    // together with everything asked of it before it is first shown, when the procedure first
    // asks it something or first waits for an event. Bound variables must outlive the window.
    static Window build(const WindowDef& definition, std::span<const Binding> bindings = {});

    bool isBuilt() const { return core_ != nullptr; }
    // Whether the window still has its widgets: without them it has no placement to tell.
    bool hasWidget() const noexcept;

    // Opens the window: an application frame on its own, any other window owned by the frame.
    // It is shown when its event loop first waits for an event.
    void open();
    // Closes and discards the window's widgets. Safe to call twice.
    void close();

    // The event loop. nextEvent waits for the next event (false once the window has gone);
    // applyDefault carries out the runtime's default handling of the current event and says
    // whether the loop goes on.
    bool nextEvent();
    bool applyDefault();
    Event event() const;
    int field() const;    // control of the current event, 0 for the window
    int accepted() const; // control of the current accepted event, else 0
    void post(Event event, int control = 0);

    // Controls, named by the ids their labels give (rt::control). What the program changes
    // here is reported to it as no event.
    ControlKind controlKind(int control) const;
    void select(int control);
    void setEnabled(int control, bool on); // a disabled control takes no input and no focus
    // The text of a text, check box, button or tab heading; a control sized to its text in
    // its definition takes the new text's size.
    template <ControlKind Kind>
    requires(Kind == ControlKind::Text || Kind == ControlKind::Check ||
             Kind == ControlKind::Button ||
             Kind == ControlKind::Tab) void setText(ControlId<Kind> control,
                                                    std::string_view text) {
        setControlText(control, text);
    }
    bool isChecked(CheckId check) const;
    void setChecked(CheckId check, bool on); // a bound variable takes the new state too
    int choice(ListId list) const;           // 1-based highlighted entry, 0 = none
    void setChoice(ListId list, int entry);  // an entry outside the list highlights none
    int currentTab(SheetId sheet) const;     // 1-based, 0 = none
    void setCurrentTab(SheetId sheet, int tab);
    // Wizard: no headings, so the tabs change only from the program. NoSheet: no page frame.
    void setWizard(SheetId sheet, bool on);
    void setNoSheet(SheetId sheet, bool on);
    void display(); // redisplays every control from its bound variable
    void messageBox(std::string_view text);

    // Placement, in dialog units of the window's font. A position is the outer frame's
    // top-left on the virtual desktop; a size is the client area's.
    bool isMaximized() const;
    bool isMinimized() const;
    bool isResizable() const;
    std::int32_t x() const;
    std::int32_t y() const;
    std::int32_t width() const;
    std::int32_t height() const;
    void setMaximized(bool on);
    void setMinimized(bool on);
    void setPosition(std::int32_t x, std::int32_t y); // NoValue keeps a coordinate
    void setSize(std::int32_t width, std::int32_t height);
    // Runs `steps` on the GUI thread in one go, so that what they read or set of this window
    // belongs to one moment: a move by the user cannot fall between them. The window's own
    // operations inside run directly there; `steps` must not wait for another thread. False
    // when the window's GUI side is gone and nothing ran.
    bool atOnce(const std::function<void()>& steps);

    // State, position and size of one moment, as the placement questions above read them (a
    // run of them with nothing else asked in between costs one trip to the GUI thread; an
    // isMaximized() first asks for the state alone); nothing when the window's GUI side is gone.
    struct Placement {
        bool maximized = false;
        bool minimized = false;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    std::optional<Placement> placement() const;

private:
    void setControlText(int control, std::string_view text);
    // A close-down from the frame's closing brings the placement of its moment along.
    void takeClosingPlacement();

    // Runs `work` with the window's GUI side, after what waits from before the first showing;
    // `fallback` when that side is gone.
    template <class R, class F> R ask(R fallback, F work) const;
    // Runs `work` with the GUI side, or keeps it for then if the window has not been shown.
    template <class F> void tell(F work);
    // Runs `work` with the GUI side without waiting for it (directly on the GUI thread).
    template <class F> void send(F work);

    std::shared_ptr<WindowCore> core_;
    // The placement last read, and the window's count of changes to it then (WindowCore):
    // good for as long as that count stands.
    mutable std::optional<Placement> placement_;
    mutable std::uint32_t placementChanges_ = 0;
    mutable std::vector<std::function<void(WindowHost&)>> pending_;
    mutable bool realised_ = false; // the GUI side has been asked to exist
    Event event_ = Event::None;
    int field_ = 0;
    int value_ = 0;             // a list's choice when its event was reported
    bool valueStale_ = false;   // the program has since changed that list's choice
    bool closePending_ = false; // a close-down whose default handling has not run yet
    bool shown_ = false;        // the first wait for an event has shown the window
};

} // namespace rt
