/*
 * Tracks the owned windows in opening order and wakes the loop registered as waiter when one is
 * added or removed. The entries are guarded pointers that turn null when their window is
 * destroyed, so the walks from the newest end test each one before using it.
 */
#include "runtime/Desktop.h"

#include "runtime/GuiCall.h"
#include "runtime/PrintModule.h"
#include "runtime/WindowHost.h"

namespace rt {

Desktop& Desktop::instance() {
    static Desktop desktop;
    return desktop;
}

void Desktop::addOwned(WindowHost* host) {
    owned_.append(host);
    changed();
}

void Desktop::removeOwned(WindowHost* host) {
    // Searched from the newest: windows mostly go newest first.
    for (qsizetype i = owned_.size() - 1; i >= 0; --i)
        if (owned_[i] == host) {
            owned_.remove(i);
            changed();
            // A host that is not in the list gets no further than the loop and wakes nobody.
            return;
        }
}

WindowHost* Desktop::newestUnblocked() const {
    for (auto it = owned_.crbegin(); it != owned_.crend(); ++it)
        if (*it && !(*it)->core().blocked)
            return *it;
    return nullptr;
}

void Desktop::changed() {
    if (waiter_)
        detail::wakeLoop(waiter_);
}

QList<WindowHost*> Desktop::ownedNewestFirst() const {
    QList<WindowHost*> list;
    for (auto it = owned_.crbegin(); it != owned_.crend(); ++it)
        if (*it)
            list.append(*it);
    return list;
}

void Desktop::noteFocus(QWidget* widget) {
    // A null widget leaves the remembered control in place.
    if (widget)
        lastFocus_ = widget;
}

void Desktop::release() {
    detail::releasePrinter();
}

} // namespace rt
