/*
 * Gives screen readers names for the menus and the status zones. nameStatusZone() marks a label
 * with a dynamic property, and a factory registered by installAccessibleControls() answers for
 * marked labels with an interface that reads out the shown text or, when there is none, the title.
 */
#include "runtime/ScreenReaders.h"

#include "runtime/TabHeadingsAccessible.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtGlobal>

namespace rt::detail {

namespace {

constexpr char StatusZoneTitle[] = "quorvaneStatusZoneTitle";

class StatusZoneAccessible final : public QAccessibleWidget {
public:
    explicit StatusZoneAccessible(QLabel* zone)
        : QAccessibleWidget(zone, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString shown = static_cast<QLabel*>(object())->text();
        return shown.isEmpty() ? object()->property(StatusZoneTitle).toString() : shown;
    }
};

// A null result leaves the object to Qt's other factories.
QAccessibleInterface* accessibleStatusZone(const QString& className, QObject* object) {
    if (className != QLatin1String("QLabel") || !object ||
        !object->property(StatusZoneTitle).isValid())
        return nullptr;
    return new StatusZoneAccessible(static_cast<QLabel*>(object));
}

} // namespace

// "E&xit" gives "Exit". In "A&&B" the "&" at 1 goes and the search resumes at 2, past the second
// one, which leaves "A&B".
QString withoutAccessKey(QString text) {
    // Each "&" goes; the character after it stays, so "&&" leaves one.
    for (qsizetype i = text.indexOf(u'&'); i >= 0 && i < text.size(); i = text.indexOf(u'&', i + 1))
        text.remove(i, 1);
    return text;
}

void joinAccessibilityBus() {
#ifndef _WIN32
    // Read by Qt whenever the bus appears, which may be long after start: it stays set.
    if (!qEnvironmentVariableIsSet("NO_AT_BRIDGE"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
#endif
}

void installAccessibleControls() {
    QAccessible::installFactory(&accessibleTabHeadings);
    QAccessible::installFactory(&accessibleStatusZone);
}

// Names are taken from the entries present now: one added or renamed later needs another call.
void nameMenus(QMenuBar* bar) {
    bar->setAccessibleName(QStringLiteral("Application"));
    for (QAction* entry : bar->actions())
        if (QMenu* menu = entry->menu())
            menu->setAccessibleName(withoutAccessKey(entry->text()));
}

// Even an empty title marks the label, since a property that holds a QString is valid.
void nameStatusZone(QLabel* zone, const QString& title) {
    zone->setProperty(StatusZoneTitle, title);
}

} // namespace rt::detail
