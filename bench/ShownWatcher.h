#pragma once

// Notices the moment a top-level window of a given title is on screen with the keyboard focus
// in one of its lists: its first expose has been delivered (so its first paint and flush are
// done) and a list of it has received FocusIn. Installed on the application, so it sees the
// program's windows and the baseline's alike.

#include "Harness.h"

#include <QObject>
#include <QString>

#include <functional>

namespace bench {

class ShownWatcher : public QObject {
public:
    ShownWatcher();
    ~ShownWatcher() override;

    // Watches for the next window titled `title`; `shown` gets the time it was complete.
    void arm(const QString& title, std::function<void(Clock::time_point)> shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();

    QString title_;
    std::function<void(Clock::time_point)> shown_;
    bool installed_ = false;
    bool armed_ = false;
    bool exposed_ = false;
    bool focused_ = false;
    bool checkQueued_ = false;
};

} // namespace bench
