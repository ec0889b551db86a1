#include "runtime/Desktop.h"

#include "runtime/GuiCall.h"
#include "runtime/WindowHost.h"

#include <QPrinter>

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
    if (owned_.removeAll(host) > 0)
        changed();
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
    if (widget)
        lastFocus_ = widget;
}

QPrinter& Desktop::printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void Desktop::release() {
    printer_.reset();
}

} // namespace rt
