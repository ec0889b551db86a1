// The module behind Print Setup (see runtime/PrintModule.h): the program's current printer and
// the dialog that chooses it.

#include "runtime/PrintModule.h"

#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace {
std::unique_ptr<QPrinter> printer;
} // namespace

extern "C" Q_DECL_EXPORT QDialog* quorvaneNewPrintDialog(QWidget* owner) {
    static_assert(std::is_same_v<decltype(&quorvaneNewPrintDialog), rt::detail::NewPrintDialog>);
    if (!printer)
        printer = std::make_unique<QPrinter>();
    auto* dialog = new QPrintDialog(printer.get(), owner);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog;
}

extern "C" Q_DECL_EXPORT void quorvaneReleasePrinter() {
    static_assert(std::is_same_v<decltype(&quorvaneReleasePrinter), rt::detail::ReleasePrinter>);
    printer.reset();
}
