#pragma once

// The program's icon, which every window carries.

#include <QIcon>

namespace rt {

QIcon programIcon();

// Reads the program's icon, as giveEveryWindowTheProgramIcon() gives it, ahead of that.
void readProgramIcon();
// Gives the program's icon to every window shown by now and to each one shown later.
void giveEveryWindowTheProgramIcon();

// Gives every window the program's icon just after the first window's first paint (or, when no
// window is painted soon, as one shown minimised is not, after a short while).
void giveProgramIconAfterFirstPaint();

} // namespace rt
