#include "runtime/ProgramIcon.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <windows.h>

namespace rt {

QIcon programIcon() {
    // The executable's own icon resource, at the sizes it holds: Qt gives it to the window
    // classes that have a system menu, and this gives it to the owned windows without one as
    // well. The folder ships no SVG icon engine.
    QIcon icon;
    const HINSTANCE self = GetModuleHandleW(nullptr);
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        auto* handle =
            static_cast<HICON>(LoadImageW(self, L"IDI_ICON1", IMAGE_ICON, size, size, 0));
        if (!handle)
            continue;
        icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
        DestroyIcon(handle);
    }
    return icon;
}

namespace {
QIcon readIcon; // GUI thread only
} // namespace

void readProgramIcon() {
    if (readIcon.isNull())
        readIcon = programIcon();
}

void giveEveryWindowTheProgramIcon() {
    readProgramIcon();
    QApplication::setWindowIcon(readIcon);
    readIcon = QIcon();
}

} // namespace rt
