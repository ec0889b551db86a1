// The program's icon on X11, as window managers read it from each window's _NET_WM_ICON: the
// same pictures Qt would send, on every window however its native window came to be.

#include "runtime/ProgramIcon.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Reads _NET_WM_ICON back from the X server and compares it with the property Qt itself sets for
// the same icon. initTestCase records that reference in expected_, shows one window without an
// icon and then calls rt::giveEveryWindowTheProgramIcon. The tests after it depend on that single
// call: they look at the earlier window, at new ones and at ones whose native window is replaced.
// Popups and windows with their own icon are checked as exceptions.
xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

std::vector<std::uint32_t> iconOf(QWindow* window) {
    xcb_connection_t* c = connection();
    const char name[] = "_NET_WM_ICON";
    // xcb replies are allocated with malloc, so the owner releases them with free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr),
        &std::free);
    // The length limit counts 32-bit units, so 1 << 20 allows 4 MiB, far more than the 21768
    // values expected here.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(window->winId()),
                                                atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 20),
                               nullptr),
        &std::free);
    // A window without the property answers with format 0, which becomes an empty vector.
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, four to a value. The values are copied out before the reply is
    // freed.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// The first picture's size, for a message that says what a window has instead.
QByteArray firstSize(const std::vector<std::uint32_t>& icon) {
    // A picture starts with its width and height, so fewer than two values hold no picture.
    return icon.size() < 2 ? QByteArray("none")
                           : QByteArray::number(icon[0]) + 'x' + QByteArray::number(icon[1]);
}

void showAndWait(QWidget* widget) {
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
}

} // namespace

class TestProgramIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // What Qt sends for the icon itself, on a window of its own icon.
        reference_.setIcon(rt::programIcon());
        // Makes the native window, and with it the property, without showing anything.
        reference_.create();
        expected_ = iconOf(&reference_);
        // Four pictures, each a width, a height and one value per pixel: 258 + 1026 + 4098 + 16386
        // = 21768.
        QCOMPARE(expected_.size(),
                 std::size_t(2 + 16 * 16 + 2 + 32 * 32 + 2 + 64 * 64 + 2 + 128 * 128));
        earlier_ = std::make_unique<QWidget>();
        earlier_->resize(200, 100);
        showAndWait(earlier_.get());
        // Proves the window starts without an icon, so a later match must come from the call
        // below.
        QCOMPARE(firstSize(iconOf(earlier_->windowHandle())), QByteArray("none"));
        rt::giveEveryWindowTheProgramIcon();
    }

    void shownBeforeTheIconWasGiven() {
        // Sizes are compared first because a mismatch there prints something readable; the next
        // line compares every pixel.
        QCOMPARE(firstSize(iconOf(earlier_->windowHandle())), firstSize(expected_));
        QVERIFY(iconOf(earlier_->windowHandle()) == expected_);
        // Qt's own, of the window's own icon, stays.
        QVERIFY(iconOf(&reference_) == expected_);
    }

    void shownAfter_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("window") << 0;
        QTest::newRow("dialog of a window") << 1;
        QTest::newRow("message box") << 2;
    }
    void shownAfter() {
        QFETCH(int, kind);
        std::unique_ptr<QWidget> widget;
        if (kind == 0)
            widget = std::make_unique<QWidget>();
        else if (kind == 1)
            widget = std::make_unique<QWidget>(earlier_.get(), Qt::Dialog);
        else
            widget = std::make_unique<QMessageBox>(QMessageBox::Warning, "Box", "Text");
        widget->resize(200, 100);
        showAndWait(widget.get());
        QVERIFY2(iconOf(widget->windowHandle()) == expected_,
                 firstSize(iconOf(widget->windowHandle())));
    }

    void nativeWindowMadeAnew_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("kept above the others once shown") << 0;
        QTest::newRow("a child made a window") << 1;
        QTest::newRow("hidden, destroyed and shown again") << 2;
    }
    void nativeWindowMadeAnew() {
        QFETCH(int, how);
        QWidget holder;
        // Declared after holder and so destroyed before it. If the test ends while the widget is
        // still a child, holder no longer has it to delete.
        auto widget = std::make_unique<QWidget>(how == 1 ? &holder : nullptr);
        widget->resize(200, 100);
        if (how == 1) {
            holder.resize(300, 200);
            showAndWait(&holder);
            // Without this the child would have no window handle of its own to ask below.
            widget->winId(); // a native child first
        } else {
            showAndWait(widget.get());
        }
        const WId before = widget->windowHandle()->winId();
        if (how == 0) {
            // Changing the flags hides a shown widget, so it has to be shown again below.
            widget->setWindowFlag(Qt::WindowStaysOnTopHint);
        } else if (how == 1) {
            widget->setParent(nullptr, Qt::Window);
        } else {
            widget->hide();
            // The QWindow object survives; showing the widget again gives it a new native window.
            widget->windowHandle()->destroy();
        }
        showAndWait(widget.get());
        // Fetched again, since the widget may have a different QWindow by now.
        QWindow* window = widget->windowHandle();
        if (how != 1) // a native child keeps its native window, moved to the root
            QVERIFY(window->winId() != before);
        // Retries for a while, so the icon may arrive after the window is exposed.
        QTRY_VERIFY2(iconOf(window) == expected_, firstSize(iconOf(window)));
    }

    void popupsAndWindowsOfTheirOwnIcon() {
        QMenu menu;
        menu.addAction("Item");
        // popup() returns at once, where exec() would block the test.
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QCOMPARE(firstSize(iconOf(menu.windowHandle())), QByteArray("none"));
        menu.hide();

        QWidget own;
        QPixmap red(8, 8);
        red.fill(Qt::red);
        own.setWindowIcon(QIcon(red));
        own.resize(200, 100);
        showAndWait(&own);
        // The window keeps the single 8 x 8 picture of its own icon.
        QCOMPARE(firstSize(iconOf(own.windowHandle())), QByteArray("8x8"));
    }

    void cleanupTestCase() { earlier_.reset(); }

private:
    // Carries the icon itself, so its property shows what Qt sends unaided.
    QWindow reference_;
    std::vector<std::uint32_t> expected_;
    // Shown before the icon is given out, and kept through the tests as the parent of the dialog
    // in shownAfter.
    std::unique_ptr<QWidget> earlier_;
};

QTEST_MAIN(TestProgramIcon)
#include "tst_programicon.moc"
