// Many windows asked for at once on an X display with no window manager, where only the
// program's own activation gives a window the keyboard focus.

#include "Harness.h"

#include "runtime/GuiTasks.h"
#include "runtime/MessageBox.h"

#include <QListWidget>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using harness::gui;

namespace {

// The top-level window of a title that was shown last.
class LastShown final : public QObject {
public:
    explicit LastShown(QString title) : title_(std::move(title)) { qApp->installEventFilter(this); }
    QWidget* window() const { return last_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget && widget->isWindow() && widget->windowTitle() == title_)
                last_ = widget;
        return false;
    }

private:
    QString title_;
    QPointer<QWidget> last_;
};

bool focusInListOf(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    return window && QApplication::activeWindow() == window && focus && focus->window() == window &&
           qobject_cast<QListWidget*>(focus);
}

// Work on the GUI thread that posts the next piece before it ends, so that the queue never
// empties while it lasts.
struct EndlessWork final : rt::detail::GuiTask {
    explicit EndlessWork(std::shared_ptr<std::atomic<bool>> s) : stop(std::move(s)) {}
    void run() override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (std::chrono::steady_clock::now() < until) {
        }
        if (!*stop)
            rt::detail::postToGui(std::make_unique<EndlessWork>(stop));
    }
    std::shared_ptr<std::atomic<bool>> stop;
};

} // namespace

class TestOpeningBurst : public QObject {
    Q_OBJECT
private slots:
    void init() { harness::removeSettings(); }

    // All open with their first field selected, and the one shown last ends up active with the
    // keyboard focus in its list, as if each had been activated in turn; an older one
    // activated afterwards takes the focus into its own list.
    void lastShownEndsActive_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("twenty") << 20;
    }
    void lastShownEndsActive() {
        QFETCH(int, count);
        RUN_IN_FRAME([count] {
            std::unique_ptr<LastShown> lastShown(
                gui([] { return new LastShown(QStringLiteral("Tabs ...")); }));
            gui([count] {
                QAction* command = harness::menuAction("Changing Tabs");
                for (int i = 0; i < count; ++i)
                    command->trigger();
            });
            GUI_TRY_COMPARE(int(harness::windowsTitled("Tabs ...").size()), count);
            GUI_TRY_VERIFY(focusInListOf(lastShown->window()));
            const QList<QWidget*> windows = gui([] { return harness::windowsTitled("Tabs ..."); });
            for (QWidget* window : windows)
                QVERIFY(gui([&] { return qobject_cast<QListWidget*>(window->focusWidget()); }));
            QWidget* other = windows.front() != lastShown->window() ? windows.front() : nullptr;
            if (other) {
                gui([&] { other->activateWindow(); });
                GUI_TRY_VERIFY(focusInListOf(other));
            }
            gui([&] { lastShown.reset(); });
        });
    }

    // A window shown while other work keeps coming does not wait for the end of that work.
    void activatedWhileWorkKeepsComing() {
        RUN_IN_FRAME([] {
            auto stop = std::make_shared<std::atomic<bool>>(false);
            std::unique_ptr<LastShown> lastShown(
                gui([] { return new LastShown(QStringLiteral("Tabs ...")); }));
            gui([&] {
                rt::detail::postToGui(std::make_unique<EndlessWork>(stop));
                harness::menuAction("Changing Tabs")->trigger();
            });
            const bool active =
                harness::waitUntil([&] { return focusInListOf(lastShown->window()); });
            *stop = true;
            QVERIFY(active);
            GUI_TRY_VERIFY(!rt::detail::guiTasksWaiting());
            gui([&] { lastShown.reset(); });
        });
    }

    // A box shown while a burst's activation still waits keeps the focus once the work is done.
    void boxShownMeanwhileKeepsTheFocus() {
        RUN_IN_FRAME([] {
            auto stop = std::make_shared<std::atomic<bool>>(false);
            gui([&] {
                rt::detail::postToGui(std::make_unique<EndlessWork>(stop));
                QAction* command = harness::menuAction("Changing Tabs");
                for (int i = 0; i < 3; ++i)
                    command->trigger();
            });
            GUI_TRY_COMPARE(int(harness::windowsTitled("Tabs ...").size()), 3);
            QPointer<rt::MessageBox> box = gui([] {
                auto* b = new rt::MessageBox(QStringLiteral("Box"), nullptr, [] {});
                b->show();
                b->activateWindow();
                return QPointer<rt::MessageBox>(b);
            });
            *stop = true;
            GUI_TRY_VERIFY(!rt::detail::guiTasksWaiting());
            GUI_TRY_VERIFY(box && QApplication::activeWindow() == box);
            // Past the longest wait too: nothing takes the focus from the box afterwards.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            QVERIFY(gui([&] { return box && QApplication::activeWindow() == box.data(); }));
            gui([&] { delete box.data(); });
        });
    }
};

QUORVANE_TEST_MAIN(TestOpeningBurst)
#include "tst_openingburst.moc"
