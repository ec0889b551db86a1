#pragma once

// The frame's first status zone shows the message text of the menu entry that is highlighted:
// an item of an open menu, or a title or command of the bar while one of its menus is open
// (by keys or by the pointer) or the keys move along the bar. Nothing else writes there: the
// pointer over the bar with no menu open highlights nothing, though Qt sends that title's tip.
// Qt sends no tip when a menu opens under the pointer, when Esc leaves an open menu for the bar,
// or as the pointer moves to another title with a menu open, so the text is worked out from
// what is highlighted after each of these, not taken from Qt's tips.

#include <QObject>

class QLabel;
class QMenuBar;
class QWidget;

namespace rt {

class MenuStatusText : public QObject {
public:
    // `frame` is the window that receives the bar's tips; the bar has its menus already.
    MenuStatusText(QWidget* frame, QMenuBar* bar, QLabel* zone);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString highlightedText() const;
    void refreshSoon();

    QWidget* frame_;
    QMenuBar* bar_;
    QLabel* zone_;
    bool refreshPending_ = false;
    // The bar's highlight with no menu open was last moved by a key (or Esc from a menu): the
    // pointer over a title highlights nothing, also when Qt's bar keeps the focus.
    bool barByKeys_ = false;
};

} // namespace rt
