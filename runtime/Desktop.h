#pragma once

// The runtime's GUI-thread state for the whole run: the frame, the owned windows in the order
// they were opened, the control that last had the focus.

#include "runtime/WindowHost.h"

#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>

namespace rt {

class Desktop {
public:
    static Desktop& instance();

    WindowHost* frame() const { return frame_; }
    void setFrame(WindowHost* frame) { frame_ = frame; }

    void addOwned(WindowHost* host);
    void removeOwned(WindowHost* host);
    // Open owned windows, the most recently opened first.
    QList<WindowHost*> ownedNewestFirst() const;
    int ownedCount() const { return static_cast<int>(owned_.size()); }
    // The most recently opened window that no box of its own holds; null when there is none.
    // Looks no further back than it must, as the frame's closing asks once per window.
    WindowHost* newestUnblocked() const;

    QWidget* lastFocus() const { return lastFocus_; }
    void noteFocus(QWidget* widget);

    void release(); // drops what must go before the application object (the printer)

    // The program is ending (a signal, the session): every window goes, refusing nothing.
    bool closing() const { return closing_; }
    void setClosing() { closing_ = true; }
    // The frame is closing its windows, or the program is ending: a message box asked for now
    // is answered at once, unseen.
    bool frameClosing() const { return frameClosing_ || closing_; }
    void setFrameClosing(bool on) { frameClosing_ = on; }

    // Wakes `loop` (run with detail::runLoop) whenever a window opens or goes, a procedure
    // thread ends, or a window's message box comes or goes; null stops it.
    void setChangeWaiter(QEventLoop* loop) { waiter_ = loop; }
    void changed();

private:
    QPointer<WindowHost> frame_;
    QList<QPointer<WindowHost>> owned_;
    QPointer<QWidget> lastFocus_;
    QPointer<QEventLoop> waiter_;
    // Read by procedure threads too (closingDown()).
    std::atomic<bool> closing_ = false;
    std::atomic<bool> frameClosing_ = false;
};

} // namespace rt
