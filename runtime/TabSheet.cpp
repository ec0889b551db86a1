#include "runtime/TabSheet.h"

#include "runtime/TabHeadingsAccessible.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace rt {

namespace {

// The headings start this far in from either edge of the sheet, as a tab widget's do.
constexpr int HeadingInset = 2;
// The page frame's top edge runs this far up under the headings, so that the current heading
// opens into its page.
constexpr int HeadingOverlap = 2;

} // namespace

TabSheet::TabSheet(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
    bar_->setDrawBase(false);
    bar_->setFocusPolicy(Qt::TabFocus);
    detail::announceTabOnFocus(bar_);
    connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
        detail::reportTabChange(bar_, shownIndex_);
        shownIndex_ = index;
        if (programChange_ || index < 0)
            return;
        current_ = index + 1;
        emit currentChanged(current_);
        emit userChangedTab(current_);
    });
}

void TabSheet::addTab(const QString& text) {
    programChange_ = true;
    bar_->addTab(text);
    programChange_ = false;
    if (current_ == 0 && bar_->count() == 1)
        current_ = 1;
    layoutBar();
}

void TabSheet::setTabText(int tab, const QString& text) {
    if (tab < 1 || tab > count())
        return;
    bar_->setTabText(tab - 1, text);
    layoutBar();
    update();
}

int TabSheet::count() const {
    return bar_->count();
}

void TabSheet::setCurrent(int tab) {
    current_ = (tab >= 1 && tab <= count()) ? tab : 0;
    if (current_ != 0) {
        programChange_ = true;
        bar_->setCurrentIndex(current_ - 1);
        programChange_ = false;
    }
    update();
    emit currentChanged(current_);
}

void TabSheet::setWizard(bool on) {
    if (on == wizard_)
        return;
    wizard_ = on;
    // Without headings the sheet is only a backdrop: no heading row, no input, no focus.
    bar_->setVisible(!on);
    bar_->setFocusPolicy(on ? Qt::NoFocus : Qt::TabFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, on);
    layoutBar();
    update();
}

void TabSheet::setNoSheet(bool on) {
    noSheet_ = on;
    update();
}

QRect TabSheet::pageRect() const {
    QRect page = rect();
    if (!wizard_)
        page.setTop(bar_->height() - HeadingOverlap);
    return page;
}

void TabSheet::layoutBar() {
    const QSize hint = bar_->sizeHint();
    bar_->setGeometry(HeadingInset, 0, qMin(hint.width(), width() - 2 * HeadingInset),
                      hint.height());
}

void TabSheet::resizeEvent(QResizeEvent*) {
    layoutBar();
}

void TabSheet::paintEvent(QPaintEvent*) {
    if (noSheet_)
        return;
    QPainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = pageRect();
    option.shape = QTabBar::RoundedNorth;
    option.tabBarSize = wizard_ ? QSize() : bar_->size();
    option.tabBarRect = wizard_ ? QRect() : bar_->geometry();
    option.selectedTabRect =
        (wizard_ || current_ == 0) ? QRect() : bar_->tabRect(current_ - 1).translated(bar_->pos());
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

} // namespace rt
