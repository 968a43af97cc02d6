// pursely-report FILE budget|summary|register --pdf OUT.pdf [--paper a4|letter] [span options]: a report
// as a PDF file with its tables, and charts for the budget report and the summary. Draws offscreen.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/read_report.h"
#include "ledger/ledger.h"
#include "print/printer.h"
#include "print/qt/qt_printing.h"
#include "print/tprint.h"
#include "report/report_pdf.h"
#include "report/request.h"

namespace {

// Printed alone on stdout for --help, and after the error message on stderr for a wrong command
// line.
const char* const kUsage =
    "usage: pursely-report FILE budget|summary|register --pdf OUT.pdf [--paper a4|letter] [options]\n"
    "\n"
    "  budget    [--month YYYY-MM | --year YYYY | --from YYYY-MM --to YYYY-MM] (this month unless told)\n"
    "  summary   --year YYYY\n"
    "  register  [--from DATE] [--to DATE]  (DATE: YYYY-MM-DD or YYYY-MM)\n"
    "\n"
    "Writes the report of pursely-cli report as a PDF file: the tables on A4 or Letter (from the\n"
    "locale unless --paper says), and for budget and summary a page of charts. Goals are monthly\n"
    "amounts. Exit 0 written, 1 not written, 2 a wrong command line or an unreadable FILE.\n";

// Answers the exit code, so that run can report and leave in one return.
int usage(const std::string& message) {
    std::fprintf(stderr, "pursely-report: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// The PDF device handed to the printer object, kept at hand for the charts' shapes.
class ReportPrinters final : public PrinterSystem {
  public:
    ReportPrinters(std::string path, PdfOptions options) : path_(std::move(path)), options_(options) {}
    PrinterChoice defaultPrinter() override {
        std::unique_ptr<PrintDevice> device = openPdfDevice(path_, options_);
        // Taken before the move below empties the unique_ptr. The printer object owns the device
        // and device_ only points at it; nothing clears device_ when the device goes, so it must
        // not be used after that.
        device_ = device.get();
        return {path_, std::move(device)};
    }
    // There is nobody to ask, so choosing answers a PDF device on the same path.
    std::optional<PrinterChoice> choosePrinter() override { return defaultPrinter(); }
    PrintDevice* device() const { return device_; }

  private:
    std::string path_;
    PdfOptions options_;
    PrintDevice* device_ = nullptr;
};

int run(int argc, char** argv) {
    // Tested before the argument count, because --help alone would otherwise be refused as too few
    // arguments.
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3) return usage("give a FILE and a report");
    const std::string file = argv[1];
    ReportRequest request;
    if (!reportKindOf(argv[2], request.kind)) return usage(std::string("unknown report ") + argv[2]);
    std::string error;
    // With no options, argv + 3 equals argv + argc and the list is simply empty.
    if (!parseReportOptions(std::vector<std::string_view>(argv + 3, argv + argc), true, request, error))
        return usage(error);

    LedgerState st;
    ReadReport read;
    // The ledger is read before any device is opened, so an unreadable FILE ends the run without
    // touching the PDF.
    if (!readForCommand(st, file, "pursely-report", read)) return 2;

    startPrintingApplication(argc, argv);
    const Paper paper = paperFor(request.paper);
    PdfOptions options;
    options.widthInches = paper.width;
    options.heightInches = paper.height;
    options.resolution = 600;
    // The device gets the absolute path, while messages show the path as it was typed.
    const std::string out = std::filesystem::absolute(request.pdf).string();
    // Shared, because run still asks for the device after handing the printer system over.
    auto printers = std::make_shared<ReportPrinters>(out, options);
    setPrinterSystem(printers);
    bool failed = false;
    // Set before the device is opened. Only the first problem is printed, but failed stays set for
    // the exit code. The function refers to locals of run, so it must not be called after run
    // returns.
    setPrinterErrorReport([&](const std::string& text, const std::string&, unsigned) {
        if (!failed)
            std::fprintf(stderr, "pursely-report: could not write %s: %s\n", request.pdf.c_str(), text.c_str());
        failed = true;
    });
    ITPrint* printer = createObject("cTPrint");
    // DefaultPrinter is what opens the PDF device. Its name is the output path, so an empty answer
    // means no device was obtained.
    if (printer->DefaultPrinter().empty() || !printers->device()) {
        printer->Release();
        std::fprintf(stderr, "pursely-report: could not write %s\n", request.pdf.c_str());
        return 1;
    }
    // Charts and text share one device, so both land in the same PDF. The surface is built on that
    // device and on printer, so it must not draw after the Release below.
    DeviceChartSurface charts(*printers->device(), *printer);
    bool tooLarge = false;
    switch (request.kind) {
    case ReportKind::Budget: {
        const BudgetReport r = budgetReport(st, request.span);
        tooLarge = r.tooLarge;
        // Totals that do not fit in cents are not printed; the message and exit code follow after
        // the printer is released.
        if (!tooLarge) printBudgetReport(*printer, charts, r);
        break;
    }
    case ReportKind::Summary: {
        const SummaryReport r = summaryReport(st, request.year);
        tooLarge = r.tooLarge;
        if (!tooLarge) printSummaryReport(*printer, charts, r);
        break;
    }
    // The register has no charts and sets no tooLarge flag.
    case ReportKind::Register: printRegister(*printer, st, registerReport(st, request.from, request.to)); break;
    }
    // Gives back the reference from createObject; when it is the last one, the object drops any
    // device it still holds.
    printer->Release();
    setPrinterSystem(nullptr);
    if (tooLarge) {
        std::fprintf(stderr, "pursely-report: %s holds amounts too large to add up in cents; no report\n",
                     file.c_str());
        return 1;
    }
    // Printing returns no result here, so success is judged by whether the error report was
    // called.
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "pursely-report: there is not enough memory\n");
        return 2;
    }
}
