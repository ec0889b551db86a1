#pragma once

// The program's icon, which every window carries.

#include <QIcon>

namespace rt {

QIcon programIcon();

// Gives the icon to every window shown by now and to each one shown later.
void giveEveryWindow(const QIcon& icon);

// Gives every window the program's icon just after the first window's first paint (or, when no
// window is painted soon, as one shown minimised is not, after a short while).
void giveProgramIconAfterFirstPaint();

} // namespace rt
