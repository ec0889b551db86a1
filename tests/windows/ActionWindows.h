#pragma once

// What the tests of the call procedures and aesthetics windows share: opening them, their lists,
// the texts they show and the message box their actions raise.

#include "Harness.h"

#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace actionwindows {

using harness::gui;

struct Kind {
    const char* menu;
    const char* title;
};
inline constexpr Kind CallProcedures{"Call A Procedure", "Call procedures"};
inline constexpr Kind Aesthetics{"Prettier", "Aesthetics"};

// The window's list `which` (1 or 2), counted from the top.
inline QListWidget* list(QWidget* window, int which) {
    QList<QListWidget*> lists = window->findChildren<QListWidget*>();
    std::sort(lists.begin(), lists.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return lists.value(which - 1);
}

inline QStringList visibleTexts(QWidget* window) {
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window))
            texts << label->text();
    texts.sort();
    return texts;
}

inline void clickEntry(QWidget* window, int which, int row) {
    gui([&] {
        QListWidget* l = list(window, which);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->item(row)).center());
    });
}

inline QWidget* open(const Kind& kind) {
    return harness::openWindow(kind.menu, kind.title);
}

inline QWidget* waitForBox() {
    harness::waitUntil(
        [] { return harness::messageBox() && harness::messageBox()->isActiveWindow(); });
    return gui([] { return harness::messageBox(); });
}

} // namespace actionwindows
