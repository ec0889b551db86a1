#pragma once

// How the program meets screen readers: what Qt needs to know before and after the application
// object is made.

#include <QString>

class QLabel;
class QMenuBar;

namespace rt::detail {

// Before the QApplication: Qt 6.4 decides once, when it finds the accessibility bus, whether to
// join it, and never looks again; a screen reader started later would find the program
// silent. So the program joins whenever the bus is there, as GTK programs do (NO_AT_BRIDGE=1
// keeps it out, as it keeps GTK out).
void joinAccessibilityBus();

// After the QApplication: the accessible views of the runtime's own controls.
void installAccessibleControls();

// Names for the parts of a frame that show none of their own: the menu bar is "Application", as
// Windows calls it, each of its menus is named after its title.
void nameMenus(QMenuBar* bar);
// A status zone is read by its text; while it has none, by `title`, so that it is not a
// nameless blank.
void nameStatusZone(QLabel* zone, const QString& title);

// A text as it is spoken: without the marks of its access key.
QString withoutAccessKey(QString text);

} // namespace rt::detail
