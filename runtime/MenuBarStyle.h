#pragma once

// The frame's menu bar draws the entry the keys or the pointer are on, as Windows does. Qt's
// own styles (Fusion among them) light a bar entry only while its menu is open, so the walk
// along the bar after Alt could not be followed by eye. The bar and its menus also take the
// keys the same way under every style: some (Adwaita) switch off Alt alone and the keys of the
// bar's keyboard mode.

#include <QProxyStyle>

namespace rt {

class MenuBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace rt
