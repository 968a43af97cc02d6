// The reports as printed pages: the text tables through the program's text printer object, and for the
// budget report and the summary a page of charts. Paper is A4 or Letter.
#pragma once

#include <string>

#include "print/print_device.h"
#include "print/tprint.h"
#include "report/chart.h"
#include "report/report.h"

struct Paper {
    double width = 8.27, height = 11.69;  // inches
};
// "a4" or "letter"; anything else asks the locale (LC_ALL, LC_PAPER, LANG): Letter where it is used.
Paper paperFor(const std::string& choice);

// A chart surface on a print device: shapes through the device's canvas, texts through the printer
// object that prints on that device.
class DeviceChartSurface final : public ChartSurface {
  public:
    DeviceChartSurface(PrintDevice& device, ITPrint& printer) : device_(device), printer_(printer) {}
    void bar(double x, double y, double width, double height, ChartShade shade) override;
    void rule(double x1, double y1, double x2, double y2) override;
    void text(std::string_view text, double x, double y, double points, bool right, double maxWidth) override;

  private:
    PrintDevice& device_;
    ITPrint& printer_;
};

// Each prints one document through the printer (its printer already chosen); charts go to the surface.
void printBudgetReport(ITPrint& printer, ChartSurface& charts, const BudgetReport& report);
void printSummaryReport(ITPrint& printer, ChartSurface& charts, const SummaryReport& report);
void printRegister(ITPrint& printer, const LedgerState& state, const RegisterReport& report);
