/*
 * Prints text and shapes through Qt, to a system printer or into a PDF file. A printer system
 * makes a QPrinter and wraps it in a QtPrintDevice, which measures with QFontMetrics and draws
 * with one QPainter. That painter is active exactly while a job is open: startDoc begins it,
 * endDoc ends it, and the drawing calls do nothing without it. A PDF job is painted into a
 * temporary file and copied to the wanted path in endDoc, so its result tells whether the bytes
 * arrived. An application object must exist before a device is made.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QColor>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSizeF>
#include <QString>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "base/ansi.h"
#include "base/faces.h"
#include "print/qt/qt_printing.h"

namespace {

// Windows-1252 <-> UTF-16, by the code page table of base/.
QString toQt(std::string_view ansi) {
    QString out;
    out.reserve(static_cast<qsizetype>(ansi.size()));
    // Each byte becomes one QChar, so a position in the QString is also a byte count in the text;
    // fitCount relies on that. The cast keeps bytes from 0x80 up from turning negative where char
    // is signed.
    for (char ch : ansi) out.append(QChar(unicodeOfAnsi(static_cast<unsigned char>(ch))));
    return out;
}

std::string fromQt(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A surrogate pair is looked up as one character, so it gives one byte and not two.
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const int b = ansiOfUnicode(cp);
        out.push_back(static_cast<char>(b >= 0 ? b : '?'));
    }
    return out;
}

short duplexCode(QPrinter::DuplexMode mode) {
    switch (mode) {
    case QPrinter::DuplexLongSide:
    // The device settings have no automatic mode, so it is told as long edge; passing those
    // settings back through reset then sets long edge for good.
    case QPrinter::DuplexAuto: return DMDUP_VERTICAL;
    case QPrinter::DuplexShortSide: return DMDUP_HORIZONTAL;
    default: return DMDUP_SIMPLEX;
    }
}

QPrinter::DuplexMode duplexMode(short code) {
    switch (code) {
    case DMDUP_VERTICAL: return QPrinter::DuplexLongSide;
    case DMDUP_HORIZONTAL: return QPrinter::DuplexShortSide;
    default: return QPrinter::DuplexNone;
    }
}

// Metric-compatible faces for the names the program asks for, in case fontconfig does not know them.
void substituteFaces() {
    // The initialiser of a local static runs once, on the first device. Names that already have a
    // substitute keep it.
    static const bool done = [] {
        for (const auto& [face, substitute] : kFaceSubstitutes)
            if (QFont::substitutes(QString::fromLatin1(face)).isEmpty())
                QFont::insertSubstitution(QString::fromLatin1(face), QString::fromLatin1(substitute));
        return true;
    }();
    (void)done;
}

// The selected font is held twice: selected_ is the handle to give back, current_ a copy of the
// font to draw with. PrintCanvas is a private base, so callers reach the shapes through canvas()
// alone.
class QtPrintDevice final : public PrintDevice, private PrintCanvas {
  public:
    QtPrintDevice(std::unique_ptr<QPrinter> printer, bool canDuplex)
        : printer_(std::move(printer)), canDuplex_(canDuplex) {
        substituteFaces();
        // The device's own font; Qt scales point sizes to the printer's resolution.
        fonts_[1] = QFont(QStringLiteral("Courier New"), 10);
        current_ = fonts_[1];
    }

    ~QtPrintDevice() override {
        // A job left open prints what it has rather than leaving a half-written file behind.
        if (painter_.isActive()) endDoc();
    }

    DeviceGeometry geometry() const override {
        DeviceGeometry g;
        const int dpi = printer_->resolution();
        const QPageLayout layout = printer_->pageLayout();
        const QRect full = layout.fullRectPixels(dpi);
        const QRect paint = layout.paintRectPixels(dpi);
        g.logPixelsX = printer_->logicalDpiX();
        g.logPixelsY = printer_->logicalDpiY();
        g.physicalWidth = full.width();
        g.physicalHeight = full.height();
        // The offsets are the margins in pixels. For the default PDF options, 8.5 by 11 inches
        // with 0.25 inch margins at 1200 per inch, the sheet is 10200 by 13200, the offsets are
        // 300, and the printable area is 9600 by 12600.
        g.physicalOffsetX = paint.left() - full.left();
        g.physicalOffsetY = paint.top() - full.top();
        g.horzRes = paint.width();
        g.vertRes = paint.height();
        return g;
    }

    FontHandle createFont(const FontRequest& request) override {
        QFont font(toQt(request.face));
        // A height of 0 leaves the size at Qt's default.
        if (request.height != 0) font.setPixelSize(std::max(1, std::abs(request.height)));
        font.setWeight(static_cast<QFont::Weight>(std::clamp(request.weight, 1, 1000)));
        font.setItalic(request.italic);
        font.setUnderline(request.underline);
        // Widths of a text are the sum of its characters' widths, so cutting and measuring agree.
        font.setKerning(false);
        font.setStyleStrategy(QFont::PreferOutline);
        const FontHandle handle = next_++;
        fonts_[handle] = font;
        return handle;
    }

    FontHandle selectFont(FontHandle font) override {
        const auto it = fonts_.find(font);
        // An unknown or deleted handle gives 0 and leaves the selection as it was.
        if (it == fonts_.end()) return 0;
        const FontHandle previous = selected_;
        selected_ = font;
        current_ = it->second;
        // With a job open the painter holds its own font, so it must be told as well.
        if (painter_.isActive()) painter_.setFont(current_);
        return previous;
    }

    void deleteFont(FontHandle font) override {
        // A deleted font that is selected goes on measuring and drawing through current_, but its
        // handle can't be selected again.
        if (font != 1) fonts_.erase(font);  // the selection keeps its own copy
    }

    DeviceTextMetrics textMetrics() const override {
        const QFontMetrics fm = metrics();
        // Some fonts report a negative leading, which must not pull lines together.
        return {fm.height(), std::max(0, fm.leading()), fm.averageCharWidth()};
    }

    int textExtent(std::string_view text) const override { return metrics().horizontalAdvance(toQt(text)); }

    int fitCount(std::string_view text, int maxExtent) const override {
        if (maxExtent <= 0 || text.empty()) return 0;
        const QFontMetrics fm = metrics();
        const QString all = toQt(text);
        // The longest prefix that fits; widths grow with the prefix.
        qsizetype low = 0, high = all.size();
        while (low < high) {
            // The answer stays between low and high. Rounding up is what ends the loop: with low 3
            // and high 4, mid is 4, while rounding down would give 3 and low = mid would change
            // nothing.
            const qsizetype mid = (low + high + 1) / 2;
            if (fm.horizontalAdvance(all.left(mid)) <= maxExtent)
                low = mid;
            else
                high = mid - 1;
        }
        return static_cast<int>(low);
    }

    bool textOut(int x, int y, std::string_view text) override {
        if (!painter_.isActive()) return false;
        painter_.setFont(current_);
        // The device's y is the top of the text's cell; QPainter draws on the baseline.
        painter_.drawText(QPoint(x, y + painter_.fontMetrics().ascent()), toQt(text));
        return true;
    }

    bool startDoc(std::string_view name) override {
        if (painter_.isActive()) return false;
        printer_->setDocName(toQt(name));
        pages_ = 0;
        // A PDF is made in a file of our own first: Qt reports no failed write, so a file that opens but
        // cannot take the bytes (a full disk, a device) would look printed.
        target_.clear();
        scratch_.reset();
        // Printers and jobs without a file name skip this and print directly.
        if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
            // Saved before the printer's file name is pointed at the temporary file; restoreTarget
            // puts it back.
            target_ = printer_->outputFileName();
            scratch_ = std::make_unique<QTemporaryFile>();
            if (!scratch_->open()) return false;
            printer_->setOutputFileName(scratch_->fileName());
        }
        if (!painter_.begin(printer_.get())) {
            // Without this a second try would take the temporary path for the wanted one.
            restoreTarget();
            return false;
        }
        // begin resets the painter to its defaults, so a font selected before the job has to be
        // set again.
        painter_.setFont(current_);
        painter_.setPen(Qt::black);
        return true;
    }

    bool startPage() override {
        if (!painter_.isActive()) return false;
        // The first page comes with the document.
        if (pages_++ == 0) return true;
        return printer_->newPage();
    }

    // Qt finishes a page at the next newPage or at the end of the job, so there is nothing to do
    // here but tell whether a job is open.
    bool endPage() override { return painter_.isActive(); }

    bool endDoc() override {
        if (!painter_.isActive()) return false;
        // The PDF is complete only after end, so the copy must follow it, and restoreTarget, which
        // deletes the temporary file, must come last.
        bool ok = painter_.end();
        // The copy stands first so that it runs even when end failed; the result is true only if
        // both worked.
        if (scratch_) ok = copyInto(target_) && ok;
        restoreTarget();
        return ok;
    }

    DeviceSettings settings() const override {
        DeviceSettings s;
        if (canDuplex_) s.dmFields |= DM_DUPLEX;
        s.dmDuplex = duplexCode(printer_->duplex());
        return s;
    }

    bool reset(const DeviceSettings& settings) override {
        // The duplex mode can change only between jobs, and only when the caller marks the field
        // as set. Fonts and selection are untouched.
        if (painter_.isActive() || !canDuplex_ || (settings.dmFields & DM_DUPLEX) == 0) return false;
        printer_->setDuplex(duplexMode(settings.dmDuplex));
        return true;
    }

    PrintCanvas* canvas() override { return this; }

  private:
    void fillRect(int x, int y, int width, int height, CanvasColor color) override {
        if (!painter_.isActive() || width <= 0 || height <= 0) return;
        painter_.fillRect(QRect(x, y, width, height), QColor(color.red, color.green, color.blue));
    }

    void line(int x1, int y1, int x2, int y2, int width, CanvasColor color) override {
        if (!painter_.isActive()) return;
        // Text is drawn with the painter's pen too, so the pen is put back; otherwise later text
        // would take the colour of the last line.
        const QPen before = painter_.pen();
        painter_.setPen(QPen(QColor(color.red, color.green, color.blue), std::max(1, width)));
        painter_.drawLine(x1, y1, x2, y2);
        painter_.setPen(before);
    }

    // Measuring against the printer gives sizes in its pixels, not the screen's, and works before
    // a job has started.
    QFontMetrics metrics() const { return QFontMetrics(current_, printer_.get()); }

    std::unique_ptr<QPrinter> printer_;
    bool canDuplex_;
    // Declared after printer_ and so destroyed before it, as a painter must not outlive the device
    // it paints on.
    QPainter painter_;
    std::map<FontHandle, QFont> fonts_;
    // Handles are not reused, so an old one can't come to mean a newer font.
    FontHandle next_ = 2;
    FontHandle selected_ = 1;
    QFont current_;
    int pages_ = 0;
    QString target_;  // the PDF file asked for, while the job prints into scratch_
    std::unique_ptr<QTemporaryFile> scratch_;

    // Copies the finished PDF to path. The target is opened and truncated only here, so a job that
    // could not start leaves an existing file as it was. The whole document is held in memory
    // meanwhile.
    bool copyInto(const QString& path) {
        if (!scratch_->seek(0)) return false;
        const QByteArray bytes = scratch_->readAll();
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        // A full disk may show as a short write or not before the flush, and a failed close shows
        // in error() below; each of them makes the job fail.
        const bool written = out.write(bytes) == bytes.size() && out.flush();
        out.close();
        return written && out.error() == QFileDevice::NoError;
    }

    void restoreTarget() {
        // No scratch file means that the printer's file name was never changed.
        if (!scratch_) return;
        printer_->setOutputFileName(target_);
        // Destroying the QTemporaryFile also deletes it from disk.
        scratch_.reset();
    }
};

bool canDuplex(const QPrinter& printer) {
    // A PDF has no paper sides, and only a native printer has an entry to ask for its modes.
    if (printer.outputFormat() != QPrinter::NativeFormat) return false;
    const QList<QPrinter::DuplexMode> modes = QPrinterInfo(printer).supportedDuplexModes();
    return modes.contains(QPrinter::DuplexLongSide) || modes.contains(QPrinter::DuplexShortSide) ||
           modes.contains(QPrinter::DuplexAuto);
}

std::unique_ptr<PrintDevice> deviceFor(std::unique_ptr<QPrinter> printer) {
    // Asked before the pointer is moved into the device.
    const bool duplex = canDuplex(*printer);
    return std::make_unique<QtPrintDevice>(std::move(printer), duplex);
}

bool haveGui() {
    // Fonts need at least a QGuiApplication; with a plain QCoreApplication, or no application at
    // all, the systems below report no printer instead of going on.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

class QtPrinterSystem final : public PrinterSystem {
  public:
    PrinterChoice defaultPrinter() override {
        if (!haveGui()) return {};
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull() || info.printerName().isEmpty()) return {};
        auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!printer->isValid()) return {};
        return {fromQt(info.printerName()), deviceFor(std::move(printer))};
    }

    std::optional<PrinterChoice> choosePrinter() override {
        // The dialog is a widget, which needs a full QApplication and not just a QGuiApplication.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get());
        // Nothing here applies a selection or a page range, so the dialog doesn't offer them.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        // Some platforms offer only a folder as the file to print to; print into a file inside it.
        if (printer->outputFormat() == QPrinter::PdfFormat && QFileInfo(printer->outputFileName()).isDir())
            printer->setOutputFileName(QDir(printer->outputFileName()).filePath(QStringLiteral("print.pdf")));
        // Printing to a file has no printer name; the caller reads an empty name as a cancel.
        std::string name = fromQt(printer->printerName());
        if (name.empty()) name = fromQt(printer->outputFileName());
        if (name.empty()) name = "PDF";
        return PrinterChoice{std::move(name), deviceFor(std::move(printer))};
    }
};

std::unique_ptr<QPrinter> pdfPrinter(const std::string& path, const PdfOptions& options) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    // The path is in the local 8-bit encoding, not Windows-1252, so decodeName is used and not
    // toQt.
    printer->setOutputFileName(QFile::decodeName(QByteArray::fromStdString(path)));
    printer->setResolution(options.resolution);
    const double m = options.marginInches;
    // The page size is in inches but the margins are in points, 72 to the inch: 0.25 inch becomes
    // 18.
    printer->setPageLayout(QPageLayout(QPageSize(QSizeF(options.widthInches, options.heightInches), QPageSize::Inch),
                                       QPageLayout::Portrait, QMarginsF(m * 72, m * 72, m * 72, m * 72),
                                       QPageLayout::Point));
    return printer;
}

// Each request makes a new device for the same path. The file is written when a job ends, so
// asking for a printer creates nothing, and a later job replaces the result of an earlier one.
class PdfPrinterSystem final : public PrinterSystem {
  public:
    PdfPrinterSystem(std::string path, PdfOptions options) : path_(std::move(path)), options_(options) {}
    PrinterChoice defaultPrinter() override {
        if (!haveGui()) return {};
        return {path_, openPdfDevice(path_, options_)};
    }
    std::optional<PrinterChoice> choosePrinter() override {
        // There is no dialog to cancel, so nothing is returned only when no GUI application
        // exists.
        PrinterChoice choice = defaultPrinter();
        if (!choice.device) return std::nullopt;
        return choice;
    }

  private:
    std::string path_;
    PdfOptions options_;
};

}  // namespace

std::shared_ptr<PrinterSystem> qtPrinterSystem() {
    return std::make_shared<QtPrinterSystem>();
}

std::unique_ptr<PrintDevice> openPdfDevice(const std::string& path, const PdfOptions& options) {
    // A PDF device is made without duplex, so its settings leave DM_DUPLEX out and reset refuses.
    return std::make_unique<QtPrintDevice>(pdfPrinter(path, options), false);
}

std::shared_ptr<PrinterSystem> pdfPrinterSystem(const std::string& path, const PdfOptions& options) {
    return std::make_shared<PdfPrinterSystem>(path, options);
}

void startPrintingApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    // Qt reads the variable while the application object is built, so it has to be set before
    // that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv, and being static it lives until the program
    // exits, so both must last that long.
    static QApplication app(argc, argv);
}

void installQtPrinting() {
    setPrinterSystem(qtPrinterSystem());
}
