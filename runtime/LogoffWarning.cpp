#include "runtime/LogoffWarning.h"

#include "runtime/Desktop.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace rt {

namespace {
QPointer<QMessageBox> shown;
} // namespace

void warnLogoffRefused(QWidget* askedWindow) {
    if (Desktop::instance().closing() || shown)
        return;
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
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK")); // the program's, not Qt's

    // Qt has no system modality: application-modal and kept above other windows is the
    // nearest to a box that holds up the log-off until it is answered. The flag comes after
    // the modality because QMessageBox::setWindowModality resets the window flags.
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    shown = &box;
    box.exec();
}

void closeLogoffWarning() {
    if (shown)
        shown->done(0);
}

} // namespace rt
