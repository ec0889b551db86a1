// The program as a session sees it: a frame window with the log-off guard and its warning. It
// reports on stdout, one line each, the session requests it gets and every box the guard
// shows (as JSON), and answers each box with a click on OK.
// Usage: quorvane [--no-asked-window]

#include "platform/LogoffGuard.h"
#include "runtime/LogoffWarning.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSessionManager>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

namespace {

void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Whether `upper` is above `lower` in the X server's stacking order. Without a window
// manager top-level windows are direct children of the root, listed bottom first.
bool stackedAbove(const QWidget& upper, const QWidget& lower) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return false;
    const std::span children(xcb_query_tree_children(tree.get()),
                             static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
    const auto at = [&](const QWidget& w) {
        return std::ranges::find(children, static_cast<xcb_window_t>(w.winId())) - children.begin();
    };
    return at(upper) > at(lower);
}

QByteArray describe(const QMessageBox& box, bool frameRaised) {
    QJsonObject o;
    o["icon"] = box.icon() == QMessageBox::Warning ? "warning" : "other";
    o["buttons"] =
        box.standardButtons() == QMessageBox::Ok && box.buttons().size() == 1 ? "ok" : "other";
    o["modality"] = box.windowModality() == Qt::ApplicationModal ? "application" : "other";
    o["onTop"] = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    o["plainText"] = box.textFormat() == Qt::PlainText;
    o["title"] = box.windowTitle();
    o["text"] = box.text();
    o["frameRaised"] = frameRaised;
    return "box " + QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool withAskedWindow = !app.arguments().contains("--no-asked-window");

    // Both windows stay clear of the pointer: without a window manager the X server gives
    // focus to the window under it.
    QWidget frame;
    frame.setWindowTitle("frame");
    frame.setGeometry(20, 20, 300, 200);
    frame.show();
    QWidget other;
    other.setWindowTitle("other");
    other.setGeometry(360, 20, 200, 120);
    other.show(); // above the frame
    other.activateWindow();

    // Connected before the guard, so these run first.
    QObject::connect(
        &app, &QGuiApplication::saveStateRequest, &app,
        [](QSessionManager&) { say("save-state-request"); }, Qt::DirectConnection);
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &app,
        [](QSessionManager&) { say("commit-data-request"); }, Qt::DirectConnection);
    platform::installLogoffGuard(
        [&] { rt::warnLogoffRefused(withAskedWindow ? &frame : nullptr); });

    // Any box the guard shows runs its own event loop, in which this timer keeps firing.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        say(describe(*box, stackedAbove(frame, other)));
        if (auto* ok = box->button(QMessageBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->done(0); // a wrong box must not hold the session up either
        say("box-answered");
    });
    watch.start();

    say("ready");
    const int rc = app.exec();
    say("exit");
    return rc;
}
