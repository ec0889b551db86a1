#pragma once

// What the settings-file suites share: a settings file of given text, a key's value as the
// settings manager reads it, and a window opened but never shown.

#include "Harness.h"

#include "app/SettingsFile.h"
#include "runtime/Window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace settingstest {

inline void writeSettings(const QByteArray& text) {
    harness::removeSettings();
    // The suite's first test may write the file before any run made its directory.
    QVERIFY(QDir().mkpath(QFileInfo(harness::settingsPath()).path()));
    QFile file(harness::settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

inline QString value(const char* section, const char* key) {
    return QString::fromStdString(app::Settings().ReadValue(section, key, "<none>"));
}

// A window of the given definition, opened but never shown, on the GUI thread.
struct OpenWindow {
    explicit OpenWindow(const rt::WindowDef& def) : window(rt::Window::build(def)) {
        window.open();
    }
    rt::Window window;
};

} // namespace settingstest
