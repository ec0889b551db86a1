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
    for (const QString& place : places) {
        QLibrary module(place);
        if (!module.load()) {
            why = module.errorString();
            continue;
        }
        auto create = reinterpret_cast<NewPrintDialog>(module.resolve(NewPrintDialogName));
        auto release = reinterpret_cast<ReleasePrinter>(module.resolve(ReleasePrinterName));
        if (!create || !release) {
            why = module.errorString();
            continue;
        }
        newDialog = create;
        releaseModulePrinter = release;
        return true;
    }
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
