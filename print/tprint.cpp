/*
 * Turns a page model in inches into pixel calls on a print device. Methods that need a device open
 * the default printer if none has been chosen, and they still cope with having none. Adopting a
 * device or setting a font recomputes lineHeight, which PrintText and LinesPerPage depend on. The
 * object owns its device and the one font it created there, and EndPrintDocument or the last
 * Release gives both back. A document that fails to start is reported once, and documentFailed
 * silences the page starts and the ending that follow.
 */
#include "print/tprint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "print/printer.h"

namespace {

// Nearest whole number, halves to even, clamped to int; NaN counts as 0.
int roundEven(double v) {
    if (std::isnan(v)) return 0;
    double r = std::round(v);
    // std::round takes halves away from zero, so exact halves are redone on half the value: 2.5
    // gives 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
    // Clamped before the cast, since converting a double outside the range of int is undefined.
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

bool hasLetter(std::string_view style, char letter) {
    return style.find(letter) != std::string_view::npos;
}

}  // namespace

ITPrint* createObject(std::string_view className) {
    // The count starts at 1, so the caller owns this reference and must end with Release.
    if (className == "cTPrint") return new cTPrint();
    return nullptr;
}

cTPrint::~cTPrint() {
    dropDevice();
}

ITPrint* cTPrint::QueryInterface(std::string_view interfaceName) {
    if (interfaceName != "cTPrint" && interfaceName != "IUnknown") return nullptr;
    AddRef();
    return this;
}

std::uint32_t cTPrint::AddRef() {
    return ++refCount;
}

std::uint32_t cTPrint::Release() {
    if (refCount == 0) return 0;  // a Release too many must not free the object twice
    // Kept in a local, because refCount is gone once the object is deleted.
    const std::uint32_t left = --refCount;
    if (left == 0) delete this;
    return left;
}

void cTPrint::ensureDevice() {
    // May leave printerDC null when there is no default printer, so callers test it again
    // afterwards.
    if (!printerDC) DefaultPrinter();
}

void cTPrint::dropDevice() {
    if (!printerDC) return;
    // The device gets its own font back first, so that ours is no longer selected when it is
    // deleted. deviceFont is 0 if SetFont never replaced anything.
    if (deviceFont != 0) printerDC->selectFont(deviceFont);
    if (font != 0) printerDC->deleteFont(font);
    printerDC.reset();
    // Handles mean nothing on another device; 0 marks that no font of ours exists.
    font = 0;
    deviceFont = 0;
}

// Fonts belong to their device, so a new device starts with its own font.
void cTPrint::adopt(std::unique_ptr<PrintDevice> device) {
    // Must run while printerDC still holds the old device, because the font is deleted through it.
    dropDevice();
    printerDC = std::move(device);
    deviceSettings.reset();
    if (printerDC) deviceSettings = printerDC->settings();
    documentFailed = false;
    updateLineHeight();
}

void cTPrint::updateLineHeight() {
    // Stays 0 without a usable device, which LinesPerPage takes as no lines.
    lineHeight = 0;
    if (!printerDC) return;
    const int dpiY = printerDC->geometry().logPixelsY;
    if (dpiY <= 0) return;
    const DeviceTextMetrics tm = printerDC->textMetrics();
    // In inches: a font of 90 pixels with 5 of leading at 600 dpi gives 95 / 600, about 0.158.
    lineHeight = static_cast<double>(tm.height + tm.externalLeading) / dpiY;
}

std::string cTPrint::DefaultPrinter() {
    PrinterChoice choice = printerSystem().defaultPrinter();
    printerName = choice.device ? std::move(choice.name) : std::string();
    // A null device is adopted too: with no default printer the old device is dropped and the name
    // becomes empty.
    adopt(std::move(choice.device));
    return printerName;
}

std::string cTPrint::ChoosePrinter() {
    std::optional<PrinterChoice> choice = printerSystem().choosePrinter();
    // A cancelled choice keeps the present device and answers its name, so the result is empty
    // only if no printer was held before.
    if (choice && choice->device) {
        printerName = std::move(choice->name);
        adopt(std::move(choice->device));
    }
    return printerName;
}

void cTPrint::SetFont(std::string_view faceName, std::int32_t pointSize, std::string_view style) {
    ensureDevice();
    if (!printerDC) return;
    FontRequest request;
    request.face = std::string(faceName);
    // 400 is normal weight and 700 bold. Letters are matched in lower case only, so "B" has no
    // effect.
    request.weight = 400 + (hasLetter(style, 'b') ? 300 : 0);
    request.italic = hasLetter(style, 'i');
    request.underline = hasLetter(style, 'u');
    // Whole-number division truncating toward zero; 64 bits so that no point size overflows.
    const long long height = -(static_cast<long long>(printerDC->geometry().logPixelsY) * pointSize / 72);
    // The lower bound is -INT_MAX, not INT_MIN, so that the height can be negated without
    // overflow.
    request.height = static_cast<int>(std::clamp<long long>(height, -INT_MAX, INT_MAX));

    const FontHandle created = printerDC->createFont(request);
    // On failure the previous font stays selected and lineHeight still matches it.
    if (created == 0) return;
    // Select the new font before deleting the old one: a selected font is never deleted.
    const FontHandle replaced = printerDC->selectFont(created);
    // Only the first replaced font is the device's own; later ones were created here and are
    // deleted below.
    if (deviceFont == 0) deviceFont = replaced;
    if (font != 0) printerDC->deleteFont(font);
    font = created;
    updateLineHeight();
}

double cTPrint::TextWidth(std::string_view text) {
    ensureDevice();
    if (!printerDC) return 0;
    const int dpiX = printerDC->geometry().logPixelsX;
    if (dpiX <= 0) return 0;
    return static_cast<double>(printerDC->textExtent(text)) / dpiX;
}

std::string cTPrint::FitText(std::string_view text, double width) {
    ensureDevice();
    if (!printerDC) return {};
    const double p = width * printerDC->geometry().logPixelsX;
    if (p > 0) {
        // The clamp keeps substr within the text whatever count the device answers.
        const int n = std::clamp(printerDC->fitCount(text, roundEven(p)), 0, static_cast<int>(text.size()));
        return std::string(text.substr(0, static_cast<std::size_t>(n)));
    }
    if (p < 0) {
        // The device counts from the front only, so the text is reversed to count from its end.
        // One byte is one character, so reversing is harmless. With 45-pixel characters at 600
        // dpi, width -0.2 is 120 pixels, 2 characters, and "abcdef" gives "ef".
        const std::string reversed(text.rbegin(), text.rend());
        const int n = std::clamp(printerDC->fitCount(reversed, roundEven(-p)), 0, static_cast<int>(text.size()));
        return std::string(text.substr(text.size() - static_cast<std::size_t>(n)));
    }
    // Width 0 keeps nothing.
    return {};
}

void cTPrint::SetMargins(double left, double right, double top, double bottom) {
    leftMargin = left;
    rightMargin = right;
    topMargin = top;
    bottomMargin = bottom;
}

void cTPrint::PageSize(double& width, double& height) {
    width = 0;
    height = 0;
    ensureDevice();
    if (!printerDC) return;
    const DeviceGeometry g = printerDC->geometry();
    // The whole sheet, unprintable edges included.
    if (g.logPixelsX > 0) width = static_cast<double>(g.physicalWidth) / g.logPixelsX;
    if (g.logPixelsY > 0) height = static_cast<double>(g.physicalHeight) / g.logPixelsY;
}

void cTPrint::TextMetrics(double& averageCharWidth, double& lineHeightOut) {
    averageCharWidth = 0;
    ensureDevice();
    // Read after ensureDevice, because opening the printer is what sets lineHeight.
    lineHeightOut = lineHeight;
    if (!printerDC) return;
    const int dpiX = printerDC->geometry().logPixelsX;
    if (dpiX > 0) averageCharWidth = static_cast<double>(printerDC->textMetrics().aveCharWidth) / dpiX;
}

std::int32_t cTPrint::LinesPerPage(double firstLine) {
    ensureDevice();
    if (!printerDC || !(lineHeight > 0)) return 0;  // no device or no font height: no lines, not a division by 0
    const DeviceGeometry g = printerDC->geometry();
    if (g.logPixelsY <= 0) return 0;
    const double pageHeight = static_cast<double>(g.physicalHeight) / g.logPixelsY;
    // The larger of the margin and the strip the printer cannot reach.
    const double bottom =
        std::max(bottomMargin, static_cast<double>(g.physicalHeight - g.physicalOffsetY - g.vertRes) / g.logPixelsY);
    double top = std::max(topMargin, static_cast<double>(g.physicalOffsetY / g.logPixelsY));
    top = std::max(top, firstLine);
    // A part line does not count: 11 inches less 0.5 at top and bottom, at 0.158 a line, gives 63
    // lines.
    const double lines = std::floor((pageHeight - bottom - top) / lineHeight);
    if (!(lines > 0)) return 0;
    if (lines >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<std::int32_t>(lines);
}

bool cTPrint::CanDuplex() {
    // Opens no device itself, so the answer is false until a printer has been adopted.
    return deviceSettings && (deviceSettings->dmFields & DM_DUPLEX) != 0;
}

void cTPrint::SetDuplex(std::int32_t mode) {
    if (!deviceSettings || mode == 0) return;
    if (mode < DMDUP_SIMPLEX || mode > DMDUP_HORIZONTAL) return;  // not a duplex mode: leave the printer alone
    if ((deviceSettings->dmFields & DM_DUPLEX) == 0) return;
    deviceSettings->dmDuplex = static_cast<short>(mode);
    // The settings outlive the device after EndPrintDocument, so the device needs its own test.
    if (!printerDC) return;
    printerDC->reset(*deviceSettings);
    // A reset puts the device's own font back, so ours is selected again; lineHeight then still
    // holds.
    if (font != 0) printerDC->selectFont(font);
}

void cTPrint::SetPosition(double x, double y) {
    posX = x;
    posY = y;
}

void cTPrint::PrintText(std::string_view text, double x, double y) {
    ensureDevice();
    // The position is updated before any test below can return, so a line that is cut away or
    // falls outside the margins still moves the next one down.
    if (x != 0)
        posX = x;
    else
        x = posX;
    if (y != 0) {
        posY = y;
    } else {
        y = posY + lineHeight;
        posY = y;
    }
    if (!printerDC) return;

    const DeviceGeometry g = printerDC->geometry();
    const double rx = g.logPixelsX, ry = g.logPixelsY;
    if (rx <= 0 || ry <= 0) return;
    // Device coordinates start at the printable corner, not the sheet's, so the offset comes off:
    // 5100 - 150 - 0.5 * 600 = 4650.
    const int rightLimit = roundEven(g.physicalWidth - g.physicalOffsetX - rightMargin * rx);
    const int bottomLimit = roundEven(g.physicalHeight - g.physicalOffsetY - bottomMargin * ry);
    // Text starting in the unprintable edge is moved to the first printable pixel.
    int deviceX = roundEven(std::max(0.0, x * rx - g.physicalOffsetX));
    const int deviceY = roundEven(std::max(0.0, y * ry - g.physicalOffsetY));
    const int leftEdge = roundEven(std::max(0.0, leftMargin * rx - g.physicalOffsetX));

    std::string line(text);
    const int width = printerDC->textExtent(line);
    if (x < leftMargin) {
        // Keep the part that ends where the whole text would end; a text wholly left of the margin
        // keeps nothing (its "visible" width is not positive).
        const double visible = x + width / rx - leftMargin;
        // The negative width asks for the end of the text. At x 0.25 with margin 0.5, ten 45-pixel
        // characters reach 1.0, so 0.5 inch is visible and the last 6 are kept.
        line = visible > 0 ? FitText(line, -visible) : std::string();
        deviceX = leftEdge;
    }
    // Added in 64 bits, since a long text far to the right could overflow int.
    if (static_cast<long long>(width) + deviceX > rightLimit) {
        // A text starting at or right of the limit keeps nothing, not its end.
        const double room = (rightLimit - deviceX) / rx;
        line = room > 0 ? FitText(line, room) : std::string();
    }
    if (line.empty()) return;
    if (y < topMargin) return;
    // A line is drawn only if its full height fits above the bottom margin.
    if (deviceY + lineHeight * ry > bottomLimit) return;
    printerDC->textOut(deviceX, deviceY, line);
}

void cTPrint::StartPrintDocument(std::string_view name) {
    ensureDevice();
    const std::string_view docName = name.substr(0, 63);
    const bool started = printerDC && printerDC->startDoc(docName);
    documentFailed = !started;
    if (!started) reportPrinterError(1);
}

void cTPrint::StartPrintPage() {
    if (documentFailed) return;  // already reported; one box per failed job, not one per page
    // Opens no device, so a page started without one is reported as a failure.
    if (!printerDC || !printerDC->startPage()) reportPrinterError(2);
}

void cTPrint::EndPrintPage() {
    if (printerDC) printerDC->endPage();
}

void cTPrint::EndPrintDocument() {
    // A document that could not be finished (its file not written) is a printer problem too.
    if (printerDC && !printerDC->endDoc() && !documentFailed) reportPrinterError(1);
    // Ends the object's hold on the printer. Margins and position stay, but the font is gone, and
    // a later call that needs a device opens the default printer.
    dropDevice();
    documentFailed = false;
}
