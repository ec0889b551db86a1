#pragma once

// Keeps the menu keys in order while a screen reader listens. Qt's accessibility bridge holds
// every key press and release, asks the reader about it and then posts a copy. The menu bar
// has seen the original Alt already (its Alt toggle watches the application ahead of the
// bridge), so a copy's Alt must not act a second time: its synthesized shortcut override
// would arm the toggle again and the copy of the release would end the keyboard mode that the
// original release began; and a copy of an Alt pressed before a menu opened (Alt+F opens it
// through a shortcut, ahead of the held keys) would close that menu again. And a copy is
// posted to the window its original went to: after Esc or Return closed a menu, the keys typed
// behind it would go to the closed menu's window. The reader still
// gets every key: only the copies' second effect in the program is stopped.

#include <QObject>

namespace rt {

class ScreenReaderKeys : public QObject {
public:
    using QObject::QObject;
    // One filter for the whole application, installed once.
    static void install(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    unsigned long long sequence_ = 0;
    unsigned long long altPressed_ = 0; // when the last original Alt or Meta went down
    unsigned long long menuShown_ = 0;  // when the last menu opened
    bool copyOnItsWay_ = false;         // a copy of Alt or Meta is being handed to a widget
};

} // namespace rt
