// Shapes on a print device's page, beside its text: filled and outlined rectangles and lines, in device
// pixels from the top-left corner of the printable area (as PrintDevice::textOut). Charts draw through it.
#pragma once

#include <cstdint>

struct CanvasColor {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const CanvasColor&) const = default;
};

class PrintCanvas {
  public:
    virtual ~PrintCanvas() = default;
    virtual void fillRect(int x, int y, int width, int height, CanvasColor color) = 0;
    // A line of the given width in pixels.
    virtual void line(int x1, int y1, int x2, int y2, int width, CanvasColor color) = 0;
};
