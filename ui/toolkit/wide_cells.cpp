// List cells that hold characters outside Windows-1252 (a check mark), set and read as UTF-16.
#include <QString>
#include <QTableView>

#include "ui/toolkit/registry.h"
#include "ui/toolkit/list_model.h"

namespace tk {

namespace detail {

void ListModel::setCellWide(int row, int column, const QString& text) {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return;
    // The bytes get the nearest Windows-1252 text, so byte reads and sorts still see something sensible.
    setCell(row, column, fromQt(text), 0);
    if (source_) return;  // on-demand rows keep bytes only
    Column& col = columns_[column];
    if (col.wide.empty()) col.wide.resize(col.cells.size());
    // A null QString means "no wide text", so an empty one is kept as an empty, non-null string.
    col.wide[order_[row]] = text.isNull() ? QStringLiteral("") : text;
    ++changes_;
    scheduleRepaint();
}

QString ListModel::cellWide(int row, int column) const {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return {};
    if (source_) return toQt(cellShown(row, column));
    const Column& col = columns_[column];
    int storage = order_[row];
    if (!col.wide.empty() && !col.wide[storage].isNull()) return col.wide[storage];
    return toQt(cellShown(row, column));
}

}  // namespace detail

using namespace detail;

void listSetCellUtf16(Window window, int id, int row, int column, std::u16string_view text) {
    ControlData* c = findControl(window, id);
    if (!c || !c->model) return;
    c->model->setCellWide(row - 1, column - 1,
                          QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())));
}

std::u16string listCellShownUtf16(Window window, int id, int row, int column) {
    ControlData* c = findControl(window, id);
    if (!c || !c->model) return {};
    QString t = c->model->cellWide(row - 1, column - 1);
    return std::u16string(reinterpret_cast<const char16_t*>(t.utf16()), static_cast<std::size_t>(t.size()));
}

}  // namespace tk
