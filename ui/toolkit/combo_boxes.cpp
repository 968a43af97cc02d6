// Combo boxes: items added, inserted, sorted, found and chosen by position (1-based; 0 for none).
#include <QComboBox>

#include "ui/toolkit/registry.h"

namespace tk {

using namespace detail;

static QComboBox* combo(Window window, int id) {
    ControlData* c = findControl(window, id);
    return c ? qobject_cast<QComboBox*>(c->widget.data()) : nullptr;
}

void comboClear(Window window, int id) {
    if (auto* cb = combo(window, id)) cb->clear();
}

int comboAdd(Window window, int id, std::string_view text) {
    QComboBox* cb = combo(window, id);
    if (!cb) return 0;
    ControlData* c = findControl(window, id);
    QString t = toQt(text);
    if (c->style & CBS_SORT) {
        int pos = 0;
        while (pos < cb->count() && QString::compare(cb->itemText(pos), t, Qt::CaseInsensitive) <= 0) ++pos;
        int selected = cb->currentIndex();
        cb->insertItem(pos, t);
        if (selected < 0) cb->setCurrentIndex(-1);  // adding an item chooses nothing
        return pos + 1;
    }
    int selected = cb->currentIndex();
    cb->addItem(t);
    if (selected < 0) cb->setCurrentIndex(-1);
    return cb->count();
}

void comboInsert(Window window, int id, int position, std::string_view text) {
    QComboBox* cb = combo(window, id);
    if (!cb) return;
    int pos = position <= 0 || position > cb->count() ? cb->count() : position - 1;
    int selected = cb->currentIndex();
    cb->insertItem(pos, toQt(text));
    if (selected < 0) cb->setCurrentIndex(-1);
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
