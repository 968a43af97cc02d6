// Fonts: the dialog font, fonts from the program's descriptions, and measuring text in a control's font.
#include "ui/toolkit/fonts.h"

#include "base/faces.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/toolkit/list_model.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/text_width.h"

namespace tk {

using namespace detail;

// Builds QFonts from font descriptions, puts them on windows and controls, and measures text with
// them. makeFont fills the gaps of a FontSpec from these two defaults; setDefaultFont changes them
// for later calls only, so fonts already set stay as they are. Id 0 stands for the window itself,
// both in setControlFont and in fontOf, which supplies the font for controlFont and the measuring
// calls.
static std::string defaultFace = "MS Sans Serif";
static int defaultPoints = 8;

// At 96 dpi, 8 points give 10.67 and so 11 pixels.
int detail::pointsToPixels(int points) {
    int dpi = screenDpiY();
    // The rounding of MulDiv(points, dpi, 72).
    return static_cast<int>(std::lround(static_cast<double>(points) * dpi / 72.0));
}

QFont detail::makeFont(const FontSpec& spec) {
    QFont f(toQt(spec.face.empty() ? defaultFace : spec.face));
    // Points win over pixelHeight when both are given, and the sign of either is dropped: a height
    // of -13 is 13 pixels.
    int px = spec.points != 0 ? pointsToPixels(std::abs(spec.points)) : std::abs(spec.pixelHeight);
    if (px <= 0) px = pointsToPixels(defaultPoints);
    f.setPixelSize(px);
    // Zero or less means normal weight, 400; other values are held in range, so 1000 becomes 900.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(spec.weight <= 0 ? 400 : spec.weight, 100, 900)));
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    if (spec.fixedPitch) {
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
        // Whole-pixel cells, as a screen draws a fixed-pitch face: twelve blanks are twelve cells wide.
        f.setHintingPreference(QFont::PreferFullHinting);
    }
    return f;
}

QFont detail::defaultDialogFont() {
    FontSpec spec;
    spec.face = defaultFace;
    spec.points = defaultPoints;
    return makeFont(spec);
}

void detail::installFaceSubstitutions() {
    for (const FaceSubstitute& f : kFaceSubstitutes) QFont::insertSubstitution(f.face, f.substitute);
}

void setDefaultFont(std::string_view face, int points) {
    defaultFace = std::string(face);
    defaultPoints = points;
}

int screenDpiY() {
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen, or with a useless reading, 96 keeps the point conversion working.
    if (!s) return 96;
    int dpi = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
    return dpi > 0 ? dpi : 96;
}

void setControlFont(Window window, int id, const FontSpec& font) {
    QFont f = makeFont(font);
    if (id == 0) {
        auto wd = findData(window);
        if (wd) {
            // Kept beside the dialog's own font because fontOf reads this copy for id 0.
            wd->font = f;
            wd->dialog->setFont(f);
        }
        return;
    }
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    c->widget->setFont(f);
    if (c->table) c->model->fontChanged();  // the rows follow the font by themselves
}

// An unknown window or control gets the default dialog font, so measuring still returns a usable
// number.
static QFont fontOf(Window window, int id) {
    if (id == 0) {
        auto wd = findData(window);
        return wd ? wd->font : defaultDialogFont();
    }
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return defaultDialogFont();
    return c->widget->font();
}

FontSpec controlFont(Window window, int id) {
    const QFont f = fontOf(window, id);
    FontSpec spec;
    // family() is the name asked for, not the face substituted for it.
    spec.face = f.family().toStdString();
    spec.pixelHeight = f.pixelSize();
    spec.weight = f.weight();
    spec.italic = f.italic();
    spec.underline = f.underline();
    spec.fixedPitch = f.fixedPitch();
    return spec;
}

int textWidth(Window window, int id, std::string_view text) {
    return cachedTextWidth(fontOf(window, id), text);
}

int textWidth(const FontSpec& font, std::string_view text) {
    return cachedTextWidth(makeFont(font), text);
}

int lineHeight(Window window, int id) {
    return QFontMetrics(fontOf(window, id)).height();
}

}  // namespace tk
