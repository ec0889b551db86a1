/*
 * Makes the widgets of a window from its definition: an application frame gets a menu bar, a
 * client area and status zones, any other window gets its controls. Controls are numbered from 1
 * in definition order, and controls_ keeps the entry of number n at index n - 1, even for a
 * control without a widget. Places and sizes come in dialog units and pass through units_ to
 * become pixels. Choices of the user leave through activate() for menu entries and report() for
 * events, so nothing here acts on them directly.
 */
#include "runtime/WindowHost.h"

#include "runtime/ControlBuilders.h"
#include "runtime/Desktop.h"
#include "runtime/MenuBarKeys.h"
#include "runtime/MenuBarStyle.h"
#include "runtime/MenuStatusText.h"
#include "runtime/ScreenReaders.h"
#include "runtime/StandardActions.h"
#include "runtime/StatusZones.h"
#include "runtime/TabSheet.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>

namespace rt {

namespace {

// Without a family the base font is returned whole, so the definition's size and weight count only
// together with a family. With a family but no positive size, the size is Qt's default, not that
// of the base font.
QFont controlFont(const FontDef& def, const QFont& base) {
    if (!def.family)
        return base;
    QFont font(QString::fromUtf8(def.family));
    if (def.points > 0)
        font.setPointSize(def.points);
    font.setWeight(static_cast<QFont::Weight>(def.weight));
    return font;
}

} // namespace

void WindowHost::buildFrame() {
    auto* frame = new QMainWindow(nullptr);
    top_ = frame;
    // Qt::CustomizeWindowHint turns off the default title bar hints, so the maximise and minimise
    // boxes appear only where the definition asks for them below.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (def_.maximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    if (def_.minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    frame->setWindowFlags(flags);
    clientArea_ = new QMdiArea(frame);
    frame->setCentralWidget(clientArea_);
    buildMenu(frame);
    buildStatusBar(frame);
    setSize(def_.width, def_.height);
}

// If there is no frame the window gets no parent and stands on its own. Its size is fixed, so the
// user cannot resize it.
void WindowHost::buildOwned() {
    WindowHost* frame = Desktop::instance().frame();
    // Qt::Dialog makes the window transient for the frame: it stays above it and is minimised
    // with it. Without the system menu hints there is no close, minimise or maximise box.
    auto* window = new QWidget(frame ? frame->widget() : nullptr,
                               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setProperty(OwnedWindowProperty, true); // announced as a dialog to screen readers
    top_ = window;
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFixedSize(units_.toPixelsX(def_.width), units_.toPixelsY(def_.height));
    // With Qt::WindowShortcut, Escape works whichever control of this window has the focus. It
    // only reports the event; the window stays until that event is handled.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { report(Event::CloseWindow); });
    buildControls(window);
}

void WindowHost::buildControls(QWidget* parent) {
    // Sized once before the loop, so that the references to entries taken inside it stay valid.
    controls_.resize(def_.controls.size());
    for (std::size_t i = 0; i < def_.controls.size(); ++i) {
        const ControlDef& c = def_.controls[i];
        const int number = static_cast<int>(i) + 1;
        Control& control = controls_[i];
        // The entry points into the definition's list, which must therefore stay in place for as
        // long as controls_ is used.
        control.def = &c;
        // Only a sheet or tab defined before the control can own it.
        const int ownerNumber = c.owner ? controlNumber(def_.controls.first(i), c.owner) : 0;
        ControlSite site{*this, parent, number, ownerNumber};
        // The builder may set site.tab, which makes this control that tab of its owner sheet. For
        // example, with sheet 1, its first tab as control 2, and a check box 3 owned by 2, control
        // 2 gets sheet 1 and tab 1, and control 3 copies both from it.
        QWidget* widget = builderFor(c.kind)(c, site);
        if (site.tab > 0) {
            control.sheet = ownerNumber;
            control.tab = site.tab;
        } else if (ownerNumber != 0) {
            // A control on a tab is shown while its tab is the sheet's current one.
            const Control& owner = controls_[ownerNumber - 1];
            if (owner.def->kind == ControlKind::Tab && owner.tab > 0) {
                control.sheet = owner.sheet;
                control.tab = owner.tab;
            }
        }
        // The entry stays, with its definition, sheet and tab, so that later numbers do not shift
        // and the controls on a tab can still look their owner up.
        if (!widget)
            continue;
        control.widget = widget;
        if (c.accessibleName)
            widget->setAccessibleName(uiText(c.accessibleName));
        // The font is set before the control is fitted, because the size hint depends on it.
        widget->setFont(controlFont(c.font, widget->font()));
        widget->move(units_.toPixelsX(c.x), units_.toPixelsY(c.y));
        fitToContents(control);
    }
    // Done after the loop, because the controls of a sheet come later in the list than the sheet
    // itself.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].def->kind == ControlKind::Sheet)
            showTabControls(static_cast<int>(i) + 1);
}

// Each axis is fitted on its own: with a width of Fit and a height of 14, the width comes from the
// size hint and the height from 14 dialog units. The value -1 marks an axis still to be taken from
// the hint. Also run after a change of text.
void WindowHost::fitToContents(const Control& control) {
    const ControlDef& c = *control.def;
    QWidget* widget = control.widget;
    if (!widget)
        return;
    const QSize size(c.width == Fit ? -1 : units_.toPixelsX(c.width),
                     c.height == Fit ? -1 : units_.toPixelsY(c.height));
    if (size.width() < 0 || size.height() < 0) {
        const QSize hint = widget->sizeHint();
        widget->resize(size.width() < 0 ? hint.width() : size.width(),
                       size.height() < 0 ? hint.height() : size.height());
    } else {
        widget->resize(size);
    }
}

// Controls that belong to no sheet, or to another one, keep their visibility.
void WindowHost::showTabControls(int sheetNumber) {
    auto* sheet = qobject_cast<TabSheet*>(controlWidget(sheetNumber));
    if (!sheet)
        return;
    for (const Control& control : controls_)
        if (control.widget && control.sheet == sheetNumber)
            control.widget->setVisible(control.tab == sheet->current());
}

void WindowHost::buildMenu(QMainWindow* frame) {
    QMenuBar* bar = frame->menuBar();
    bar->setNativeMenuBar(false); // a global menu bar would show no status texts
    // The bar's own look and keys; its menus are drawn in the application's style.
    auto* style = new MenuBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
    new MenuBarKeys(bar);
    // The menu opened last, to which the following entries are added. Entries that need a menu are
    // dropped while there is none.
    QMenu* menu = nullptr;
    for (std::size_t index = 0; index < def_.menu.size(); ++index) {
        const MenuDef& m = def_.menu[index];
        QAction* action = nullptr;
        switch (m.kind) {
        // A command at depth 0 sits on the bar itself, a deeper one in the current menu.
        case MenuKind::Command:
            action = m.depth == 0 ? bar->addAction(uiText(m.text))
                                  : (menu ? menu->addAction(uiText(m.text)) : nullptr);
            break;
        case MenuKind::Item:
            if (menu)
                action = menu->addAction(uiText(m.text));
            break;
        case MenuKind::Menu:
            menu = bar->addMenu(uiText(m.text));
            menu->setStyle(style); // Alt in an open menu goes back to the bar, in every style
            menu->menuAction()->setStatusTip(uiText(m.message));
            if (m.standardAction == Std::WindowList)
                attachWindowList(menu, *this);
            // A menu or separator triggers nothing, so it skips the hookup after the switch.
            continue;
        case MenuKind::Separator:
            if (menu)
                menu->addSeparator();
            continue;
        }
        if (!action)
            continue;
        action->setStatusTip(uiText(m.message));
        const int number = menuNumber(def_.menu, index);
        const int code = m.standardAction;
        connect(action, &QAction::triggered, this,
                [this, number, code] { activate(number, code); });
    }
    detail::nameMenus(bar);
}

// QMainWindow::statusBar() creates the bar when first asked, so returning early leaves a frame
// without zones with no status bar at all.
void WindowHost::buildStatusBar(QMainWindow* frame) {
    if (def_.statusZones.empty())
        return;
    QStatusBar* status = frame->statusBar();
    // No size grip: it would come out of the first zone, and the frame's border resizes it.
    status->setSizeGripEnabled(false);
    status->setAccessibleName(QStringLiteral("Status"));
    auto* zones = new StatusZones(status);
    QLabel* first = nullptr;
    int number = 0;
    for (std::int32_t width : def_.statusZones) {
        // Here number is still the count of zones before this one, so the second zone is named
        // "Zone 2".
        QLabel* zone = width < 0 ? zones->add(-1, units_.toPixelsX(1))
                                 : zones->add(units_.toPixelsX(width), 0);
        // The first zone shows the highlighted menu entry's message; the others have no set use.
        detail::nameStatusZone(zone, first ? QStringLiteral("Zone %1").arg(number + 1)
                                           : QStringLiteral("Menu help"));
        ++number;
        if (!first)
            first = zone;
    }
    new MenuStatusText(frame, frame->menuBar(), first);
}

} // namespace rt
