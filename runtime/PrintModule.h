#pragma once

// Print Setup's dialog lives in a module of its own, loaded the first time it is asked for:
// Qt's print support, which nothing else needs, is then not loaded and relocated at every
// start. The program looks for the module beside itself (the build tree, the Windows folder)
// and in libexec/quorvane/ beside its own folder (an installed program).

#include <QString>

class QDialog;
class QWidget;

namespace rt::detail {

// What the module exports, by these names.
using NewPrintDialog = QDialog* (*)(QWidget* owner);
using ReleasePrinter = void (*)();
inline constexpr char NewPrintDialogName[] = "quorvaneNewPrintDialog";
inline constexpr char ReleasePrinterName[] = "quorvaneReleasePrinter";

// A new printer setup dialog on the program's current printer, a child of `owner`, not shown;
// null with the reason in `why` when the module cannot be loaded.
QDialog* newPrintDialog(QWidget* owner, QString& why);

// Drops the current printer, if there is one, before the application object goes.
void releasePrinter();

} // namespace rt::detail
