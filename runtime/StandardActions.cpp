#include "runtime/StandardActions.h"

#include "runtime/Desktop.h"
#include "runtime/Event.h"
#include "runtime/HelpViewer.h"
#include "runtime/PrintModule.h"
#include "runtime/ShownActivation.h"
#include "runtime/WindowHost.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaObject>

namespace rt {

namespace {

// Sends an editing command to the control that last had the focus, if it still exists and
// understands it (text editors do; lists, buttons and check boxes do not).
void sendToLastFocus(const char* signature, const char* method) {
    QWidget* target = Desktop::instance().lastFocus();
    if (!target || target->metaObject()->indexOfMethod(signature) < 0)
        return;
    QMetaObject::invokeMethod(target, method);
}

void arrangeIcons(QMdiArea* area) {
    // Qt lines minimised child windows up by itself once; this puts them back in a row along
    // the bottom edge after the user moved them.
    int x = 0;
    for (QMdiSubWindow* window : area->subWindowList()) {
        if (!window->isMinimized())
            continue;
        window->move(x, area->viewport()->height() - window->height());
        x += window->width();
    }
}

void printerSetup(WindowHost& host) {
    WindowHost* frame = Desktop::instance().frame();
    WindowHost& owner = frame ? *frame : host;
    if (owner.core().blocked)
        return;
    QString why;
    QDialog* dialog = detail::newPrintDialog(owner.widget(), why);
    if (!dialog) {
        qWarning("quorvane: Print Setup is not available: %s", qPrintable(why));
        owner.showMessageBox(QStringLiteral("Print Setup is not available."), [] {});
        return;
    }
    // Modal to the frame only, not to the program: exec() would block every demonstration
    // window and its boxes as well. On acceptance the dialog writes the choice into the
    // process-wide printer.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<WindowHost> blocked(&owner);
    QObject::connect(dialog, &QDialog::finished, &owner, [blocked] {
        if (blocked)
            blocked->setModal(nullptr);
    });
    owner.setModal(dialog);
    forgetShownActivation();
    dialog->show();
    // The system's own dialog (Windows) runs to its end inside show(), and gives the frame
    // back as it finishes; without a printer of the system's it does not open at all, and
    // nothing would ever give the frame back.
    if (dialog->isVisible() || !owner.core().blocked)
        return;
    owner.setModal(nullptr);
    dialog->deleteLater();
    owner.showMessageBox(QStringLiteral("No printer is installed."), [] {});
}

} // namespace

void runStandardAction(int code, WindowHost& host) {
    WindowHost* frame = Desktop::instance().frame();
    QMdiArea* area = frame ? frame->clientArea() : nullptr;
    switch (code) {
    case Std::Close:
        host.report(Event::CloseWindow);
        break;
    case Std::PrintSetup:
        printerSetup(host);
        break;
    case Std::Cut:
        sendToLastFocus("cut()", "cut");
        break;
    case Std::Copy:
        sendToLastFocus("copy()", "copy");
        break;
    case Std::Paste:
        sendToLastFocus("paste()", "paste");
        break;
    case Std::Clear:
        sendToLastFocus("del()", "del");
        break;
    case Std::Undo:
        sendToLastFocus("undo()", "undo");
        break;
    case Std::TileVertical:
    case Std::TileHorizontal:
    case Std::Tile:
        if (area)
            area->tileSubWindows();
        break;
    case Std::Cascade:
        if (area)
            area->cascadeSubWindows();
        break;
    case Std::ArrangeIcons:
        if (area)
            arrangeIcons(area);
        break;
    case Std::HelpOnHelp:
        showHelpOnHelp();
        break;
    default:
        // The other help commands need a help file, which this program has none of; the window
        // list acts through its menu. Other codes do nothing.
        break;
    }
}

void attachWindowList(QMenu* menu, WindowHost& frame) {
    QPointer<QMdiArea> area = frame.clientArea();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, area] {
        for (QAction* action : menu->actions())
            if (action->property("quorvaneWindowList").toBool())
                menu->removeAction(action), action->deleteLater();
        if (!area)
            return;
        const QList<QMdiSubWindow*> windows = area->subWindowList();
        if (windows.isEmpty())
            return;
        QAction* separator = menu->addSeparator();
        separator->setProperty("quorvaneWindowList", true);
        int n = 1;
        for (QMdiSubWindow* window : windows) {
            QAction* entry =
                menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(window->windowTitle()));
            entry->setProperty("quorvaneWindowList", true);
            entry->setCheckable(true);
            entry->setChecked(window == area->activeSubWindow());
            QPointer<QMdiSubWindow> target = window;
            QObject::connect(entry, &QAction::triggered, area, [area, target] {
                if (area && target)
                    area->setActiveSubWindow(target);
            });
        }
    });
}

} // namespace rt
