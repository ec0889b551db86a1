#include "runtime/WindowHost.h"

#include "runtime/ListBox.h"
#include "runtime/TabSheet.h"

#include <QCheckBox>
#include <QTabBar>

namespace rt {

namespace {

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

QWidget* WindowHost::controlWidget(int control) const {
    if (control < 1 || control > static_cast<int>(controls_.size()))
        return nullptr;
    return controls_[control - 1].widget;
}

int WindowHost::choice(int control) const {
    QWidget* widget = controlWidget(control);
    if (auto* list = qobject_cast<ListBox*>(widget))
        return list->choice();
    if (auto* sheet = qobject_cast<TabSheet*>(widget))
        return sheet->current();
    return 0;
}

int WindowHost::property(int control, int property) const {
    auto* sheet = qobject_cast<TabSheet*>(controlWidget(control));
    if (!sheet)
        return 0;
    switch (property) {
    case Prop::Selected:
        return sheet->current();
    case Prop::Wizard:
        return sheet->wizard() ? 1 : 0;
    case Prop::NoSheet:
        return sheet->noSheet() ? 1 : 0;
    default:
        return 0;
    }
}

void WindowHost::setProperty(int control, int property, int value) {
    auto* sheet = qobject_cast<TabSheet*>(controlWidget(control));
    if (!sheet)
        return;
    switch (property) {
    case Prop::Selected:
        sheet->setCurrent(value);
        break;
    case Prop::Wizard:
        sheet->setWizard(value != 0);
        break;
    case Prop::NoSheet:
        sheet->setNoSheet(value != 0);
        break;
    default:
        break;
    }
}

void WindowHost::select(int control) {
    const int count = static_cast<int>(controls_.size());
    if (control < 1 || control > count || !top_)
        return;
    // The control itself if it can take the focus, else the next one in focus order.
    for (int step = 0; step < count; ++step) {
        const int number = (control - 1 + step) % count + 1;
        QWidget* widget = controlWidget(number);
        if (auto* sheet = qobject_cast<TabSheet*>(widget))
            widget = sheet->tabBar();
        if (canTakeFocus(widget, top_)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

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

void WindowHost::display(const std::vector<std::pair<int, std::uint8_t>>& values) {
    displaying_ = true;
    for (const auto& [control, value] : values)
        if (auto* check = qobject_cast<QCheckBox*>(controlWidget(control)))
            check->setChecked(value != 0);
    displaying_ = false;
}

} // namespace rt
