// The operations a window's procedure has on its controls, named by their labels: each reaches
// its widget, changes made by the program are reported as no event, and a control sized to its
// text follows its text.

#include "Harness.h"

#include "runtime/Window.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

namespace {

using K = rt::ControlKind;
using rt::Fit;

// clang-format off
constexpr rt::ControlDef OwnControls[] = {
    {"?SHEET1",  K::Sheet,  "",         rt::OnWindow, 70, 2,  80,  60},
    {"?TAB1",    K::Tab,    "One",      "?SHEET1"},
    {"?TAB2",    K::Tab,    "Two",      "?SHEET1"},
    {"?STRING1", K::Text,   "Short",    rt::OnWindow, 2,  2,  Fit, Fit},
    {"?STRING2", K::Text,   "Fixed",    rt::OnWindow, 2,  14, 30,  8},
    {"?CHECK1",  K::Check,  " Check",   rt::OnWindow, 2,  26, Fit, Fit},
    {"?LIST1",   K::List,   " a| b| c", rt::OnWindow, 2,  40, 40,  30},
    {"?BUTTON1", K::Button, "&Go",      rt::OnWindow, 2,  74, Fit, 14},
};
// clang-format on
constexpr auto Controls = rt::controlTable(OwnControls);
// The handles are looked up by kind and label at compile time. The tests pass them to rt::Window
// in place of the label strings.
constexpr auto Sheet1 = rt::control<K::Sheet>(Controls, "?SHEET1");
constexpr auto Tab2 = rt::control<K::Tab>(Controls, "?TAB2");
constexpr auto String1 = rt::control<K::Text>(Controls, "?STRING1");
constexpr auto String2 = rt::control<K::Text>(Controls, "?STRING2");
constexpr auto Check1 = rt::control<K::Check>(Controls, "?CHECK1");
constexpr auto List1 = rt::control<K::List>(Controls, "?LIST1");
constexpr auto Button1 = rt::control<K::Button>(Controls, "?BUTTON1");

// The caption doubles as the key by which topNamed finds the window's widget.
constexpr rt::WindowDef Definition{.caption = "Controls",
                                   .kind = rt::WindowKind::OwnedWindow,
                                   .width = 160,
                                   .height = 100,
                                   .controls = Controls};

// Returns the first match, or null. Every test uses the same title, so each closes its window at
// the end.
QWidget* topNamed(const QString& title) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == title)
            return top;
    return nullptr;
}

// The events that reached the window's queue so far, up to a marker posted now.
QList<rt::Event> eventsSoFar(rt::Window& window) {
    // Lies outside the eight controls of the table, so the marker cannot be taken for an event of
    // one of them.
    constexpr int Marker = 999;
    window.post(rt::Event::Notify, Marker);
    QList<rt::Event> events;
    // Events come out in order, so those before the marker were already queued. Reading them
    // empties the queue: a second call returns only what has happened since the first. The marker
    // itself is not returned.
    while (window.nextEvent() && window.field() != Marker)
        events << window.event();
    return events;
}

// These are the two events the tests treat as the user's doing; others, such as Notify, are
// ignored.
bool userEventAmong(const QList<rt::Event>& events) {
    return events.contains(rt::Event::Accepted) || events.contains(rt::Event::NewSelection);
}

} // namespace

// Changes go in through rt::Window and are read back from the Qt widgets, which are found by type
// under the top-level window.
class TestWindowControls : public QObject {
    Q_OBJECT
private slots:
    void textsFollowTheirTexts() {
        rt::Window window = rt::Window::build(Definition);
        QVERIFY(!window.isMaximized()); // the first question makes the widgets, hidden
        QWidget* top = topNamed("Controls");
        QVERIFY(top);
        // Labels come in the order they were made, so this relies on ?STRING1 preceding ?STRING2.
        // The check of the text "Short" below confirms the pick.
        auto* fitted = top->findChildren<QLabel*>().value(0);
        auto* fixed = top->findChildren<QLabel*>().value(1);
        auto* check = top->findChild<QCheckBox*>();
        auto* button = top->findChild<QPushButton*>();
        QCOMPARE(fitted->text(), QString("Short"));
        // Sizes are taken before any text changes, as the later checks compare against them.
        const int fittedBefore = fitted->width();
        const QSize fixedBefore = fixed->size();
        const int checkBefore = check->width();
        const int buttonHeight = button->height();

        const QString longer = "A much longer text than before";
        window.setText(String1, longer.toStdString());
        window.setText(String2, longer.toStdString());
        window.setText(Check1, " A check box with a longer text");
        window.setText(Button1, "A wider button");
        window.setText(Tab2, "Second");

        QCOMPARE(fitted->text(), longer);
        QVERIFY(fitted->width() > fittedBefore);
        // Both dimensions are Fit, so the label takes exactly the size Qt suggests for the new
        // text.
        QCOMPARE(fitted->size(), fitted->sizeHint());
        QCOMPARE(fixed->text(), longer);
        QCOMPARE(fixed->size(), fixedBefore); // its size is its definition's
        QCOMPARE(check->text(), QString(" A check box with a longer text"));
        QVERIFY(check->width() > checkBefore);
        QCOMPARE(button->text(), QString("A wider button"));
        // Only the button's width is Fit, so only the width follows the text.
        QCOMPARE(button->width(), button->sizeHint().width());
        QCOMPARE(button->height(), buttonHeight); // the height given stays
        // Qt counts tabs from 0, so index 1 is ?TAB2.
        QCOMPARE(top->findChild<QTabBar*>()->tabText(1), QString("Second"));
        window.close();
    }

    void programChangesReachTheWidgetsAsNoEvent() {
        std::uint8_t bound = 0;
        // Ties the check box to a byte that outlives the window, so the test can watch the
        // variable as well as the widget.
        const rt::Binding bindings[] = {{Check1, &bound}};
        rt::Window window = rt::Window::build(Definition, bindings);
        QVERIFY(!window.isMaximized());
        QWidget* top = topNamed("Controls");
        auto* check = top->findChild<QCheckBox*>();
        auto* list = top->findChild<QListWidget*>();
        auto* bar = top->findChild<QTabBar*>();

        window.setChecked(Check1, true);
        QVERIFY(check->isChecked());
        QVERIFY(window.isChecked(Check1));
        QCOMPARE(bound, std::uint8_t(1)); // the bound variable shows the same
        window.setChoice(List1, 2);
        // Choices count from 1 and Qt's rows from 0, so choice 2 is row 1. That leaves 0 free to
        // mean no choice.
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(window.choice(List1), 2);
        window.setChoice(List1, 4); // past the last entry: none
        QCOMPARE(window.choice(List1), 0);
        QVERIFY(list->selectedItems().isEmpty());
        // Tabs count from 1 as well: tab 2 is index 1 of the bar.
        window.setCurrentTab(Sheet1, 2);
        QCOMPARE(bar->currentIndex(), 1);
        QCOMPARE(window.currentTab(Sheet1), 2);
        window.setWizard(Sheet1, true);
        // The window was never shown, so isVisible() would be false in any case. isVisibleTo(top)
        // tells whether the bar itself was hidden.
        QVERIFY(!bar->isVisibleTo(top));
        // Covers all the changes above at once, and empties the queue so that the count after the
        // click starts from nothing.
        QVERIFY(!userEventAmong(eventsSoFar(window)));

        // The user's own changes still are events: the program's guard is over.
        check->click();
        // The box was checked by the program, so the click clears it. That gives exactly one
        // Accepted and brings the bound byte back to 0.
        QCOMPARE(eventsSoFar(window).count(rt::Event::Accepted), 1);
        QCOMPARE(bound, std::uint8_t(0));
        window.close();
    }

    void aChoiceSetDuringItsOwnEventIsTheOneRead() {
        rt::Window window = rt::Window::build(Definition);
        QVERIFY(!window.isMaximized());
        auto* list = topNamed("Controls")->findChild<QListWidget*>();
        // Goes to the Qt widget directly, past rt::Window, so it is not treated as a change by the
        // program. Row 0 is choice 1.
        list->setCurrentRow(0); // as the user would: reported with the choice 1
        window.post(rt::Event::Notify, 999);
        // Stops with Accepted as the current event, so the calls below run as they would in a
        // procedure handling it.
        while (window.nextEvent() && window.event() != rt::Event::Accepted)
            ;
        QCOMPARE(window.choice(List1), 1);
        window.setChoice(List1, 3);
        // The event being handled reported choice 1, yet the value just set must be the one read.
        QCOMPARE(window.choice(List1), 3);
        window.close();
    }
};

QUORVANE_TEST_MAIN(TestWindowControls)
#include "tst_windowcontrols.moc"
