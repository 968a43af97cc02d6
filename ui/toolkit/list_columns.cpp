// List column captions changed after the columns were made (one list shows either of two catalogs).
#include <QHeaderView>
#include <QTableView>

#include "ui/toolkit/list_model.h"
#include "ui/toolkit/registry.h"

namespace tk {

namespace detail {

void ListModel::setColumnCaption(int column, std::string_view caption) {
    if (column < 0 || column >= columns()) return;
    columns_[column].caption = std::string(caption);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

std::string ListModel::columnCaption(int column) const {
    if (column < 0 || column >= columns()) return {};
    return columns_[column].caption;
}

}  // namespace detail

using namespace detail;

void listSetColumnCaption(Window window, int id, int column, std::string_view caption) {
    ControlData* c = findControl(window, id);
    if (c && c->model) c->model->setColumnCaption(column - 1, caption);
}

std::string listColumnCaption(Window window, int id, int column) {
    ControlData* c = findControl(window, id);
    return c && c->model ? c->model->columnCaption(column - 1) : std::string();
}

int listColumnWidth(Window window, int id, int column) {
    ControlData* c = findControl(window, id);
    if (!c || !c->table || !c->model || column < 1 || column > c->model->columns()) return 0;
    return c->table->horizontalHeader()->sectionSize(column - 1);
}

Align listColumnAlign(Window window, int id, int column) {
    ControlData* c = findControl(window, id);
    if (!c || !c->model || column < 1 || column > c->model->columns()) return Align::Left;
    const auto a = c->model->headerData(column - 1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    if (a & Qt::AlignHCenter) return Align::Center;
    if (a & Qt::AlignRight) return Align::Right;
    return Align::Left;
}

}  // namespace tk
