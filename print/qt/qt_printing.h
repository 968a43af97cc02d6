// The printer layer over Qt: the system's printers (CUPS), the print dialog, and PDF files.
// No Qt type appears here, so callers of the printer object stay free of Qt.
#pragma once

#include <memory>
#include <string>

#include "print/print_device.h"
#include "print/printer.h"

// Makes the printer object use the system's printers and the print dialog. Call once the application
// object exists; calling again does no harm.
void installQtPrinting();

// The layer installQtPrinting uses: the default printer of the system, and the print dialog.
std::shared_ptr<PrinterSystem> qtPrinterSystem();

struct PdfOptions {
    double widthInches = 8.5, heightInches = 11;  // US Letter
    double marginInches = 0.25;                   // the unprintable strip on every side
    int resolution = 1200;                        // device pixels per inch
};

// A device that prints into a PDF file (path in the local 8-bit encoding) without asking anyone.
std::unique_ptr<PrintDevice> openPdfDevice(const std::string& path, const PdfOptions& options = {});

// A layer whose default printer and whose choice are that PDF file; for jobs without a dialog.
std::shared_ptr<PrinterSystem> pdfPrinterSystem(const std::string& path, const PdfOptions& options = {});

// For a program that only prints: makes the application object, drawing offscreen unless a platform was
// asked for (QT_QPA_PLATFORM), so no display is needed. Call once, first.
void startPrintingApplication(int& argc, char** argv);

// For tests, which stay free of Qt: the system's default printer ("" when there is none), and an answer
// to the next modal dialog that opens (accept or close it), noting in *shown that it did open.
std::string systemDefaultPrinterName();
void answerNextModalDialog(bool accept, bool* shown);
