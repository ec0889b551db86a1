#include "platform/LogoffGuard.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QWidget>

#include <utility>

namespace platform {

namespace {

void warnStillActive() {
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

void bringToFront(QWidget* window) {
    if (window && window->isVisible() && window->isEnabled()) {
        window->raise();
        window->activateWindow();
    }
}

} // namespace

void installLogoffGuard(std::function<QWidget*()> askedWindow) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Nothing of a session is kept, so the session manager must never restart us.
    QObject::connect(
        app, &QGuiApplication::saveStateRequest, app,
        [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); },
        Qt::DirectConnection);
    QObject::connect(
        app, &QGuiApplication::commitDataRequest, app,
        [askedWindow = std::move(askedWindow)](QSessionManager& manager) {
            manager.setRestartHint(QSessionManager::RestartNever);
            // Asking for interaction waits until the session manager grants it.
            if (manager.allowsInteraction()) {
                bringToFront(askedWindow ? askedWindow() : nullptr);
                warnStillActive();
            }
            // release() first would end the interaction without refusing.
            manager.cancel();
        },
        Qt::DirectConnection);
}

} // namespace platform
