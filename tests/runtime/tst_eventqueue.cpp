// The frame's event queue on the GUI thread: a burst of queued events comes out whole and in
// order, and what was posted to the GUI thread meanwhile is handled before the burst ends.

#include "runtime/EventQueue.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <string>

class TestEventQueue : public QObject {
    Q_OBJECT
private slots:
    void burstOnTheGuiThread_data() {
        QTest::addColumn<bool>("closedAfterBurst");
        QTest::newRow("open") << false;
        QTest::newRow("closed while queued") << true;
    }
    void burstOnTheGuiThread() {
        QFETCH(bool, closedAfterBurst);
        constexpr int Count = 100;
        rt::EventQueue queue;
        for (int i = 0; i < Count; ++i)
            queue.push({rt::Event::Accepted, i, -i});
        if (closedAfterBurst)
            queue.close();
        int taken = 0;
        int takenWhenPostedRan = -1;
        QMetaObject::invokeMethod(
            qApp, [&] { takenWhenPostedRan = taken; }, Qt::QueuedConnection);
        for (int i = 0; i < Count; ++i) {
            const std::optional<rt::QueuedEvent> event = queue.wait();
            QVERIFY(event);
            QCOMPARE(event->event, rt::Event::Accepted);
            QCOMPARE(event->control, i);
            QCOMPARE(event->value, -i);
            ++taken;
            // The frame's procedure at work on the event, as starting a window takes a while.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        QVERIFY2(takenWhenPostedRan >= 0 && takenWhenPostedRan < Count,
                 qPrintable(QString::number(takenWhenPostedRan)));
        if (!closedAfterBurst) {
            queue.push({rt::Event::CloseWindow, 0, 0});
            const std::optional<rt::QueuedEvent> last = queue.wait();
            QVERIFY(last);
            QCOMPARE(last->event, rt::Event::CloseWindow);
            queue.close();
        }
        QVERIFY(!queue.wait());
    }
};

int main(int argc, char** argv) {
    rt::initialize(argc > 0 ? argv[0] : nullptr);
    TestEventQueue test;
    const int result = QTest::qExec(&test, argc, argv);
    rt::shutdown();
    return result;
}

#include "tst_eventqueue.moc"
