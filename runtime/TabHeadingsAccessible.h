#pragma once

// What screen readers see of a tab sheet's heading row: a page tab list of exactly its tabs
// (Qt's own adds the row's two scroll buttons, hidden or not, so "3 of 6" on four tabs), each
// tab selectable and selected while current, focused only while the row has the focus.

class QAccessibleInterface;
class QObject;
class QString;
class QTabBar;

namespace rt::detail {

// An accessibility factory (QAccessible::installFactory) for the heading rows of TabSheets.
QAccessibleInterface* accessibleTabHeadings(const QString& className, QObject* object);

// Tells screen readers, once the current tab has changed, that the tab `before` (0-based) lost
// its selection and that the row's name changed: a tab control reports both. Qt reports the new
// tab's selection itself.
void reportTabChange(QTabBar* bar, int before);

// Makes the row tell screen readers, when it gets the focus, that its current tab has it: Qt
// says only that the row has, and the reader then names no tab.
void announceTabOnFocus(QTabBar* bar);

} // namespace rt::detail
