/*
 * Answers screen readers' queries about a TabSheet's heading row and sends them its focus and
 * change events. Qt asks the factory for the row's interface, and the row makes one interface per
 * tab on demand, keeping their ids until it dies. Both kinds read the QTabBar afresh at each
 * query. Events name a tab by the 0-based index that child() takes, so they lead to the same
 * interfaces as a walk along the row.
 */
#include "runtime/TabHeadingsAccessible.h"

#include "runtime/ScreenReaders.h"
#include "runtime/TabSheet.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTabBar>

namespace rt::detail {

namespace {

// A name set for accessibility wins; otherwise the heading's text serves, so "&General" is spoken
// as "General".
QString tabName(const QTabBar* bar, int index) {
    const QString name = bar->accessibleTabName(index);
    if (!name.isEmpty())
        return name;
    return withoutAccessKey(bar->tabText(index));
}

// One tab, known by its row and index because it has no QObject of its own. Qt therefore ties its
// life to no object, and the row that registered it must delete it.
class TabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    // The index never changes: an interface made for index 3 turns invalid when the row shrinks to
    // 3 tabs, and rect() and text() then come back empty.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override {
        return bar_ ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QAccessible::State row = parent()->state();
        s.invisible = row.invisible;
        s.offscreen = row.offscreen;
        s.disabled = !bar_->isTabEnabled(index_);
        s.focusable = row.focusable;
        s.selectable = true;
        const bool current = bar_->currentIndex() == index_;
        s.selected = current;
        s.focused = current && bar_->hasFocus();
        return s;
    }

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = bar_->tabRect(index_);
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return tabName(bar_, index_);
        case QAccessible::Description:
            return bar_->tabToolTip(index_);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The cast must come before the conversion to void*: the action interface is the second base,
    // at another address than the object's start.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Takes the same path as a click: TabSheet sees no program change and emits
        // userChangedTab, with tab 3 for index 2.
        if (isValid() && name == pressAction())
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return index_; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

class HeadingsAccessible final : public QAccessibleWidget {
public:
    explicit HeadingsAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~HeadingsAccessible() override {
        for (QAccessible::Id id : std::as_const(tabs_))
            QAccessible::deleteAccessibleInterface(id);
    }

    QTabBar* bar() const { return static_cast<QTabBar*>(object()); }

    int childCount() const override { return bar()->count(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        // Id 0 means not made yet. Reusing the registered interface gives a tab the same identity
        // from one query to the next.
        if (const QAccessible::Id id = tabs_.value(index))
            return QAccessible::accessibleInterface(id);
        auto* tab = new TabAccessible(bar(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // Role and parent are checked before the cast below, which would be wrong for another
        // child of the bar, such as a scroll button.
        if (!child || child->role() != QAccessible::PageTab || child->parent() != this)
            return -1;
        return static_cast<const TabAccessible*>(child)->index();
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }

    // The row is named after its current tab, as a tab control is.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && bar()->currentIndex() >= 0)
            return tabName(bar(), bar()->currentIndex());
        return QAccessibleWidget::text(t);
    }

private:
    mutable QHash<int, QAccessible::Id> tabs_;
};

class FocusAnnouncer final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && QAccessible::isActive())
            // After Qt's own word on the row, which follows the focus event.
            QMetaObject::invokeMethod(
                this, [bar = QPointer<QTabBar>(static_cast<QTabBar*>(watched))] { announce(bar); },
                Qt::QueuedConnection);
        return false;
    }

private:
    static void announce(QTabBar* bar) {
        // This runs from the event queue, by when the bar may be gone, have lost the focus or have
        // no tab.
        if (!bar || !bar->hasFocus() || bar->currentIndex() < 0)
            return;
        QAccessibleEvent focus(bar, QAccessible::Focus);
        focus.setChild(bar->currentIndex());
        QAccessible::updateAccessibility(&focus);
    }
};

} // namespace

// Qt tries the factory with the names of an object's class and its base classes; null leaves the
// object to other factories, so tab bars outside a TabSheet keep Qt's own view.
QAccessibleInterface* accessibleTabHeadings(const QString& className, QObject* object) {
    if (className != QLatin1String("QTabBar") || !object ||
        !qobject_cast<TabSheet*>(object->parent()))
        return nullptr;
    return new HeadingsAccessible(static_cast<QTabBar*>(object));
}

void announceTabOnFocus(QTabBar* bar) {
    bar->installEventFilter(new FocusAnnouncer(bar));
}

void reportTabChange(QTabBar* bar, int before) {
    if (!QAccessible::isActive())
        return;
    // TabSheet passes the index it last saw, -1 at first: the first tab added sends only the name
    // change, while a move from index 0 to 2 reports index 0 as deselected first.
    if (before >= 0 && before < bar->count() && before != bar->currentIndex()) {
        QAccessibleEvent removed(bar, QAccessible::SelectionRemove);
        removed.setChild(before);
        QAccessible::updateAccessibility(&removed);
    }
    QAccessibleEvent renamed(bar, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

} // namespace rt::detail
