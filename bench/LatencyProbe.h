#pragma once

// The frame's input latency: a thread of its own posts key presses to a widget at a steady
// pace, as input arriving from outside would, and a filter on the widget takes the time from
// posting to delivery. Each event carries the moment it was posted in its timestamp.

#include <QObject>

#include <atomic>
#include <thread>
#include <vector>

namespace bench {

class LatencyProbe : public QObject {
public:
    explicit LatencyProbe(QObject* target);
    ~LatencyProbe() override;

    // Posts `samples` presses (0: until stop()), one every `intervalUs` plus a little jitter.
    void start(int samples, int intervalUs);
    void stop();
    bool finished() const { return delivered_ == posted_ && done_; }
    const std::vector<double>& latenciesMs() const { return latencies_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* target_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> posted_{0};
    int delivered_ = 0;
    std::vector<double> latencies_;
};

} // namespace bench
