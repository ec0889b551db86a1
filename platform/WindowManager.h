#pragma once

// What the program tells, and asks, the X window manager beyond what Qt does: whether one runs,
// which title-bar functions a window offers, and whether it has a taskbar entry of its own.
// Each does nothing (or says "none") off X.

#include <QMargins>
#include <QPoint>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QWindow;

namespace platform {

// Whether a window manager runs on the program's X screen (it owns the screen's WM_Sn
// selection, or names itself in _NET_SUPPORTING_WM_CHECK). An answer serves for a tenth of a
// second, so that windows opened in one go ask once. The GUI thread only.
bool windowManagerRunning();

// The decoration the window manager will put round the window (left, top, right, bottom), asked
// of it before the window is first shown; nothing when it does not say within a moment.
std::optional<QMargins> frameExtentsBeforeShowing(QWindow* window);

// How the X server has a window now: on the screen, where its client area's top-left corner
// stands on the root window (in device pixels), or iconified by the window manager. Neither
// while it is not shown yet, or still being framed and placed by the manager.
struct WindowShowing {
    std::optional<QPoint> clientCorner;
    bool iconic = false;
};
WindowShowing windowShowing(QWindow* window);

// The same question, asked without waiting: the server answers while the program goes on, and
// the answer is read on a later turn. An answer never read is dropped with the question.
class WindowShowingQuestion {
public:
    explicit WindowShowingQuestion(QWindow* window);
    ~WindowShowingQuestion();
    WindowShowingQuestion(const WindowShowingQuestion&) = delete;
    WindowShowingQuestion& operator=(const WindowShowingQuestion&) = delete;

    // The answer once the server has given it; nothing before.
    std::optional<WindowShowing> answer();
    // Waits for the answer.
    WindowShowing awaitAnswer();

private:
    struct Asked;
    std::unique_ptr<Asked> asked_; // null when there was nothing to ask
};

// The window can only be moved: not resized, maximised, minimised, made full screen or closed
// by the window manager, whose title bar shows a system menu only when `systemMenu`. Before
// the window is first shown: the showing's round trip takes it to the server.
void offerMoveOnly(QWindow* window, bool systemMenu);

// The window has no taskbar entry of its own. Before the window is first shown, as above.
void skipTaskbar(QWindow* window);

// Gives the window these pictures as its icon (none takes its icon away): for each, its width,
// height and unpremultiplied ARGB pixels, as a window manager reads them from _NET_WM_ICON.
void setNetWmIcon(QWindow* window, const std::vector<std::uint32_t>& pictures);

} // namespace platform
