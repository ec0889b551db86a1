#include "runtime/WindowHost.h"

#include "runtime/Desktop.h"
#include "runtime/GuiCall.h"
#include "runtime/ListBox.h"
#include "runtime/MessageBox.h"
#include "runtime/StandardActions.h"
#include "runtime/TabSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QWindowStateChangeEvent>

namespace rt {

namespace {

QString uiText(const char* text) {
    return QString::fromUtf8(text ? text : "");
}

QFont controlFont(const FontDef& def, const QFont& base) {
    if (!def.family)
        return base;
    QFont font(QString::fromUtf8(def.family));
    if (def.points > 0)
        font.setPointSize(def.points);
    font.setWeight(static_cast<QFont::Weight>(def.weight));
    return font;
}

bool canTakeFocus(const QWidget* widget, const QWidget* window) {
    return widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window) &&
           widget->isEnabled();
}

} // namespace

WindowHost::WindowHost(std::shared_ptr<WindowCore> core)
    : core_(std::move(core)), def_(*core_->definition),
      units_(DialogUnits::forFont(QApplication::font())) {
    core_->host = this;
}

WindowHost::~WindowHost() {
    discard();
}

bool WindowHost::isFrame() const {
    return def_.kind == WindowKind::ApplicationFrame;
}

void WindowHost::build() {
    if (isFrame())
        buildFrame();
    else
        buildOwned();
    top_->setWindowTitle(uiText(def_.caption));
    top_->installEventFilter(this);
    if (def_.x != NoValue || def_.y != NoValue)
        setPosition(def_.x, def_.y);
}

void WindowHost::buildFrame() {
    auto* frame = new QMainWindow(nullptr);
    top_ = frame;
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
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { report(Event::CloseWindow); });
    buildControls(window);
}

void WindowHost::buildControls(QWidget* parent) {
    controls_.resize(def_.controls.size());
    std::vector<int> tabPosition(def_.controls.size() + 1, 0); // by a tab's number
    for (std::size_t i = 0; i < def_.controls.size(); ++i) {
        const ControlDef& c = def_.controls[i];
        const int number = static_cast<int>(i) + 1;
        Control& control = controls_[i];
        control.def = &c;
        const QPoint pos(units_.toPixelsX(c.x), units_.toPixelsY(c.y));
        const QSize size(c.width == Fit ? -1 : units_.toPixelsX(c.width),
                         c.height == Fit ? -1 : units_.toPixelsY(c.height));
        QWidget* widget = nullptr;

        switch (c.kind) {
        case ControlKind::Sheet: {
            auto* sheet = new TabSheet(parent);
            connect(sheet, &TabSheet::currentChanged, this,
                    [this, number] { showTabControls(number); });
            connect(sheet, &TabSheet::userChangedTab, this,
                    [this, number](int tab) { report(Event::NewSelection, number, tab); });
            widget = sheet;
            break;
        }
        case ControlKind::Tab:
            if (c.owner >= 1 && c.owner < number)
                if (auto* sheet = qobject_cast<TabSheet*>(controls_[c.owner - 1].widget)) {
                    sheet->addTab(uiText(c.text));
                    tabPosition[number] = sheet->count();
                }
            break;
        case ControlKind::Text: {
            auto* label = new QLabel(parent);
            label->setTextFormat(Qt::PlainText);
            label->setText(uiText(c.text));
            widget = label;
            break;
        }
        case ControlKind::List: {
            auto* list = new ListBox(parent);
            for (const QString& entry : uiText(c.text).split(QLatin1Char('|')))
                list->addItem(entry);
            if (c.attributes & (Attr::Flat | Attr::Transparent))
                list->setFlatTransparent();
            connect(list, &ListBox::reported, this, [this, number](int choice) {
                report(Event::NewSelection, number, choice);
                report(Event::Accepted, number, choice);
            });
            widget = list;
            break;
        }
        case ControlKind::Check: {
            auto* check = new QCheckBox(uiText(c.text), parent);
            // Toggled rather than clicked, so that an accessibility tool's toggle counts too;
            // redisplaying from the bound variable is not a change of the user's.
            connect(check, &QCheckBox::toggled, this, [this, number](bool on) {
                if (!displaying_)
                    report(Event::Accepted, number, on ? 1 : 0);
            });
            widget = check;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(uiText(c.text), parent);
            button->setAutoDefault(true); // Enter presses the focused button, as Space does
            const int action = c.standardAction;
            connect(button, &QPushButton::clicked, this, [this, number, action] {
                if (action != 0)
                    runStandardAction(action, *this);
                else
                    report(Event::Accepted, number);
            });
            widget = button;
            break;
        }
        case ControlKind::None:
            break;
        }

        if (c.owner >= 1 && c.owner < number && tabPosition[c.owner] > 0) {
            control.sheet = def_.controls[c.owner - 1].owner;
            control.tab = tabPosition[c.owner];
        }
        if (!widget)
            continue;
        control.widget = widget;
        widget->setFont(controlFont(c.font, widget->font()));
        widget->move(pos);
        if (size.width() < 0 || size.height() < 0) {
            const QSize hint = widget->sizeHint();
            widget->resize(size.width() < 0 ? hint.width() : size.width(),
                           size.height() < 0 ? hint.height() : size.height());
        } else {
            widget->resize(size);
        }
    }
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].def->kind == ControlKind::Sheet)
            showTabControls(static_cast<int>(i) + 1);
}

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
    QMenu* menu = nullptr;
    for (const MenuDef& m : def_.menu) {
        QAction* action = nullptr;
        switch (m.kind) {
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
            menu->menuAction()->setStatusTip(uiText(m.message));
            if (m.standardAction == Std::WindowList)
                attachWindowList(menu, *this);
            continue;
        case MenuKind::Separator:
            if (menu)
                menu->addSeparator();
            continue;
        }
        if (!action)
            continue;
        action->setStatusTip(uiText(m.message));
        const int number = m.number;
        const int code = m.standardAction;
        connect(action, &QAction::triggered, this,
                [this, number, code] { triggered(number, code); });
    }
}

void WindowHost::buildStatusBar(QMainWindow* frame) {
    if (def_.statusZones.empty())
        return;
    QStatusBar* status = frame->statusBar();
    // No size grip: it would come out of the first zone, and the frame's border resizes it.
    status->setSizeGripEnabled(false);
    bool first = true;
    for (std::int32_t width : def_.statusZones) {
        auto* zone = new QLabel(status);
        zone->setFrameShape(QFrame::Panel);
        zone->setFrameShadow(QFrame::Sunken);
        if (width < 0) {
            zone->setMinimumWidth(units_.toPixelsX(1));
            status->addWidget(zone, 1);
        } else {
            zone->setFixedWidth(units_.toPixelsX(width));
            status->addPermanentWidget(zone);
        }
        if (first)
            statusTip_ = zone;
        first = false;
    }
}

void WindowHost::triggered(int number, int standardAction) {
    if (standardAction != 0)
        runStandardAction(standardAction, *this);
    else
        report(Event::Accepted, number);
}

void WindowHost::open() {
    if (opened_)
        return;
    opened_ = true;
    if (isFrame()) {
        Desktop::instance().setFrame(this);
    } else {
        Desktop::instance().addOwned(this);
        if (!positioned_)
            placeDefault();
    }
    // A window opened while the program is closing goes straight away again.
    if (Desktop::instance().closing())
        report(Event::CloseDown);
}

void WindowHost::placeDefault() {
    WindowHost* frame = Desktop::instance().frame();
    if (!frame || !frame->widget())
        return;
    // Centre the whole window, title bar included, on the frame. Its own decoration is not
    // known before it is mapped; the frame's, drawn by the same window manager, stands in,
    // less the resize handle along the bottom that a fixed-size window does not get.
    QMargins decoration = decorationOf(frame->widget());
    decoration.setBottom(decoration.left());
    const QSize outer = top_->size().grownBy(decoration);
    const QPoint centre = frame->widget()->frameGeometry().center();
    const QPoint outerTopLeft(centre.x() - outer.width() / 2, centre.y() - outer.height() / 2);
    top_->setGeometry(
        QRect(outerTopLeft + QPoint(decoration.left(), decoration.top()), top_->size()));
}

QMargins decorationOf(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void WindowHost::showNow() {
    if (shown_ || !top_)
        return;
    shown_ = true;
    top_->show();
    top_->activateWindow();
    report(Event::OpenWindow);
}

void WindowHost::discard() {
    if (opened_) {
        if (isFrame() && Desktop::instance().frame() == this)
            Desktop::instance().setFrame(nullptr);
        Desktop::instance().removeOwned(this);
        opened_ = false;
    }
    if (top_) {
        top_->removeEventFilter(this);
        delete top_.data();
    }
    core_->queue.close();
    emit discarded();
}

void WindowHost::report(Event event, int control, int value) {
    core_->queue.push({event, control, value});
}

bool WindowHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched != top_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        // Every close request goes through the window's procedure; only it closes the window.
        event->ignore();
        report(Event::CloseWindow);
        return true;
    case QEvent::StatusTip:
        if (statusTip_)
            statusTip_->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    case QEvent::WindowActivate:
        if (shown_)
            report(Event::GainFocus);
        break;
    case QEvent::WindowDeactivate:
        if (shown_)
            report(Event::LoseFocus);
        break;
    case QEvent::Move:
        if (shown_ && def_.immediateEvents)
            report(Event::Moved);
        break;
    case QEvent::Resize:
        if (shown_ && def_.immediateEvents)
            report(Event::Sized);
        break;
    case QEvent::WindowStateChange:
        if (shown_ && def_.immediateEvents) {
            const Qt::WindowStates state = top_->windowState();
            if (state & Qt::WindowMinimized)
                report(Event::Iconized);
            else if (state & Qt::WindowMaximized)
                report(Event::Maximized);
            else
                report(Event::Restored);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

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

void WindowHost::display(const std::vector<std::pair<int, std::uint8_t>>& values) {
    displaying_ = true;
    for (const auto& [control, value] : values)
        if (auto* check = qobject_cast<QCheckBox*>(controlWidget(control)))
            check->setChecked(value != 0);
    displaying_ = false;
}

void WindowHost::showMessageBox(const QString& text, std::function<void()> closed) {
    core_->blocked = true;
    emit blockedChanged();
    QPointer<WindowHost> self(this);
    auto* box = new MessageBox(text, top_, [self, closed = std::move(closed)] {
        if (self) {
            self->core_->blocked = false;
            emit self->blockedChanged();
        }
        closed();
    });
    box->show();
}

QSize WindowHost::clientPixels() const {
    if (!top_)
        return {};
    if (clientArea_) {
        // A hidden frame gets no resize events, so lay it out for its current size by hand.
        if (QLayout* layout = top_->layout(); layout && !top_->isVisible()) {
            layout->invalidate();
            layout->activate();
        }
        return clientArea_->size();
    }
    return top_->size();
}

std::int32_t WindowHost::x() const {
    return top_ ? units_.toUnitsX(top_->pos().x()) : 0;
}
std::int32_t WindowHost::y() const {
    return top_ ? units_.toUnitsY(top_->pos().y()) : 0;
}
std::int32_t WindowHost::width() const {
    return units_.toUnitsX(clientPixels().width());
}
std::int32_t WindowHost::height() const {
    return units_.toUnitsY(clientPixels().height());
}

void WindowHost::setPosition(std::int32_t x, std::int32_t y) {
    if (!top_ || (x == NoValue && y == NoValue))
        return;
    const QPoint now = top_->pos();
    top_->move(x == NoValue ? now.x() : units_.toPixelsX(x),
               y == NoValue ? now.y() : units_.toPixelsY(y));
    positioned_ = true;
}

void WindowHost::setSize(std::int32_t width, std::int32_t height) {
    if (!top_ || (width == NoValue && height == NoValue))
        return;
    const QSize client = clientPixels();
    const QSize wanted(width == NoValue ? client.width() : units_.toPixelsX(width),
                       height == NoValue ? client.height() : units_.toPixelsY(height));
    if (!clientArea_) {
        top_->setFixedSize(wanted);
        return;
    }
    // The frame's size is the client area's plus the menu bar and status bar.
    const QSize extra = top_->size() - client;
    top_->resize(wanted + extra);
}

bool WindowHost::isMaximized() const {
    return top_ && (top_->windowState() & Qt::WindowMaximized);
}
bool WindowHost::isMinimized() const {
    return top_ && (top_->windowState() & Qt::WindowMinimized);
}

void WindowHost::setMaximized(bool on) {
    if (top_)
        top_->setWindowState(on ? top_->windowState() | Qt::WindowMaximized
                                : top_->windowState() & ~Qt::WindowMaximized);
}

void WindowHost::setMinimized(bool on) {
    if (top_)
        top_->setWindowState(on ? top_->windowState() | Qt::WindowMinimized
                                : top_->windowState() & ~Qt::WindowMinimized);
}

bool WindowHost::closeRequestGranted() {
    return isFrame() ? closeOwnedWindows() : true;
}

bool WindowHost::closeOwnedWindows() {
    for (;;) {
        const QList<WindowHost*> open = Desktop::instance().ownedNewestFirst();
        if (open.isEmpty())
            return true;
        WindowHost* target = nullptr;
        for (WindowHost* host : open)
            if (!host->core().blocked) {
                target = host;
                break;
            }
        if (!target) {
            QApplication::beep();
            return false;
        }
        // Wait for the window to close on its own thread, running the GUI meanwhile.
        QPointer<WindowHost> guard(target);
        QEventLoop loop;
        bool refused = false;
        const auto wake = [&loop] { detail::wakeLoop(&loop); };
        const QMetaObject::Connection connections[] = {
            connect(target, &WindowHost::discarded, &loop, wake),
            connect(target, &WindowHost::blockedChanged, &loop, wake),
            connect(target, &QObject::destroyed, &loop, wake),
            connect(target, &WindowHost::closeRefused, &loop,
                    [&] {
                        refused = true;
                        wake();
                    }),
        };
        target->report(Event::CloseDown);
        while (guard && guard->isOpen() && !guard->core().blocked && !refused)
            detail::runLoop(loop);
        for (const QMetaObject::Connection& connection : connections)
            disconnect(connection);
        if (refused)
            return false;
    }
}

} // namespace rt
