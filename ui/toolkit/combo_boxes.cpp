// Combo boxes: items added, inserted, sorted, found and chosen by position (1-based; 0 for none).
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/toolkit/registry.h"

namespace tk {

using namespace detail;

// Looks up a combo box by window and control id and edits its list through 1-based positions,
// shifted by one wherever they meet Qt's 0-based indexes. The lookup is repeated on each call, and
// an id that is missing or belongs to another kind of control does nothing, or yields 0 or the
// empty text. Adding and inserting wrap the Qt call in a KeepChoice, whose destructor puts back
// the state from before the insertion.
static QComboBox* combo(Window window, int id) {
    ControlData* c = findControl(window, id);
    return c ? qobject_cast<QComboBox*>(c->widget.data()) : nullptr;
}

// Adding an item chooses nothing when nothing was chosen; an edit field keeps what the user typed there.
class KeepChoice {
  public:
    explicit KeepChoice(QComboBox* cb) : cb_(cb), selected_(cb->currentIndex()) {
        if (cb->isEditable()) {
            typed_ = cb->lineEdit()->text();
            caret_ = cb->lineEdit()->cursorPosition();
        }
    }
    ~KeepChoice() {
        if (selected_ >= 0) return;
        // Qt chooses the first item put into an empty closed box. Taking that back is no choice of
        // the user's, so the box's signals are held.
        QSignalBlocker quiet(cb_);
        cb_->setCurrentIndex(-1);
        if (!cb_->isEditable()) return;
        // Comes after the index, because setting -1 empties the edit field; the caret comes last,
        // because setText moves it.
        cb_->lineEdit()->setText(typed_);
        cb_->lineEdit()->setCursorPosition(caret_);
    }

  private:
    QComboBox* cb_;
    int selected_;
    QString typed_;
    int caret_ = 0;
};

void comboClear(Window window, int id) {
    auto* cb = combo(window, id);
    if (!cb) return;
    cb->clear();
    if (cb->isEditable()) cb->clearEditText();  // the edit field empties with the list
}

int comboAdd(Window window, int id, std::string_view text) {
    QComboBox* cb = combo(window, id);
    if (!cb) return 0;
    ControlData* c = findControl(window, id);
    QString t = toQt(text);
    if (c->style & CBS_SORT) {
        // Passes items that sort before or equal to the new text, so a duplicate lands behind its
        // equals: "b" added to A, B, C stops at index 2 and returns 3.
        int pos = 0;
        while (pos < cb->count() && QString::compare(cb->itemText(pos), t, Qt::CaseInsensitive) <= 0) ++pos;
        KeepChoice keep(cb);
        cb->insertItem(pos, t);
        return pos + 1;
    }
    {
        KeepChoice keep(cb);
        cb->addItem(t);
    }
    return cb->count();
}

void comboInsert(Window window, int id, int position, std::string_view text) {
    QComboBox* cb = combo(window, id);
    if (!cb) return;
    // Zero, negative and too large positions append. With three items, position 2 becomes index 1
    // and position 4 becomes index 3.
    int pos = position <= 0 || position > cb->count() ? cb->count() : position - 1;
    KeepChoice keep(cb);
    cb->insertItem(pos, toQt(text));
}

int comboFind(Window window, int id, std::string_view text) {
    QComboBox* cb = combo(window, id);
    if (!cb) return 0;
    QString t = toQt(text);
    // Without regard to case: a typed name finds its item however it is capitalised.
    for (int i = 0; i < cb->count(); ++i)
        if (QString::compare(cb->itemText(i), t, Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

void comboSelect(Window window, int id, int position) {
    QComboBox* cb = combo(window, id);
    if (!cb) return;
    cb->setCurrentIndex(position >= 1 && position <= cb->count() ? position - 1 : -1);
}

int comboSelected(Window window, int id) {
    QComboBox* cb = combo(window, id);
    return cb ? cb->currentIndex() + 1 : 0;
}

int comboCount(Window window, int id) {
    QComboBox* cb = combo(window, id);
    return cb ? cb->count() : 0;
}

std::string comboItem(Window window, int id, int position) {
    QComboBox* cb = combo(window, id);
    if (!cb || position < 1 || position > cb->count()) return {};
    return fromQt(cb->itemText(position - 1));
}

}  // namespace tk
