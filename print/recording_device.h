// A print device that prints nothing and records everything, for tests. Its text widths follow a fixed
// rule so that tests can predict every cut: each character advances 3/5 of the character height
// (45 pixels for 9 points at 600 dpi), whatever the face.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "print/print_device.h"
#include "print/printer.h"

struct RecordingOptions {
    int dpiX = 600, dpiY = 600;
    int physicalWidth = 5100, physicalHeight = 6600;                               // US Letter at 600 dpi
    int offsetLeft = 150, offsetTop = 150, offsetRight = 150, offsetBottom = 150;  // a quarter inch
    bool duplex = false;  // whether the printer can print on both sides
    short duplexMode = DMDUP_SIMPLEX;
    bool failStartDoc = false;
    bool failStartPage = false;
};

struct RecordedText {
    int x = 0, y = 0;
    std::string text;
    FontRequest font;
    int page = 0;  // 1-based page it was drawn on, 0 outside any page
};

struct Recording {
    std::vector<RecordedText> texts;
    std::vector<std::string> events;  // "startDoc NAME", "startPage", "endPage", "endDoc", "reset N"
    std::vector<FontRequest> fontsCreated;
    int fontsDeleted = 0;
    int pages = 0;
    bool destroyed = false;  // the device has been deleted
    FontRequest finalFont;   // the font selected when it was deleted
};

class RecordingDevice final : public PrintDevice {
  public:
    RecordingDevice(std::shared_ptr<Recording> recording, RecordingOptions options = {});
    ~RecordingDevice() override;

    // The font the device starts with (its stock font).
    static FontRequest stockFont(int dpiY);
    // Advance of one character, and the metrics, for a font of this request.
    static int advanceOf(const FontRequest& font);
    static DeviceTextMetrics metricsOf(const FontRequest& font);

    DeviceGeometry geometry() const override;
    FontHandle createFont(const FontRequest& request) override;
    FontHandle selectFont(FontHandle font) override;
    void deleteFont(FontHandle font) override;
    DeviceTextMetrics textMetrics() const override;
    int textExtent(std::string_view text) const override;
    int fitCount(std::string_view text, int maxExtent) const override;
    bool textOut(int x, int y, std::string_view text) override;
    bool startDoc(std::string_view name) override;
    bool startPage() override;
    bool endPage() override;
    bool endDoc() override;
    DeviceSettings settings() const override;
    bool reset(const DeviceSettings& settings) override;

  private:
    const FontRequest& current() const;

    std::shared_ptr<Recording> recording_;
    RecordingOptions options_;
    std::vector<std::optional<FontRequest>> fonts_;  // handle - 1
    FontHandle selected_ = 1;
    FontRequest selectedFont_;
    short duplexMode_;
    bool inPage_ = false;
};

// A printer layer of recording devices: a default printer (unless there is none) and scripted choices.
class RecordingPrinterSystem final : public PrinterSystem {
  public:
    explicit RecordingPrinterSystem(RecordingOptions options = {}, bool hasDefault = true);

    PrinterChoice defaultPrinter() override;
    std::optional<PrinterChoice> choosePrinter() override;

    // The next choosePrinter answers this printer, or cancels when nothing is queued.
    void queueChoice(std::string name);

    std::string defaultName = "Recording Printer";
    RecordingOptions options;
    bool hasDefault;
    int defaultCalls = 0;
    int chooseCalls = 0;
    // One recording per device handed out, newest last.
    std::vector<std::shared_ptr<Recording>> recordings;

  private:
    std::vector<std::string> choices_;
};
