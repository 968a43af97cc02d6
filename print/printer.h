// The printer layer under the printer object: where printers come from and where printer errors are
// reported. Both are settable so that print/ stays free of any window system; print/qt/ installs the
// real ones, tests install their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "print/print_device.h"

struct PrinterChoice {
    std::string name;                     // empty when there is no printer
    std::unique_ptr<PrintDevice> device;  // null when there is no printer
};

class PrinterSystem {
  public:
    virtual ~PrinterSystem() = default;
    // The system's default printer; an empty name and no device when there is none.
    virtual PrinterChoice defaultPrinter() = 0;
    // Lets the user choose a printer; nothing when the user cancels.
    virtual std::optional<PrinterChoice> choosePrinter() = 0;
};

// nullptr puts back the built-in layer, which knows no printer.
void setPrinterSystem(std::shared_ptr<PrinterSystem> system);
PrinterSystem& printerSystem();

// Message box style of the error report: MB_ICONERROR | MB_OK in the toolkit's values.
inline constexpr unsigned kPrinterErrorStyle = 0x10u | 0x0u;
inline constexpr const char* kPrinterErrorCaption = "Printer Error";

using PrinterErrorReport = std::function<void(const std::string& text, const std::string& caption, unsigned style)>;
// An empty function puts back the default, which shows nothing.
void setPrinterErrorReport(PrinterErrorReport report);

// 1: document start failed, 2: page start failed, anything else unspecified.
std::string printerErrorText(int kind);
void reportPrinterError(int kind);
