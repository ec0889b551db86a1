/*
 * Turns control definitions into Qt widgets and wires their signals to the window. builderFor
 * picks the function for a kind; that function makes the widget on site.parent and connects it
 * with the WindowHost as context, so the connection ends when the host is destroyed. The lambdas
 * copy the host pointer and the numbers, because def and site are references that need not outlive
 * the call. A sheet must be built before its tabs, which look it up through the host.
 */
#include "runtime/ControlBuilders.h"

#include "runtime/ListBox.h"
#include "runtime/TabSheet.h"
#include "runtime/WindowHost.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace rt {

namespace {

QWidget* buildNothing(const ControlDef&, ControlSite&) {
    return nullptr;
}

QWidget* buildSheet(const ControlDef&, ControlSite& site) {
    auto* sheet = new TabSheet(site.parent);
    WindowHost* host = &site.host;
    const int number = site.number;
    QObject::connect(sheet, &TabSheet::currentChanged, host,
                     [host, number] { host->showTabControls(number); });
    QObject::connect(sheet, &TabSheet::userChangedTab, host,
                     [host, number](int tab) { host->report(Event::NewSelection, number, tab); });
    return sheet;
}

QWidget* buildTab(const ControlDef& def, ControlSite& site) {
    if (site.owner != 0)
        if (auto* sheet = qobject_cast<TabSheet*>(site.host.controlWidget(site.owner))) {
            // The position is the count after adding, so a sheet's first tab gets 1; site.tab
            // keeps its initial value when no sheet is found.
            sheet->addTab(uiText(def.text));
            site.tab = sheet->count();
        }
    return nullptr;
}

QWidget* buildText(const ControlDef& def, ControlSite& site) {
    auto* label = new QLabel(site.parent);
    // By default a QLabel guesses whether its text is rich text; plain format shows a text such as
    // <b>x</b> literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(uiText(def.text));
    return label;
}

QWidget* buildList(const ControlDef& def, ControlSite& site) {
    auto* list = new ListBox(site.parent);
    // "One|Two" gives two entries. Empty parts are kept, so an empty text still gives one blank
    // entry.
    for (const QString& entry : uiText(def.text).split(QLatin1Char('|')))
        list->addItem(entry);
    if (def.attributes & (Attr::Flat | Attr::Transparent))
        list->setFlatTransparent();
    WindowHost* host = &site.host;
    const int number = site.number;
    QObject::connect(list, &ListBox::reported, host, [host, number](int choice) {
        // A choice made while the program itself is changing controls is not reported; otherwise
        // one choice gives both events, the selection first.
        if (host->isProgramChange())
            return;
        host->report(Event::NewSelection, number, choice);
        host->report(Event::Accepted, number, choice);
    });
    return list;
}

QWidget* buildCheck(const ControlDef& def, ControlSite& site) {
    auto* check = new QCheckBox(uiText(def.text), site.parent);
    WindowHost* host = &site.host;
    const int number = site.number;
    // Toggled rather than clicked, so that an accessibility tool's toggle counts too;
    // a change the program makes is not the user's.
    QObject::connect(check, &QCheckBox::toggled, host, [host, number](bool on) {
        if (!host->isProgramChange())
            host->report(Event::Accepted, number, on ? 1 : 0);
    });
    return check;
}

QWidget* buildButton(const ControlDef& def, ControlSite& site) {
    auto* button = new QPushButton(uiText(def.text), site.parent);
    button->setAutoDefault(true); // Enter presses the focused button, as Space does
    WindowHost* host = &site.host;
    const int number = site.number;
    const int action = def.standardAction;
    QObject::connect(button, &QPushButton::clicked, host,
                     [host, number, action] { host->activate(number, action); });
    return button;
}

struct Builder {
    ControlKind kind;
    ControlBuilder build;
};

constexpr Builder builders[] = {
    {ControlKind::Sheet, buildSheet}, {ControlKind::Tab, buildTab},
    {ControlKind::Text, buildText},   {ControlKind::List, buildList},
    {ControlKind::Check, buildCheck}, {ControlKind::Button, buildButton},
};

} // namespace

// Does not return null: a kind absent from the table gets buildNothing, so the result can be
// called without a test.
ControlBuilder builderFor(ControlKind kind) {
    for (const Builder& builder : builders)
        if (builder.kind == kind)
            return builder.build;
    return buildNothing;
}

} // namespace rt
