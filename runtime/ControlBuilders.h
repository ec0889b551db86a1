#pragma once

// One builder per kind of control: each makes the control's widget from its definition and
// connects the widget's activity to the window's events. Placing and sizing the widget is the
// window's, the same for every kind.

#include "runtime/Definition.h"

#include <QString>

class QWidget;

namespace rt {

class WindowHost;

struct ControlSite {
    WindowHost& host;
    QWidget* parent; // the window the control stands on
    int number;      // the control's number in its window
    int owner = 0;   // the number of its sheet or tab, defined before it; 0 on the window
    int tab = 0;     // set by a tab's builder: its position on its sheet
};

// Makes the widget of a control; null for a control without a widget of its own (a tab is a
// heading on its sheet).
using ControlBuilder = QWidget* (*)(const ControlDef& def, ControlSite& site);
ControlBuilder builderFor(ControlKind kind);

// A definition's text as the widgets show it (null reads as empty).
inline QString uiText(const char* text) {
    return QString::fromUtf8(text ? text : "");
}

} // namespace rt
