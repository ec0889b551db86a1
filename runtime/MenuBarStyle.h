#pragma once

// The frame's menu bar draws the entry the keys or the pointer are on, as Windows does. Qt's
// own styles (Fusion among them) light a bar entry only while its menu is open, so the walk
// along the bar after Alt could not be followed by eye.

#include <QProxyStyle>

namespace rt {

class MenuBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

} // namespace rt
