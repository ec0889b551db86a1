#include "runtime/LogoffWarning.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace rt {

void warnLogoffRefused(QWidget* askedWindow) {
    if (askedWindow && askedWindow->isVisible() && askedWindow->isEnabled()) {
        askedWindow->raise();
        askedWindow->activateWindow();
    }
    QMessageBox box(QMessageBox::Warning,
                    QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
                    QStringLiteral("Application still active.\n\nQuit the application before "
                                   "quitting Windows."),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // Qt has no system modality: application-modal and kept above other windows is the
    // nearest to a box that holds up the log-off until it is answered. The flag comes after
    // the modality because QMessageBox::setWindowModality resets the window flags.
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace rt
