#pragma once

// The keys of the frame's menu bar, the same under every Qt style: F10 enters the bar's
// keyboard mode as Alt alone does (and leaves it again), and Return, Space or Down on a command
// of the bar chooses it, as they open a menu title. (Alt alone and Return and Space come from
// Qt's own bar once its style allows them, see MenuBarStyle.)

#include <QObject>

class QMenuBar;

namespace rt {

class MenuBarKeys : public QObject {
public:
    explicit MenuBarKeys(QMenuBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleKeyboardMode();

    QMenuBar* bar_;
};

} // namespace rt
