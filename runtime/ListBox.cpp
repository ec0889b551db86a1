#include "runtime/ListBox.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>

namespace rt {

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
}

int ListBox::choice() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? 0 : row(selected.front()) + 1;
}

void ListBox::setFlatTransparent() {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::AlternateBase, Qt::transparent);
    setPalette(p);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    const int before = choice();
    // With nothing highlighted, an arrow key lands on the first entry rather than moving on
    // from the focus rectangle; End, Page Down and typed letters keep their own meaning.
    if (before == 0 && count() > 0) {
        const int key = event->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
            setCurrentIndex(QModelIndex());
        else if (!currentIndex().isValid())
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    }
    inUserInput_ = true;
    QListWidget::keyPressEvent(event);
    inUserInput_ = false;
    const int after = choice();
    if (after != before && after != 0)
        emit reported(after);
}

void ListBox::keyboardSearch(const QString& search) {
    // Qt matches the first character, and every entry here begins with a blank. One letter at a
    // time, from the entry after the highlighted one round to it, as the platform's list does.
    const QString letter = search.right(1);
    if (letter.isEmpty() || letter.at(0).isSpace() || count() == 0)
        return;
    const int from = choice(); // the row after the highlighted entry; the first row if none
    for (int i = 0; i < count(); ++i) {
        const int row = (from + i) % count();
        const QString text = item(row)->text();
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        if (QStringView(text).mid(start).startsWith(letter, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return;
        }
    }
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    // Qt lets Ctrl take the highlight off an entry, and a click below the entries clear it.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void ListBox::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    // Qt tells screen readers only that the list got the focus, so they say its name and size
    // but not where the user is; in a list whose arrow keys act at once, the highlighted entry
    // is what the user must hear. Told after Qt's own word on the list, which comes later.
    if (QAccessible::isActive())
        QMetaObject::invokeMethod(this, &ListBox::announceHighlighted, Qt::QueuedConnection);
}

void ListBox::announceHighlighted() {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (!hasFocus() || selected.isEmpty())
        return;
    const QModelIndex highlighted = indexFromItem(selected.front());
    if (currentIndex() != highlighted) {
        // Moving the focus rectangle there tells them itself.
        selectionModel()->setCurrentIndex(highlighted, QItemSelectionModel::NoUpdate);
        return;
    }
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(highlighted.row()); // one column, no hidden rows: the entry's row
    QAccessible::updateAccessibility(&focus);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    inUserInput_ = true;
    QListWidget::mousePressEvent(event);
    inUserInput_ = false;
    // Only a press that leaves an entry highlighted is a choice.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid() &&
        choice() != 0)
        emit reported(choice());
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    const int before = choice();
    inUserInput_ = true;
    QListWidget::mouseMoveEvent(event);
    inUserInput_ = false;
    const int after = choice();
    if (after != before && after != 0)
        emit reported(after);
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListWidget::selectionChanged(selected, deselected);
    // A choice made some other way, such as by an accessibility tool, is reported too.
    if (!inUserInput_ && !selected.isEmpty())
        emit reported(choice());
}

} // namespace rt
