// Combo boxes with an edit field (CBS_DROPDOWN): the user may type a text that is not in the list.
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/toolkit/edit_combo.h"
#include "ui/toolkit/registry.h"

namespace tk {

namespace detail {

void makeComboEditable(QComboBox* cb) {
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);  // Enter is the dialog's, and adds nothing to the list
    cb->setCompleter(nullptr);                 // what is typed stays as typed
    // Once the user types, the field no longer shows the chosen item: the box reports no selection
    // until an item is chosen again, so a typed name is never mistaken for the item it replaced.
    QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, cb, [cb](const QString&) {
        if (cb->currentIndex() < 0) return;
        QLineEdit* edit = cb->lineEdit();
        const QString typed = edit->text();
        const int caret = edit->cursorPosition();
        QSignalBlocker quiet(cb);
        cb->setCurrentIndex(-1);
        edit->setText(typed);
        edit->setCursorPosition(caret);
    });
}

}  // namespace detail

using namespace detail;

static QComboBox* editableCombo(Window window, int id) {
    ControlData* c = findControl(window, id);
    auto* cb = c ? qobject_cast<QComboBox*>(c->widget.data()) : nullptr;
    return cb && cb->isEditable() ? cb : nullptr;
}

std::string comboEditText(Window window, int id) {
    QComboBox* cb = editableCombo(window, id);
    return cb ? fromQt(cb->lineEdit()->text()) : std::string();
}

void comboSetEditText(Window window, int id, std::string_view text) {
    if (QComboBox* cb = editableCombo(window, id)) cb->lineEdit()->setText(toQt(text));
}

}  // namespace tk
