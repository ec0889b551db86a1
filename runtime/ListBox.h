#pragma once

// A one-column list box that reports a choice on every keyboard change of its highlighted
// entry and on every mouse click on an entry, also when the entry clicked is already the
// highlighted one. As a single-selection list box of the platform, its highlight moves but
// cannot be taken away (Ctrl+click, Ctrl+Space, a click below the entries), and a typed letter
// moves to the next entry that begins with it, leading blanks aside.

#include <QListWidget>

namespace rt {

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent);

    int choice() const; // 1-based highlighted entry, 0 = none
    void setFlatTransparent();

signals:
    void reported(int choice);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void focusInEvent(QFocusEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void announceHighlighted();

    bool inUserInput_ = false; // key and mouse handlers report for themselves
};

} // namespace rt
