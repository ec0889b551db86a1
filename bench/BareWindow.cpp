/*
 * Builds a window straight from its definition with Qt widgets. One pass over the controls
 * creates, sizes and places each widget, turning dialog units into pixels by the application font;
 * then the window is centred on its frame, shown and given focus. Control numbers start at 1, so
 * control n sits at index n - 1, and 0 means none. Owners are looked up in what the pass has built
 * so far, so a sheet has to come before its tabs, and tabs before their controls.
 */
#include "BareWindow.h"

#include "runtime/ListBox.h"
#include "runtime/TabSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include <vector>

namespace bench {

namespace {

// Dialog units: 4 across make one average character width, 8 down one character height. Adding
// half the divisor rounds to the nearest pixel: with baseX 7, 10 units are (70 + 2) / 4 = 18.
struct Units {
    int baseX;
    int baseY;
    int x(int du) const { return (du * baseX + 2) / 4; }
    int y(int du) const { return (du * baseY + 4) / 8; }
};

Units unitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average width over the 52 letters, rounded to nearest: 338 pixels give (338 + 26) / 52 = 7.
    return {(width + 26) / 52, metrics.height()};
}

} // namespace

QWidget* openBareWindow(const rt::WindowDef& def, QWidget* frame, bool activate) {
    const Units units = unitsOf(QApplication::font());
    auto* window = new QWidget(frame, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The window deletes itself when closed, so the returned pointer is good only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromUtf8(def.caption));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFixedSize(units.x(def.width), units.y(def.height));
    // A plain QWidget does not close on Escape as a QDialog does, so a shortcut does it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);

    const auto& controls = def.controls;
    std::vector<QWidget*> widgets(controls.size(), nullptr);
    std::vector<int> firstTabOf(controls.size() + 1, 0); // sheet number -> its first tab
    QWidget* firstList = nullptr;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const rt::ControlDef& c = controls[i];
        const int number = static_cast<int>(i) + 1;
        const int owner = c.owner ? rt::controlNumber(controls, c.owner) : 0;
        QWidget* widget = nullptr;
        switch (c.kind) {
        case rt::ControlKind::Sheet:
            widget = new rt::TabSheet(window);
            break;
        case rt::ControlKind::Tab:
            // A tab gets no widget of its own, only a page title on its sheet. If the owner is
            // missing or not a sheet, the tab is left out.
            if (auto* sheet = owner ? qobject_cast<rt::TabSheet*>(widgets[owner - 1]) : nullptr) {
                sheet->addTab(QString::fromUtf8(c.text));
                // 0 means no tab seen yet, so later tabs of the same sheet do not replace the
                // first.
                if (!firstTabOf[owner])
                    firstTabOf[owner] = number;
            }
            break;
        case rt::ControlKind::Text: {
            auto* label = new QLabel(window);
            // Keeps Qt from reading a text that looks like markup as rich text.
            label->setTextFormat(Qt::PlainText);
            label->setText(QString::fromUtf8(c.text));
            widget = label;
            break;
        }
        case rt::ControlKind::List: {
            auto* list = new rt::ListBox(window);
            // Entries are separated by bars: "A|B" makes two, and an empty text one blank entry.
            for (const QString& entry : QString::fromUtf8(c.text).split(QLatin1Char('|')))
                list->addItem(entry);
            if (c.attributes & (rt::Attr::Flat | rt::Attr::Transparent))
                list->setFlatTransparent();
            if (!firstList)
                firstList = list;
            widget = list;
            break;
        }
        case rt::ControlKind::Check:
            widget = new QCheckBox(QString::fromUtf8(c.text), window);
            break;
        case rt::ControlKind::Button: {
            auto* button = new QPushButton(QString::fromUtf8(c.text), window);
            // Outside a QDialog this is off by default; it can also enlarge the button's size
            // hint.
            button->setAutoDefault(true);
            QObject::connect(button, &QPushButton::clicked, window, &QWidget::close);
            widget = button;
            break;
        }
        case rt::ControlKind::None:
            break;
        }
        widgets[i] = widget;
        if (!widget)
            continue;
        // Set before the size is worked out, because the size hint depends on the font.
        if (c.font.family) {
            QFont font(QString::fromUtf8(c.font.family));
            font.setPointSize(c.font.points);
            font.setWeight(static_cast<QFont::Weight>(c.font.weight));
            widget->setFont(font);
        }
        widget->move(units.x(c.x), units.y(c.y));
        const QSize hint =
            (c.width == rt::Fit || c.height == rt::Fit) ? widget->sizeHint() : QSize();
        // Each dimension is decided separately: Fit takes the hint, anything else is converted
        // from units.
        widget->resize(c.width == rt::Fit ? hint.width() : units.x(c.width),
                       c.height == rt::Fit ? hint.height() : units.y(c.height));
        // A control on a tab shows only while its tab is current: the first one at the start.
        if (owner >= 1 && controls[owner - 1].kind == rt::ControlKind::Tab) {
            const char* sheetLabel = controls[owner - 1].owner;
            const int sheet = sheetLabel ? rt::controlNumber(controls, sheetLabel) : 0;
            // With sheet 1 owning tabs 2 and 5, firstTabOf[1] is 2: controls on tab 2 show and
            // those on tab 5 start hidden.
            widget->setVisible(sheet >= 1 && firstTabOf[sheet] == owner);
        }
    }
    if (frame) {
        const QRect owner = frame->frameGeometry();
        // The window is top-level, so move takes screen coordinates: a frame centred at (500, 400)
        // puts a 300 by 200 window at (350, 300).
        window->move(owner.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->raise();
    if (activate)
        window->activateWindow();
    // If the window is not active, Qt remembers the list and gives it the focus once the window is
    // activated.
    if (firstList)
        firstList->setFocus(Qt::OtherFocusReason);
    return window;
}

} // namespace bench
