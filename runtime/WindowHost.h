#pragma once

// The GUI side of one window: its widgets built from the definition, the translation of widget
// activity into the window's events, and the operations that a procedure asks for. The class
// is one object to the rest of the runtime; its work is spread over files of one job each:
//   WindowHost.cpp       life cycle: build, open, show, discard
//   WindowBuild.cpp      the frame, an owned window, menus, status bar, the controls' layout
//   ControlBuilders.cpp  one builder per kind of control
//   WindowControls.cpp   the operations on controls
//   WindowPlacement.cpp  position, size and state in dialog units, the default place
//   WindowClosing.cpp    the close protocol, the blocked state and message boxes
//   WindowEvents.cpp     widget events turned into the window's events

#include "runtime/DialogUnits.h"
#include "runtime/WindowCore.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMainWindow;
class QMdiArea;

#ifndef _WIN32
namespace platform {
struct WindowShowing;
class WindowShowingQuestion;
} // namespace platform
#endif

namespace rt {

// The window manager's decoration around a top-level window (title bar and borders).
QMargins decorationOf(const QWidget* window);
// A window of fixed size is never full screen, though a window manager may offer it (icewm
// does whatever the hints say): one made so is put back at once.
void refuseFullScreen(QWidget* window);

// Marks the top-level widget of an owned window.
inline constexpr char OwnedWindowProperty[] = "quorvaneOwnedWindow";

class WindowHost : public QObject {
    Q_OBJECT
public:
    WindowHost(std::shared_ptr<WindowCore> core);
    ~WindowHost() override;

    void build();
    void open();    // registers the window; it is shown on the first wait for an event
    void showNow(); // first wait: show and report the opening
    void discard(); // closes and destroys the widgets

    bool isFrame() const;
    bool isOpen() const { return opened_; }
    QWidget* widget() const { return top_; }
    QMdiArea* clientArea() const { return clientArea_; }
    WindowCore& core() const { return *core_; }
    const DialogUnits& units() const { return units_; }

    void report(Event event, int control = 0, int value = 0);
    // A menu entry or button was chosen: its standard action, or else its acceptance.
    void activate(int number, int standardAction);
    // Shows the controls of a sheet's current tab and hides those of its other tabs.
    void showTabControls(int sheet);
    // True while the program itself changes a control (a bound variable redisplayed, a choice
    // set): the control's changes then are no events.
    bool isProgramChange() const { return programChange_; }

    // Operations the procedure asks for.
    ControlKind controlKind(int control) const;
    QWidget* controlWidget(int control) const;
    void select(int control);
    void setEnabled(int control, bool on);
    void setText(int control, const QString& text);
    bool isChecked(int check) const;
    void setChecked(int check, bool on);
    int choice(int list) const;
    void setChoice(int list, int entry);
    int currentTab(int sheet) const;
    void setCurrentTab(int sheet, int tab);
    void setWizard(int sheet, bool on);
    void setNoSheet(int sheet, bool on);
    void display(const std::vector<std::pair<int, std::uint8_t>>& values);
    void showMessageBox(const QString& text, std::function<void()> closed);
    // A window of its own that this one waits on (its message box, the frame's printer setup),
    // or null when there is none any more: meanwhile the window takes no input, a close request
    // to it is dropped, and activating it brings that window forward.
    void setModal(QWidget* modal);

    // Placement in dialog units.
    std::int32_t x() const;
    std::int32_t y() const;
    std::int32_t width() const;
    std::int32_t height() const;
    void setPosition(std::int32_t x, std::int32_t y);
    void setSize(std::int32_t width, std::int32_t height);
    void setMaximized(bool on);
    void setMinimized(bool on);
    bool isMaximized() const;
    bool isMinimized() const;
    Window::Placement placement() const;

    // The default handling of a close request: true when the window's loop may end.
    bool closeRequestGranted();
    // The frame's closing asks this window to close: a close-down, with the placement of now.
    void askToClose();

signals:
    void discarded();
    void blockedChanged();
    void closeRefused(); // the procedure kept its window open after a close request

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        const ControlDef* def = nullptr;
        QWidget* widget = nullptr;
        // For a tab, and for a control on a tab: the sheet's number and the tab's position.
        int sheet = 0;
        int tab = 0;
    };

    void buildFrame();
    void buildOwned();
    void buildControls(QWidget* parent);
    // Sizes a control whose definition gives no width or height to its contents.
    void fitToContents(const Control& control);
    void buildMenu(QMainWindow* frame);
    void buildStatusBar(QMainWindow* frame);
    void placeDefault();
    QPoint centreOnFrame(const QMargins& decoration);
    void centreForOwnDecoration();
    void framed();
    bool managerPlaces() const;
    bool managerYetToPlace() const;
    bool givenPlaceHolds() const;
    bool placeSettled();
    void lookAtPlace();
#ifndef _WIN32
    bool placeAskable() const;
    void settleOn(const platform::WindowShowing& now);
    void takeLookAtPlace(int retryMs); // the wait before the next look at its answer
#endif
    void maximizeMapped();
    void placeReported();
    void placedByManager();
    QSize clientPixels() const;
    bool closeOwnedWindows();
    // What the placement reads may change now: the one a procedure holds is stale.
    void placementMayChange() {
        ++core_->placementChanges;
    }
    void bringModalForward();

    std::shared_ptr<WindowCore> core_;
    const WindowDef& def_;
    DialogUnits units_;
    QPointer<QWidget> top_;
    QMdiArea* clientArea_ = nullptr;
    QPointer<QWidget> modal_;
    std::vector<Control> controls_;
    bool opened_ = false;
    bool shown_ = false;
    bool maximizeWhenMapped_ = false; // shown, its maximising still to come
    bool positioned_ = false;         // a position was set before the first showing
    // A coordinate set while the other is left to the window manager, which chooses it only
    // when it maps the window; applied then (in dialog units).
    std::optional<std::int32_t> pendingX_, pendingY_;
    // Until the window manager has placed the window, and until it is really moved after that,
    // its place is the one the program gave it: the dialog units as given (NoValue for a
    // coordinate left to the manager) are what a save writes, and `applied` is the outer
    // top-left in pixels that was asked for them (within what the window system holds).
    struct GivenPlace {
        std::int32_t x = NoValue;
        std::int32_t y = NoValue;
        QPoint applied;
    };
    std::optional<GivenPlace> given_;
    bool centredByGuess_ = false;                // the default place, for a guessed decoration
    void moveTo(std::int32_t x, std::int32_t y); // NoValue keeps a coordinate
    void noteMove();
    bool awaitingPlace_ = false;    // shown, and the window manager's place not seen yet
    bool placeSettled_ = false;     // shown and placed: where it is reported is where it is
    bool settleAfterPaint_ = false; // a paint's look at the place waits for the paint's end
#ifndef _WIN32
    std::unique_ptr<platform::WindowShowingQuestion> placeQuestion_; // its answer still to come
#endif
    bool placeWhenRestored_ = false; // placed by it while minimised: taken up when restored
    bool programChange_ = false;     // the program changes a control: no events
};

} // namespace rt
