#include "runtime/ProgramIcon.h"

#include "platform/WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QResource>
#include <QWindow>
#include <QtEndian>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rt {

namespace {

// Given the application's icon, Qt's X11 plugin converts all its pictures and sends them twice
// for every window it makes (once for the window, once more for its widget), and the X server
// stores them each time. Without one Qt only removes the window's icon there: its pictures are
// made once, here, and sent to each window once, after Qt.
class EachWindowIcon final : public QObject {
public:
    explicit EachWindowIcon(std::vector<std::uint32_t> pictures)
        : QObject(QCoreApplication::instance()), pictures_(std::move(pictures)) {
        QCoreApplication::instance()->installEventFilter(this);
        for (QWindow* window : QGuiApplication::topLevelWindows())
            give(window, true);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::WindowIconChange:
            // Sent just after Qt gave the window's native window the window's icon, or none.
            if (watched->isWindowType())
                give(static_cast<QWindow*>(watched), true);
            break;
        case QEvent::Expose:
            // A window to be kept above the others, or no longer, is made anew by Qt as it is
            // shown, without a word.
            if (watched->isWindowType())
                give(static_cast<QWindow*>(watched), false);
            break;
        case QEvent::PlatformSurface:
            if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                givenTo_.erase(watched);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void give(QWindow* window, bool again) {
        // Window managers show no icon of a popup or a tooltip; a window of its own icon keeps
        // it.
        const Qt::WindowType type = window->type();
        if (window->parent() || !window->handle() || type == Qt::Popup || type == Qt::ToolTip ||
            type == Qt::Desktop || type == Qt::ForeignWindow || !window->icon().isNull())
            return;
        const WId id = window->winId();
        const auto [given, first] = givenTo_.try_emplace(window, id);
        if (!again && !first && given->second == id)
            return;
        given->second = id;
        platform::setNetWmIcon(window, pictures_);
    }

    const std::vector<std::uint32_t> pictures_;
    std::unordered_map<QObject*, WId> givenTo_; // the native window each window's icon went to
};

} // namespace

namespace {

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The pictures as they are sent, built in beside the icon's PNGs (scripts/render-icons.sh
// writes both): decoding the PNGs would load Qt's image reader and its plugins' list, a few
// hundred KB at start-up, for pictures that never change.
std::vector<std::uint32_t> builtInPictures() {
    const QByteArray packed =
        QResource(QStringLiteral(":/icons/icons/net-wm-icon.argb")).uncompressedData();
    std::vector<std::uint32_t> pictures(std::size_t(packed.size()) / sizeof(std::uint32_t));
    qFromLittleEndian<std::uint32_t>(packed.constData(), qsizetype(pictures.size()),
                                     pictures.data());
    return pictures;
}

std::vector<std::uint32_t> readPictures; // GUI thread only

} // namespace

void readProgramIcon() {
    if (onX11() && readPictures.empty())
        readPictures = builtInPictures();
}

void giveEveryWindowTheProgramIcon() {
    if (!onX11()) {
        QApplication::setWindowIcon(programIcon());
        return;
    }
    readProgramIcon();
    new EachWindowIcon(std::exchange(readPictures, {})); // owned by the application
}

} // namespace rt
