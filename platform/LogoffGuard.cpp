#include "platform/LogoffGuard.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <utility>

namespace platform {

void installLogoffGuard(std::function<void()> warn) {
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
        [warn = std::move(warn)](QSessionManager& manager) {
            manager.setRestartHint(QSessionManager::RestartNever);
            // Asking for interaction waits until the session manager grants it.
            if (manager.allowsInteraction() && warn)
                warn();
            // release() first would end the interaction without refusing.
            manager.cancel();
        },
        Qt::DirectConnection);
}

} // namespace platform
