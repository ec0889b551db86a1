#pragma once

// The frame's status zones side by side across the whole status bar: the fixed zones exactly
// as wide as they are given, and the stretching ones sharing exactly what those leave. Qt's own
// status bar layout puts a margin before the first zone and a gap after each, all taken from
// the stretching zone.

#include <QObject>

#include <vector>

class QLabel;
class QStatusBar;

namespace rt {

class StatusZones : public QObject {
public:
    explicit StatusZones(QStatusBar* bar);
    // A zone `width` pixels wide; a negative width stretches, never below `minimum`.
    QLabel* add(int width, int minimum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    struct Zone {
        QLabel* label;
        int width;
        int minimum;
    };
    QStatusBar* bar_;
    std::vector<Zone> zones_;
};

} // namespace rt
