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
    // With nothing highlighted the first movement key lands on the first entry, as users
    // expect of a list box, rather than moving on from the focus rectangle.
    if (before == 0)
        setCurrentIndex(QModelIndex());
    QListWidget::keyPressEvent(event);
    const int after = choice();
    if (after != before && after != 0)
        emit reported(after);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit reported(choice());
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    const int before = choice();
    QListWidget::mouseMoveEvent(event);
    const int after = choice();
    if (after != before && after != 0)
        emit reported(after);
}

} // namespace rt
