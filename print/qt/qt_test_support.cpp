/*
 * Gives tests the default printer's name and a way to answer a modal dialog, which blocks its
 * caller: the answer is queued on the event loop beforehand and runs inside the dialog's own loop.
 */
#include <QApplication>
#include <QDialog>
#include <QPrinterInfo>
#include <QTimer>
#include <QWidget>

#include "print/qt/qt_printing.h"

std::string systemDefaultPrinterName() {
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    return system.isNull() ? std::string() : system.printerName().toStdString();
}

void answerNextModalDialog(bool accept, bool* shown) {
    // Runs once the dialog's own loop is going.
    QTimer::singleShot(0, [accept, shown] {
        QWidget* widget = QApplication::activeModalWidget();
        // The timer fires once; if no modal dialog is open by then, *shown stays as it was. shown
        // must live until that moment.
        if (!widget) return;
        if (shown) *shown = true;
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (accept && dialog)
            dialog->accept();
        else
            widget->close();
    });
}
