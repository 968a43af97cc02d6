// The Qt widget classes the toolkit builds its windows and controls from.
#pragma once

#include <functional>

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QValidator>

#include <string>
#include <string_view>

#include "ui/toolkit/registry.h"
#include "ui/toolkit/windows.h"

namespace tk::detail {

// A bitmap or pointer of the program's resources by its base name.
QPixmap resourcePixmap(std::string_view name);
// An icon of a pixel image that stays sharp at any device pixel ratio.
QIcon sharpIcon(const QPixmap& pm);
// A list cell's text as the list draws it: padding dropped to fit, an ellipsis when the text does not fit.
std::string drawnCellText(ControlData* control, int row, int column);

// Follows the size of a window the user may resize.
class ResizeWatcher : public QObject {
  public:
    ResizeWatcher(QObject* parent, Window handle) : QObject(parent), handle_(handle) {
        parent->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) handleResize(handle_);
        return false;
    }

  private:
    Window handle_;
};

class Dialog : public QDialog {
  public:
    Dialog(QWidget* parent, Window handle) : QDialog(parent), handle_(handle) {}

  protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}  // Escape never closes by itself; the key becomes IDCANCEL.
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }

  private:
    Window handle_;
};

class ClientArea : public QWidget {
  public:
    ClientArea(QWidget* parent, Window handle) : QWidget(parent), handle_(handle) {
        setMouseTracking(true);
        setAutoFillBackground(true);
    }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouse(QMouseEvent* e, unsigned message);
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    Window handle_;
};

class NotifyLabel : public QLabel {
  public:
    NotifyLabel(QWidget* parent, Window handle, int id, bool notify)
        : QLabel(parent), handle_(handle), id_(id), notify_(notify) {}

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    Window handle_;
    int id_;
    bool notify_;
    bool pressed_ = false;
};

// An etched line: a shadow line and, below or right of it when there is room, a light one; visible on
// any background.
class EtchedLine : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override;
};

// A group box drawn as an etched frame whose top line runs through the middle of the
// caption, the caption on that line near the left end.
class GroupFrame : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent*) override;
};

// A 13 px indicator and a 4 px gap for option buttons and check boxes, and their captions drawn up to the control's
// right edge, so that captions fit the widths the windows give them.
class CompactStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    // Message box buttons carry only their captions.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

class StatusBarWidget : public QWidget {
  public:
    StatusBarWidget(QWidget* parent, ControlData* control) : QWidget(parent), control_(control) {}
    // What the parts show, as one line (the name assistive technology reads).
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    ControlData* control_;
};

// A combo box that tells a choice the user made apart from one the keys or the wheel only moved to: in
// a closed box the arrows, letters and the wheel step through the items, and only Enter or a pick from
// the opened list makes the choice.
class ComboBox : public QComboBox {
  public:
    using QComboBox::QComboBox;
    bool moving() const { return moving_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        moving_ = true;
        QComboBox::keyPressEvent(e);
        moving_ = false;
    }
    void wheelEvent(QWheelEvent* e) override {
        moving_ = true;
        QComboBox::wheelEvent(e);
        moving_ = false;
    }

  private:
    bool moving_ = false;
};

// Text boxes take only what the code page can hold.
class AnsiValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override;
};

class PlainText : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;
    // Room left and right of the text, inside the scroll bar, in the box's background.
    void setSideMargins(int left, int right) { setViewportMargins(left, 0, right, 0); }

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
};

// Cells of a list: a padded text wider than its column loses padding blanks, never its own characters
// (the padding only places the text inside a centred column). Rows show selected as whole rows.
class CellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text as drawn: padding dropped to fit, and an ellipsis only when the text itself does not fit.
    QString shownText(QTableView* view, const QModelIndex& index) const;

  protected:
    static int textRoom(const QStyleOptionViewItem& option);

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A removed selected row takes its selection with it; Qt would pass it on to a neighbour, where the next
// Delete or Edit would act on a row the user never chose.
//
// Rows and header are as tall as the list's font makes them: a row one pixel more than a line, the header
// four more, so that a list shows the rows its height was chosen for.
class ListTable : public QTableView {
  public:
    explicit ListTable(QWidget* parent);
    static int rowHeight(const QFont& font);
    static int headerHeight(const QFont& font);

  protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void changeEvent(QEvent* e) override;
    // End and Home go to the last and first row, as in a list, not to the last and first column.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* event) override;
    // The focus frame comes and goes with the keyboard.
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool viewportEvent(QEvent* e) override;

  public:
    std::function<void()> paintedWithRows;  // once, after the first paint that showed rows
    // Calls paintedWithRows if a paint showed rows since it was set.
    void reportIfPainted();
    void reportNextPaint(std::function<void()> report) {
        paintedWithRows = std::move(report);
        paintedRows_ = false;
    }

  private:
    // Repaints what the keyboard's coming or going changes: the focus frame, not every cell.
    void updateFocusLook();
    bool paintedRows_ = false;
};

class ListHeader : public QHeaderView {
  public:
    using QHeaderView::QHeaderView;
    QSize sizeHint() const override;
};

// Mouse (and, for lists, notifications) of one control.
class ControlFilter : public QObject {
  public:
    ControlFilter(QObject* parent, Window handle, int id, bool takeover)
        : QObject(parent), handle_(handle), id_(id), takeover_(takeover) {}

    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    Window handle_;
    int id_;
    bool takeover_;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

// A message box that answers a button's key letter (Y for "&Yes") at once, as Enter does, instead of
// animating the press for a tenth of a second first.
class LetterAnswerBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace tk::detail
