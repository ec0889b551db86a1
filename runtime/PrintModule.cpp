#include "runtime/PrintModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace rt::detail {

namespace {

// Set once the module is loaded; it stays loaded until the process ends.
NewPrintDialog newDialog = nullptr;
ReleasePrinter releaseModulePrinter = nullptr;

bool loadModule(QString& why) {
    if (newDialog)
        return true;
    const QString here = QCoreApplication::applicationDirPath();
    const QString file = QStringLiteral(QUORVANE_PRINT_MODULE);
    const QStringList places = {here + u'/' + file,
                                here + QStringLiteral("/" QUORVANE_PRINT_MODULE_DIR "/") + file};
    // Each place's reason: a broken module beside the program is not hidden behind the
    // installed place, which a build tree has none of.
    QStringList reasons;
    for (const QString& place : places) {
        QLibrary module(place);
        if (!module.load()) {
            reasons.append(module.errorString());
            continue;
        }
        auto create = reinterpret_cast<NewPrintDialog>(module.resolve(NewPrintDialogName));
        auto release = reinterpret_cast<ReleasePrinter>(module.resolve(ReleasePrinterName));
        if (!create || !release) {
            reasons.append(module.errorString());
            continue;
        }
        newDialog = create;
        releaseModulePrinter = release;
        return true;
    }
    why = reasons.join(QStringLiteral("; "));
    return false;
}

} // namespace

QDialog* newPrintDialog(QWidget* owner, QString& why) {
    return loadModule(why) ? newDialog(owner) : nullptr;
}

void releasePrinter() {
    if (releaseModulePrinter)
        releaseModulePrinter();
}

} // namespace rt::detail
