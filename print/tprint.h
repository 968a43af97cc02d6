// The text printer object: prints lines of Windows-1252 text in a page model measured in inches from
// the top-left corner of the physical page. One object serves one print job and is released afterwards.
//
//   ITPrint* printer = createObject("cTPrint");   // reference count 1
//   if (printer->ChoosePrinter().empty()) { printer->Release(); return; }
//   ... SetMargins, SetFont, StartPrintDocument, StartPrintPage, PrintText, EndPrintPage ...
//   printer->EndPrintDocument();
//   printer->Release();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "print/print_device.h"

// The operation table, in its fixed order. The Reserved entries hold places and do nothing.
class ITPrint {
  public:
    // Answers the object (with a reference added) for "cTPrint" and "IUnknown", else nullptr.
    virtual ITPrint* QueryInterface(std::string_view interfaceName) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual void Reserved1() = 0;

    virtual std::string DefaultPrinter() = 0;
    virtual std::string ChoosePrinter() = 0;
    // style: "b" bold, "i" italic, "u" underline, anywhere; other characters are ignored.
    virtual void SetFont(std::string_view faceName, std::int32_t pointSize, std::string_view style) = 0;
    virtual double TextWidth(std::string_view text) = 0;
    // The leading part that fits into width; for a negative width the trailing part that fits into -width.
    virtual std::string FitText(std::string_view text, double width) = 0;
    virtual void SetMargins(double left, double right, double top, double bottom) = 0;
    virtual void PageSize(double& width, double& height) = 0;
    virtual void TextMetrics(double& averageCharWidth, double& lineHeight) = 0;
    virtual std::int32_t LinesPerPage(double firstLine) = 0;
    virtual void Reserved2() = 0;
    virtual void Reserved3() = 0;
    virtual bool CanDuplex() = 0;
    // 1 one-sided, 2 long edge, 3 short edge.
    virtual void SetDuplex(std::int32_t mode) = 0;
    virtual void Reserved4() = 0;
    virtual void SetPosition(double x, double y) = 0;
    // x or y 0 keeps the current left edge, or moves one line down.
    virtual void PrintText(std::string_view text, double x, double y) = 0;
    virtual void StartPrintDocument(std::string_view name) = 0;
    virtual void StartPrintPage() = 0;
    virtual void EndPrintPage() = 0;
    virtual void EndPrintDocument() = 0;

  protected:
    ~ITPrint() = default;  // the last Release deletes the object
};

// Creates an object by its class name ("cTPrint"), with one reference; nullptr for an unknown name.
ITPrint* createObject(std::string_view className);

class cTPrint final : public ITPrint {
  public:
    cTPrint() = default;
    cTPrint(const cTPrint&) = delete;
    cTPrint& operator=(const cTPrint&) = delete;

    ITPrint* QueryInterface(std::string_view interfaceName) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    void Reserved1() override {}

    std::string DefaultPrinter() override;
    std::string ChoosePrinter() override;
    void SetFont(std::string_view faceName, std::int32_t pointSize, std::string_view style) override;
    double TextWidth(std::string_view text) override;
    std::string FitText(std::string_view text, double width) override;
    void SetMargins(double left, double right, double top, double bottom) override;
    void PageSize(double& width, double& height) override;
    void TextMetrics(double& averageCharWidth, double& lineHeight) override;
    std::int32_t LinesPerPage(double firstLine) override;
    void Reserved2() override {}
    void Reserved3() override {}
    bool CanDuplex() override;
    void SetDuplex(std::int32_t mode) override;
    void Reserved4() override {}
    void SetPosition(double x, double y) override;
    void PrintText(std::string_view text, double x, double y) override;
    void StartPrintDocument(std::string_view name) override;
    void StartPrintPage() override;
    void EndPrintPage() override;
    void EndPrintDocument() override;

  private:
    ~cTPrint();
    void ensureDevice();
    void adopt(std::unique_ptr<PrintDevice> device);
    void dropDevice();
    void updateLineHeight();

    std::uint32_t refCount = 1;

    std::unique_ptr<PrintDevice> printerDC;
    FontHandle font = 0;
    FontHandle deviceFont = 0;
    double lineHeight = 0;
    double leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    std::string printerName;
    std::optional<DeviceSettings> deviceSettings;
    double posX = 0, posY = 0;

    // A document that failed to start has been reported once; its pages are not reported again.
    bool documentFailed = false;
};
