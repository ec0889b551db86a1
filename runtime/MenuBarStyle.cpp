/*
 * Wraps another style and changes two of its answers, how a live menu bar entry is painted and
 * whether Alt reaches the bar; the rest passes through.
 */
#include "runtime/MenuBarStyle.h"

#include <QStyleOptionMenuItem>

namespace rt {

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    // Both bits must be set, so a disabled entry keeps the style's own look even while selected.
    constexpr State Lit = State_Selected | State_Enabled;
    if (element == CE_MenuBarItem && (option->state & Lit) == Lit) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // A selected entry is drawn as the one whose menu is open: the style's highlight.
            QStyleOptionMenuItem lit(*item);
            lit.state |= State_Sunken;
            QProxyStyle::drawControl(element, &lit, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    // The F10 handling in MenuBarKeys needs this too, as it sends the frame an Alt tap.
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace rt
