#include "runtime/ListBox.h"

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

void ListBox::mousePressEvent(QMouseEvent* event) {
    inUserInput_ = true;
    QListWidget::mousePressEvent(event);
    inUserInput_ = false;
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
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
