// What the text printer object needs of a printer: device metrics, fonts, text measuring and drawing,
// document and page control, and the device settings that carry the duplex mode. Sizes are in device
// pixels; device coordinates start at the top-left corner of the printable area. Text is Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "print/print_canvas.h"

// The part of a printer's device settings the printer object looks at: the field mask (dmFields, with
// DM_DUPLEX set when the printer can print on both sides) and the duplex mode (dmDuplex).
inline constexpr std::uint32_t DM_DUPLEX = 0x00001000u;
inline constexpr short DMDUP_SIMPLEX = 1;
inline constexpr short DMDUP_VERTICAL = 2;    // long edge
inline constexpr short DMDUP_HORIZONTAL = 3;  // short edge

struct DeviceSettings {
    std::uint32_t dmFields = 0;  // DM_DUPLEX when the printer can print on both sides
    short dmDuplex = 0;
};

struct DeviceGeometry {
    int logPixelsX = 0, logPixelsY = 0;            // dots per inch
    int physicalWidth = 0, physicalHeight = 0;     // the whole sheet
    int physicalOffsetX = 0, physicalOffsetY = 0;  // unprintable strip at the left and the top
    int horzRes = 0, vertRes = 0;                  // the printable area
};

struct FontRequest {
    std::string face;
    int height = 0;  // negative: character height in pixels; positive: cell height; 0: a default size
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontRequest&) const = default;
};

struct DeviceTextMetrics {
    int height = 0;           // ascent + descent
    int externalLeading = 0;  // extra space the font asks for between lines
    int aveCharWidth = 0;
};

using FontHandle = int;  // 0 = none

class PrintDevice {
  public:
    virtual ~PrintDevice() = default;

    virtual DeviceGeometry geometry() const = 0;

    // A device starts with a font of its own selected (a non-zero handle). Fonts belong to the device.
    virtual FontHandle createFont(const FontRequest& request) = 0;  // 0 when it cannot
    virtual FontHandle selectFont(FontHandle font) = 0;             // returns the font it replaces
    virtual void deleteFont(FontHandle font) = 0;

    // All with the selected font.
    virtual DeviceTextMetrics textMetrics() const = 0;
    virtual int textExtent(std::string_view text) const = 0;
    // How many leading characters fit into maxExtent pixels.
    virtual int fitCount(std::string_view text, int maxExtent) const = 0;
    // (x, y) is the top-left corner of the text's cell.
    virtual bool textOut(int x, int y, std::string_view text) = 0;

    virtual bool startDoc(std::string_view name) = 0;
    virtual bool startPage() = 0;
    virtual bool endPage() = 0;
    virtual bool endDoc() = 0;

    virtual DeviceSettings settings() const = 0;
    // Applies changed settings (the duplex mode); fonts stay, the selection may not.
    virtual bool reset(const DeviceSettings& settings) = 0;

    // Shapes on the page in progress; nullptr for a device that draws only text.
    virtual PrintCanvas* canvas() { return nullptr; }
};
