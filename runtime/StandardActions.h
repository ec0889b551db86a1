#pragma once

// The built-in commands of menu entries and buttons, carried out by the runtime itself.

class QMenu;

namespace rt {

class WindowHost;

void runStandardAction(int code, WindowHost& host);
// Makes `menu` the frame's window list: it lists the client area's child windows.
void attachWindowList(QMenu* menu, WindowHost& frame);

} // namespace rt
