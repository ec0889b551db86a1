/*
 * Measures how long posted key presses wait before the target's thread handles them. A worker
 * thread stamps and posts them, and the event filter on the target subtracts the stamp on arrival.
 * The target must outlive the probe.
 */
#include "LatencyProbe.h"

#include "Harness.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <random>

namespace bench {

namespace {

constexpr Qt::Key ProbeKey = Qt::Key_F13; // bound to nothing in the program

quint64 nowNs() {
    return static_cast<quint64>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count());
}

} // namespace

LatencyProbe::LatencyProbe(QObject* target) : target_(target) {
    target_->installEventFilter(this);
}

LatencyProbe::~LatencyProbe() {
    stop();
    target_->removeEventFilter(this);
}

void LatencyProbe::start(int samples, int intervalUs) {
    // Joins any earlier worker, since assigning over a running std::thread terminates the process.
    // Presses still queued would count towards the new run, so wait for finished() first.
    stop();
    stop_ = false;
    done_ = false;
    posted_ = 0;
    delivered_ = 0;
    latencies_.clear();
    thread_ = std::thread([this, samples, intervalUs] {
        std::mt19937 random(12345);
        // An interval of 2000 gives sleeps of 1000 to 3000 microseconds; the fixed seed repeats
        // the same sequence.
        std::uniform_int_distribution<int> jitter(-intervalUs / 2, intervalUs / 2);
        for (int i = 0; (samples == 0 || i < samples) && !stop_; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(intervalUs + jitter(random)));
            auto* press = new QKeyEvent(QEvent::KeyPress, ProbeKey, Qt::NoModifier);
            press->setTimestamp(nowNs());
            // Counted before posting, so deliveries cannot overtake the count.
            posted_.fetch_add(1);
            QCoreApplication::postEvent(target_, press);
        }
        done_ = true;
    });
}

void LatencyProbe::stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

bool LatencyProbe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == ProbeKey) {
            latencies_.push_back(static_cast<double>(nowNs() - key->timestamp()) / 1e6);
            ++delivered_;
            // Swallowed here, so the target never sees the probe's key.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bench
