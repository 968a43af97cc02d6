/*
 * Keeps the process-wide printer source and error report, which the setters swap and the other
 * functions read. Both live in function-local statics, built on first use, so a setter also works
 * during static initialisation. There is no lock, so the setters must not run beside the other
 * calls.
 */
#include "print/printer.h"

#include <utility>

namespace {

class NoPrinters final : public PrinterSystem {
  public:
    PrinterChoice defaultPrinter() override { return {}; }
    std::optional<PrinterChoice> choosePrinter() override { return std::nullopt; }
};

std::shared_ptr<PrinterSystem>& currentSystem() {
    static std::shared_ptr<PrinterSystem> system = std::make_shared<NoPrinters>();
    return system;
}

PrinterErrorReport& currentReport() {
    static PrinterErrorReport report;
    return report;
}

}  // namespace

void setPrinterSystem(std::shared_ptr<PrinterSystem> system) {
    currentSystem() = system ? std::move(system) : std::make_shared<NoPrinters>();
}

PrinterSystem& printerSystem() {
    // The reference holds until setPrinterSystem replaces the system, unless the caller also owns
    // it.
    return *currentSystem();
}

void setPrinterErrorReport(PrinterErrorReport report) {
    currentReport() = std::move(report);
}

std::string printerErrorText(int kind) {
    switch (kind) {
    case 1: return "Document printing error";
    case 2: return "Page printing error";
    default: return "Unspecified printer error";
    }
}

void reportPrinterError(int kind) {
    // Calling an empty std::function would throw.
    if (currentReport()) currentReport()(printerErrorText(kind), kPrinterErrorCaption, kPrinterErrorStyle);
}
