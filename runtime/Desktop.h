#pragma once

// The runtime's GUI-thread state for the whole run: the frame, the owned windows in the order
// they were opened, the control that last had the focus, the current printer.

#include "runtime/WindowHost.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPrinter;

namespace rt {

class Desktop {
public:
    static Desktop& instance();

    WindowHost* frame() const { return frame_; }
    void setFrame(WindowHost* frame) { frame_ = frame; }

    void addOwned(WindowHost* host) { owned_.append(host); }
    void removeOwned(WindowHost* host) { owned_.removeAll(host); }
    // Open owned windows, the most recently opened first.
    QList<WindowHost*> ownedNewestFirst() const;

    QWidget* lastFocus() const { return lastFocus_; }
    void noteFocus(QWidget* widget);

    QPrinter& printer();
    void release(); // drops the printer before the application object goes

    bool closing() const { return closing_; }
    void setClosing() { closing_ = true; }

private:
    QPointer<WindowHost> frame_;
    QList<QPointer<WindowHost>> owned_;
    QPointer<QWidget> lastFocus_;
    std::unique_ptr<QPrinter> printer_;
    bool closing_ = false;
};

} // namespace rt
