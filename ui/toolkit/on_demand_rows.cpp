// On-demand rows: the list holds a row's data and number only and asks its source for the texts when a
// cell is drawn or read, so a million rows cost a few bytes each and a fill costs nothing per row.
// Cells set on such a list are kept aside, by row, and shadow the source.
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/toolkit/list_model.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/widgets.h"

namespace tk {

namespace detail {

// Serves a list's cell texts on request, holding per row at most a data value and a number, in
// arrays that stay empty until needed. The functions at the end find the control, turn one-based
// rows into zero-based ones and pass the call to the model, which tells Qt's views. Cells set by
// hand lie in a vector sorted by row and column, and a read looks there before it asks the source.
// Inserts, deletes and reorders must therefore move data, numbers and own cells together, and they
// raise the change counter.
void ListModel::leaveOnDemand() {
    source_ = nullptr;
    onDemandRows_ = 0;
    std::vector<long long>().swap(onDemandData_);
    numbers_ = RowNumbers();
    std::vector<OwnCell>().swap(ownCells_);
}

// Replaces whatever the list held within one model reset, so views give up their old indexes. A
// negative count makes an empty list. A sortedColumn of 0 or more only marks that column as sorted
// descending; no row is moved here.
void ListModel::setOnDemand(int count, CellSource source, RowNumbers numbers, int sortedColumn) {
    ++changes_;
    beginResetModel();
    dropStoredRows();
    leaveOnDemand();
    paddedCache_.clear();
    source_ = std::move(source);
    onDemandRows_ = std::max(count, 0);
    // Numbers are taken only when there is one for each row, since they are later indexed by row.
    // Two numbers for three rows are dropped, and rowNumber then gives NaN.
    if (numbers.size() == static_cast<std::size_t>(onDemandRows_)) numbers_ = std::move(numbers);
    forgetOrder();
    if (sortedColumn >= 0) {
        sortedColumn_ = sortedColumn;
        sortedDescending_ = true;
    }
    endResetModel();
}

// Finds the first own cell at or after the place asked for, so callers must check what they got.
// With cells (2,0), (2,3) and (5,1), asking for (2,1) gives (2,3). Column 0 gives the start of a
// row's cells.
std::vector<ListModel::OwnCell>::iterator ListModel::ownCellAt(int row, int column) {
    return std::lower_bound(ownCells_.begin(), ownCells_.end(), std::pair{row, column},
                            [](const OwnCell& c, std::pair<int, int> at) {
                                return c.row < at.first || (c.row == at.first && c.column < at.second);
                            });
}

std::vector<ListModel::OwnCell>::const_iterator ListModel::ownCellAt(int row, int column) const {
    return const_cast<ListModel*>(this)->ownCellAt(row, column);
}

// The row must exist, as the arrays are indexed unchecked. An own cell is returned as a view into
// ownCells_, which a later change to that vector can invalidate. The source counts from one: cell
// (0,2) is asked for as row 1, column 3.
std::string_view ListModel::onDemandCell(int row, int column, int* pad) const {
    if (!ownCells_.empty()) {
        auto it = ownCellAt(row, column);
        if (it != ownCells_.end() && it->row == row && it->column == column) {
            if (pad) *pad = it->pad;
            return it->text;
        }
    }
    RowRef ref;
    ref.row = row + 1;
    ref.data = onDemandData_.empty() ? 0 : onDemandData_[static_cast<std::size_t>(row)];
    ref.number = numbers_.empty() ? std::nan("") : numbers_[static_cast<std::size_t>(row)];
    // The same buffer serves each request, so without clearing it a source that writes nothing
    // would return the previous cell's text and pad.
    sourceCell_.text.clear();
    sourceCell_.pad = 0;
    source_(ref, column + 1, sourceCell_);
    if (pad) *pad = sourceCell_.pad;
    // A few texts live at once, so a caller may hold one view while reading the next cell.
    std::string& out = scratch_[nextScratch_++ % scratch_.size()];
    out.assign(sourceCell_.text.data(), std::min<std::size_t>(sourceCell_.text.size(), 65535));
    return out;
}

// The row may equal the row count, which appends. Data of 0 and a number of NaN stand for none, so
// a row with neither does not bring the arrays into being.
void ListModel::onDemandInsert(int row, const std::vector<Cell>* cells, long long data, double number) {
    beginInsertRows(QModelIndex(), row, row);
    ++onDemandRows_;
    if (!onDemandData_.empty() || data != 0) {
        // The count has already grown, so the old rows number one less. Going from 4 rows to 5,
        // this makes 4 zeros and the insert below adds the fifth value.
        if (onDemandData_.empty()) onDemandData_.assign(static_cast<std::size_t>(onDemandRows_ - 1), 0);
        onDemandData_.insert(onDemandData_.begin() + row, data);
    }
    if (!numbers_.empty() || !std::isnan(number)) {
        if (numbers_.empty()) numbers_.assignNone(static_cast<std::size_t>(onDemandRows_ - 1));
        numbers_.insert(static_cast<std::size_t>(row), number);
    }
    auto at = ownCellAt(row, 0);
    // Making room first keeps the vector sorted when the new row's cells go in at this same
    // position.
    for (auto it = at; it != ownCells_.end(); ++it) ++it->row;
    if (cells) {
        // A row added with its cells keeps them all; the missing ones are empty.
        std::vector<OwnCell> own(static_cast<std::size_t>(columns()));
        for (int c = 0; c < columns(); ++c) {
            own[static_cast<std::size_t>(c)].row = row;
            own[static_cast<std::size_t>(c)].column = c;
            if (c < static_cast<int>(cells->size())) {
                const Cell& given = (*cells)[static_cast<std::size_t>(c)];
                own[static_cast<std::size_t>(c)].text = given.text.substr(0, 65535);
                own[static_cast<std::size_t>(c)].pad = std::clamp(given.pad, -32768, 32767);
            }
        }
        ownCells_.insert(at, std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    ++changes_;
    endInsertRows();
}

void ListModel::onDemandDelete(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    --onDemandRows_;
    if (!onDemandData_.empty()) onDemandData_.erase(onDemandData_.begin() + row);
    if (!numbers_.empty()) numbers_.erase(static_cast<std::size_t>(row));
    auto first = ownCellAt(row, 0);
    // Both ends are found before any row changes, because the search needs a sorted vector.
    // Deleting row 3 erases its cells and makes those of row 4 the cells of row 3.
    auto last = ownCellAt(row + 1, 0);
    for (auto it = last; it != ownCells_.end(); ++it) --it->row;
    ownCells_.erase(first, last);
    ++changes_;
    endRemoveRows();
}

// Inserting at the position the search returned keeps the vector sorted. An empty text still
// counts as an own cell and hides the source's text.
void ListModel::onDemandSetCell(int row, int column, std::string_view text, int pad) {
    auto it = ownCellAt(row, column);
    if (it == ownCells_.end() || it->row != row || it->column != column) {
        OwnCell c;
        c.row = row;
        c.column = column;
        it = ownCells_.insert(it, std::move(c));
    }
    it->text.assign(text.substr(0, 65535));
    it->pad = std::clamp(pad, -32768, 32767);
    ++changes_;
    scheduleRepaint();
}

void ListModel::insertOnDemandRow(int row, long long data, double number) {
    if (!source_) return;
    row = std::clamp(row, 0, rows());
    forgetOrder();
    onDemandInsert(row, nullptr, data, number);
}

double ListModel::rowNumber(int row) const {
    if (!source_ || row < 0 || row >= rows() || numbers_.empty()) return std::nan("");
    return numbers_[static_cast<std::size_t>(row)];
}

// Writes over the numbers from row first on, starting from an array without numbers if there was
// none.
void ListModel::setRowNumbers(int first, const RowNumbers& numbers) {
    if (!source_ || first < 0 || numbers.empty()) return;
    if (numbers_.empty()) numbers_.assignNone(static_cast<std::size_t>(onDemandRows_));
    // Whatever would run past the last row is cut: with 8 rows, first 6 and 5 numbers, 2 are
    // copied. The inner minimum keeps the unsigned subtraction from wrapping when first lies
    // beyond the end.
    const std::size_t n = std::min(numbers.size(), numbers_.size() - std::min<std::size_t>(first, numbers_.size()));
    numbers_.copyFrom(static_cast<std::size_t>(first), numbers, n);
    ++changes_;
    scheduleRepaint();
}

// Moves the numbers out instead of copying them, so rowNumber gives NaN for the list until numbers
// are set again.
RowNumbers ListModel::takeRowNumbers() {
    RowNumbers out;
    if (!source_) return out;
    std::swap(out, numbers_);
    ++changes_;
    scheduleRepaint();
    return out;
}

// Own cells are sorted by row, so comparing with the last entry is enough to name each row once.
// Cells (0,1), (0,4) and (2,0) give 1 and 3.
std::vector<int> ListModel::rowsWithOwnCells() const {
    std::vector<int> out;
    for (const OwnCell& c : ownCells_)
        if (out.empty() || out.back() != c.row + 1) out.push_back(c.row + 1);
    return out;
}

// viewInNewOrder[i] is the view row that becomes row i.
int ListModel::onDemandApplyOrder(const std::vector<std::int32_t>& order, int track) {
    emit layoutAboutToBeChanged();
    const std::size_t n = order.size();
    std::vector<std::int32_t> newRow(n);
    // Inverts the order, which must name each row exactly once: {2, 0, 1} gives newRow {1, 2, 0}.
    // Arrays are filled through order, while own cells and indexes look up their new place in
    // newRow.
    for (std::size_t i = 0; i < n; ++i) newRow[static_cast<std::size_t>(order[i])] = static_cast<std::int32_t>(i);
    if (!onDemandData_.empty()) {
        std::vector<long long> data(n);
        for (std::size_t i = 0; i < n; ++i) data[i] = onDemandData_[static_cast<std::size_t>(order[i])];
        onDemandData_.swap(data);
    }
    if (!numbers_.empty()) numbers_.permute(order);
    for (OwnCell& c : ownCells_) c.row = newRow[static_cast<std::size_t>(c.row)];
    // ownCellAt searches by halves, so the cells must be back in row and column order before the
    // next read.
    std::stable_sort(ownCells_.begin(), ownCells_.end(), [](const OwnCell& a, const OwnCell& b) {
        return a.row < b.row || (a.row == b.row && a.column < b.column);
    });
    // Persistent indexes (the selection) follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.push_back(i.row() >= 0 && static_cast<std::size_t>(i.row()) < n
                            ? index(newRow[static_cast<std::size_t>(i.row())], i.column())
                            : QModelIndex());
    changePersistentIndexList(before, after);
    ++changes_;
    emit layoutChanged();
    return track >= 0 && static_cast<std::size_t>(track) < n ? newRow[static_cast<std::size_t>(track)] : -1;
}

}  // namespace detail

using namespace detail;

namespace {

ControlData* onDemandList(Window window, int id) {
    ControlData* c = findControl(window, id);
    return c && c->model && c->table ? c : nullptr;
}

}  // namespace

// The sorted column counts from one, and 0 means none, since it reaches the model as -1. Without a
// source the list keeps what it has.
void listSetOnDemandRows(Window window, int id, int count, CellSource source, RowNumbers numbers,
                         int sortedByDateColumn) {
    ControlData* c = onDemandList(window, id);
    if (!c || !source) return;
    QuietChange quiet(c);
    c->model->setOnDemand(count, std::move(source), std::move(numbers), sortedByDateColumn - 1);
}

bool listIsOnDemand(Window window, int id) {
    ControlData* c = onDemandList(window, id);
    return c && c->model->onDemand();
}

void listInsertOnDemandRow(Window window, int id, int row, long long data, double number) {
    ControlData* c = onDemandList(window, id);
    if (!c) return;
    QuietChange quiet(c);
    c->model->insertOnDemandRow(row - 1, data, number);
}

double listRowNumber(Window window, int id, int row) {
    ControlData* c = onDemandList(window, id);
    return c ? c->model->rowNumber(row - 1) : std::nan("");
}

void listSetRowNumbers(Window window, int id, int firstRow, const RowNumbers& numbers) {
    ControlData* c = onDemandList(window, id);
    if (c) c->model->setRowNumbers(firstRow - 1, numbers);
}

RowNumbers listTakeRowNumbers(Window window, int id) {
    ControlData* c = onDemandList(window, id);
    return c ? c->model->takeRowNumbers() : RowNumbers();
}

// The callback is dropped when the control's table is not a ListTable.
void whenListPaintedWithRows(Window window, int id, std::function<void()> callback) {
    ControlData* c = onDemandList(window, id);
    if (auto* t = c ? dynamic_cast<ListTable*>(c->table) : nullptr) {
        t->reportNextPaint(std::move(callback));
    }
}

long long listChangeCount(Window window, int id) {
    ControlData* c = onDemandList(window, id);
    return c ? c->model->changes() : 0;
}

std::vector<int> listRowsWithOwnCells(Window window, int id) {
    ControlData* c = onDemandList(window, id);
    return c ? c->model->rowsWithOwnCells() : std::vector<int>();
}

}  // namespace tk
