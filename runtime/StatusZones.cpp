#include "runtime/StatusZones.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

namespace rt {

namespace {
// Above and below the zones, as Qt's status bar leaves.
constexpr int SpaceAbove = 3;
constexpr int SpaceBelow = 2;
} // namespace

StatusZones::StatusZones(QStatusBar* bar) : QObject(bar), bar_(bar) {
    bar->installEventFilter(this);
}

QLabel* StatusZones::add(int width, int minimum) {
    // A child of the bar but not one of its items: the bar's layout does not place it.
    auto* label = new QLabel(bar_);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    zones_.push_back({label, width, minimum});
    bar_->setMinimumHeight(
        std::max(bar_->minimumHeight(), label->sizeHint().height() + SpaceAbove + SpaceBelow));
    place();
    return label;
}

void StatusZones::place() {
    int fixed = 0;
    int stretching = 0;
    for (const Zone& zone : zones_) {
        if (zone.width < 0)
            ++stretching;
        else
            fixed += zone.width;
    }
    const int left = bar_->width() - fixed;
    const int height = std::max(0, bar_->height() - SpaceAbove - SpaceBelow);
    int x = 0;
    int shared = 0;
    for (const Zone& zone : zones_) {
        int width = zone.width;
        if (width < 0) {
            // Equal shares; the last stretching zone takes what the division leaves over.
            ++shared;
            width = shared == stretching ? left - (stretching - 1) * (left / stretching)
                                         : left / stretching;
            width = std::max(width, zone.minimum);
        }
        zone.label->setGeometry(x, SpaceAbove, width, height);
        x += width;
    }
}

bool StatusZones::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace rt
