/*
 * Carries out what the program asks of a window's controls, on the widgets made when the window
 * was built. A control number is checked against controls_ and its widget cast to the expected
 * type, so a number out of range or of the wrong kind changes nothing and reads as unchecked or 0.
 * Changes to check boxes and lists raise programChange_ while they run, since the program's own
 * changes must not come back to it as events.
 */
#include "runtime/WindowHost.h"

#include "runtime/ListBox.h"
#include "runtime/TabSheet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QTabBar>

namespace rt {

namespace {

// isVisibleTo() asks whether the widget would show once the window does, so this also works on a
// window still hidden, yet refuses a control on a tab that is not current.
bool canTakeFocus(const QWidget* widget, const QWidget* window) {
    return widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window) &&
           widget->isEnabled();
}

} // namespace

ControlKind WindowHost::controlKind(int control) const {
    if (control < 1 || control > static_cast<int>(controls_.size()))
        return ControlKind::None;
    return controls_[control - 1].def->kind;
}

// Null also for a control that has no widget of its own, such as a tab.
QWidget* WindowHost::controlWidget(int control) const {
    if (control < 1 || control > static_cast<int>(controls_.size()))
        return nullptr;
    return controls_[control - 1].widget;
}

// A check box is a QAbstractButton too and takes its text there. A tab's text goes to its heading
// on the sheet.
void WindowHost::setText(int control, const QString& text) {
    if (control < 1 || control > static_cast<int>(controls_.size()))
        return;
    const Control& c = controls_[control - 1];
    if (auto* label = qobject_cast<QLabel*>(c.widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(c.widget))
        button->setText(text);
    else if (c.def->kind == ControlKind::Tab && c.tab > 0)
        if (auto* sheet = qobject_cast<TabSheet*>(controlWidget(c.sheet)))
            sheet->setTabText(c.tab, text);
    // Comes after the new text is in place, so that the size hint measures it; an axis with a
    // fixed size gets its defined size again.
    fitToContents(c);
}

bool WindowHost::isChecked(int check) const {
    auto* box = qobject_cast<QCheckBox*>(controlWidget(check));
    return box && box->isChecked();
}

void WindowHost::setChecked(int check, bool on) {
    if (auto* box = qobject_cast<QCheckBox*>(controlWidget(check))) {
        // Qt emits the box's signals inside setChecked(), so the flag needs to stand only for the
        // length of the call.
        programChange_ = true;
        box->setChecked(on);
        programChange_ = false;
    }
}

int WindowHost::choice(int list) const {
    auto* box = qobject_cast<ListBox*>(controlWidget(list));
    return box ? box->choice() : 0;
}

void WindowHost::setChoice(int list, int entry) {
    auto* box = qobject_cast<ListBox*>(controlWidget(list));
    if (!box)
        return;
    programChange_ = true;
    // Entries count from 1 and rows from 0: in a list of 5, entry 5 is row 4, while 0 and 6 clear
    // the selection.
    if (entry >= 1 && entry <= box->count())
        box->setCurrentRow(entry - 1);
    else
        box->clearSelection();
    programChange_ = false;
}

int WindowHost::currentTab(int sheet) const {
    auto* tabs = qobject_cast<TabSheet*>(controlWidget(sheet));
    return tabs ? tabs->current() : 0;
}

void WindowHost::setCurrentTab(int sheet, int tab) {
    if (auto* tabs = qobject_cast<TabSheet*>(controlWidget(sheet)))
        tabs->setCurrent(tab);
}

void WindowHost::setWizard(int sheet, bool on) {
    if (auto* tabs = qobject_cast<TabSheet*>(controlWidget(sheet)))
        tabs->setWizard(on);
}

void WindowHost::setNoSheet(int sheet, bool on) {
    if (auto* tabs = qobject_cast<TabSheet*>(controlWidget(sheet)))
        tabs->setNoSheet(on);
}

void WindowHost::select(int control) {
    const int count = static_cast<int>(controls_.size());
    if (control < 1 || control > count || !top_)
        return;
    // The control itself if it can take the focus, else the next one in focus order.
    for (int step = 0; step < count; ++step) {
        // Wraps round past the last control: with 4 controls and a start at 3, the order tried is
        // 3, 4, 1, 2. If none can take the focus, it stays where it is.
        const int number = (control - 1 + step) % count + 1;
        QWidget* widget = controlWidget(number);
        // A sheet takes the focus through its tab bar.
        if (auto* sheet = qobject_cast<TabSheet*>(widget))
            widget = sheet->tabBar();
        if (canTakeFocus(widget, top_)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// For a tab, c.tab counts from 1 but QTabBar from 0, hence the - 1 below.
void WindowHost::setEnabled(int control, bool on) {
    if (control < 1 || control > static_cast<int>(controls_.size()))
        return;
    const Control& c = controls_[control - 1];
    if (c.widget) {
        c.widget->setEnabled(on);
        return;
    }
    // A tab has no widget of its own: its heading on the sheet stands for it.
    if (c.def->kind == ControlKind::Tab && c.tab > 0)
        if (auto* sheet = qobject_cast<TabSheet*>(controlWidget(c.sheet)))
            sheet->tabBar()->setTabEnabled(c.tab - 1, on);
}

// The values arrive as copies paired with control numbers, so no bound variable is read here. Any
// value but 0 shows as checked, and a number that is no check box is passed over.
void WindowHost::display(const std::vector<std::pair<int, std::uint8_t>>& values) {
    programChange_ = true;
    for (const auto& [control, value] : values)
        if (auto* check = qobject_cast<QCheckBox*>(controlWidget(control)))
            check->setChecked(value != 0);
    programChange_ = false;
}

} // namespace rt
