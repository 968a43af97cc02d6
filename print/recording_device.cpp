/*
 * Stands in for a printer: fonts made, text drawn and document steps go into a Recording instead
 * of onto paper. The printer system makes one Recording per device and shares it with that device,
 * so a test can still read it after the device is gone. Measuring is plain arithmetic on the
 * selected font's height, which keeps extents, fit counts and metrics in agreement. Font handles
 * are 1-based positions in fonts_, and handle 1 is the stock font.
 */
#include "print/recording_device.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

RecordingDevice::RecordingDevice(std::shared_ptr<Recording> recording, RecordingOptions options)
    : recording_(std::move(recording)), options_(options), duplexMode_(options.duplexMode) {
    // The stock font must be the first entry, because selected_ starts at 1 and reset goes back to
    // the front.
    fonts_.emplace_back(stockFont(options_.dpiY));
    selectedFont_ = *fonts_.front();
}

RecordingDevice::~RecordingDevice() {
    recording_->destroyed = true;
    // Shows a test whether the owner put the device's own font back before letting the device go.
    recording_->finalFont = selectedFont_;
}

FontRequest RecordingDevice::stockFont(int dpiY) {
    FontRequest f;
    f.face = "Stock";
    // Negative like the heights SetFont asks for: 10 points at 600 dpi gives -83, and each
    // character then advances 49 pixels.
    f.height = -(dpiY * 10 / 72);
    return f;
}

int RecordingDevice::advanceOf(const FontRequest& font) {
    // At least 1, because fitCount divides by the advance and a font of height 0 would give 0.
    return std::max(1, std::abs(font.height) * 3 / 5);
}

DeviceTextMetrics RecordingDevice::metricsOf(const FontRequest& font) {
    const int h = std::abs(font.height);
    return {h + h / 5, h / 15, advanceOf(font)};  // 9 points at 600 dpi: 90 + 5, average 45
}

const FontRequest& RecordingDevice::current() const {
    return selectedFont_;
}

DeviceGeometry RecordingDevice::geometry() const {
    DeviceGeometry g;
    g.logPixelsX = options_.dpiX;
    g.logPixelsY = options_.dpiY;
    g.physicalWidth = options_.physicalWidth;
    g.physicalHeight = options_.physicalHeight;
    g.physicalOffsetX = options_.offsetLeft;
    g.physicalOffsetY = options_.offsetTop;
    // The printable width is what the two unprintable edges leave: 5100 - 150 - 150 = 4800 pixels
    // by default.
    g.horzRes = options_.physicalWidth - options_.offsetLeft - options_.offsetRight;
    g.vertRes = options_.physicalHeight - options_.offsetTop - options_.offsetBottom;
    return g;
}

FontHandle RecordingDevice::createFont(const FontRequest& request) {
    recording_->fontsCreated.push_back(request);
    fonts_.emplace_back(request);
    return static_cast<FontHandle>(fonts_.size());
}

FontHandle RecordingDevice::selectFont(FontHandle font) {
    // A handle out of range or already deleted changes nothing and answers 0, which is no valid
    // handle.
    if (font < 1 || font > static_cast<int>(fonts_.size()) || !fonts_[font - 1]) return 0;
    const FontHandle previous = selected_;
    selected_ = font;
    // A copy, so measuring still works if the selected font is deleted afterwards.
    selectedFont_ = *fonts_[font - 1];
    return previous;
}

void RecordingDevice::deleteFont(FontHandle font) {
    // Starts at 2 so that the stock font cannot be deleted; reset and the constructor rely on it.
    if (font < 2 || font > static_cast<int>(fonts_.size()) || !fonts_[font - 1]) return;
    // The slot is emptied, not erased, so later handles keep their positions.
    fonts_[font - 1].reset();
    ++recording_->fontsDeleted;
}

DeviceTextMetrics RecordingDevice::textMetrics() const {
    return metricsOf(current());
}

int RecordingDevice::textExtent(std::string_view text) const {
    return static_cast<int>(text.size()) * advanceOf(current());
}

int RecordingDevice::fitCount(std::string_view text, int maxExtent) const {
    if (maxExtent <= 0) return 0;
    // Only whole characters count: 100 pixels at an advance of 45 fit 2.
    return std::min(static_cast<int>(text.size()), maxExtent / advanceOf(current()));
}

bool RecordingDevice::textOut(int x, int y, std::string_view text) {
    recording_->texts.push_back({x, y, std::string(text), current(), inPage_ ? recording_->pages : 0});
    return true;
}

bool RecordingDevice::startDoc(std::string_view name) {
    recording_->events.push_back("startDoc " + std::string(name));
    return !options_.failStartDoc;
}

bool RecordingDevice::startPage() {
    recording_->events.push_back("startPage");
    // A failed start is in the events but is not counted as a page, so text drawn after it does
    // not get a new page number.
    if (options_.failStartPage) return false;
    ++recording_->pages;
    inPage_ = true;
    return true;
}

bool RecordingDevice::endPage() {
    recording_->events.push_back("endPage");
    inPage_ = false;
    return true;
}

bool RecordingDevice::endDoc() {
    recording_->events.push_back("endDoc");
    return true;
}

DeviceSettings RecordingDevice::settings() const {
    DeviceSettings s;
    if (options_.duplex) s.dmFields |= DM_DUPLEX;
    s.dmDuplex = duplexMode_;
    return s;
}

bool RecordingDevice::reset(const DeviceSettings& settings) {
    recording_->events.push_back("reset " + std::to_string(settings.dmDuplex));
    if (options_.duplex && (settings.dmFields & DM_DUPLEX)) duplexMode_ = settings.dmDuplex;
    // A reset device context starts again with its own font, as a fresh one does.
    selected_ = 1;
    // The font table is left alone, so handles made before the reset can be selected again.
    selectedFont_ = *fonts_.front();
    return true;
}

RecordingPrinterSystem::RecordingPrinterSystem(RecordingOptions options, bool hasDefault)
    : options(options), hasDefault(hasDefault) {}

PrinterChoice RecordingPrinterSystem::defaultPrinter() {
    ++defaultCalls;
    // No device and an empty name mean there is no default printer; the call has been counted all
    // the same.
    if (!hasDefault) return {};
    recordings.push_back(std::make_shared<Recording>());
    return {defaultName, std::make_unique<RecordingDevice>(recordings.back(), options)};
}

std::optional<PrinterChoice> RecordingPrinterSystem::choosePrinter() {
    ++chooseCalls;
    if (choices_.empty()) return std::nullopt;
    std::string name = std::move(choices_.front());
    // Choices are answered in the order they were queued, each one once.
    choices_.erase(choices_.begin());
    recordings.push_back(std::make_shared<Recording>());
    return PrinterChoice{std::move(name), std::make_unique<RecordingDevice>(recordings.back(), options)};
}

void RecordingPrinterSystem::queueChoice(std::string name) {
    choices_.push_back(std::move(name));
}
